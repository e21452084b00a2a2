/*
 * Drives CommandParser::parse and parseTail with tables of dispatcher and argument texts and
 * compares each result, either a Command or a KeybindingError, against the expected value. The
 * helpers ok, missing, invalid and unknown build those expected values, and expectAll prints both
 * sides through show when they differ. Beyond single cases, every sample from CommandSamples.hpp
 * is written out with configFields and read back, and a cross product of odd dispatchers and
 * arguments checks that ratios stay in range and that the comma form agrees with the two-field
 * form.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/dispatch/CommandParser.hpp"
#include "core/dispatch/CommandSamples.hpp"

namespace mosaro {
namespace {

using Result = std::expected<Command, KeybindingError>;

// One table row: the two texts given to parse and the result it must return.
struct Case {
    std::string dispatcher;
    std::string argument;
    Result expected;
};

Result ok(Command c) { return c; }
// Errors name the dispatcher as the parser sees it after trimming and lower-casing, e.g. "  FooBar
// " reports "foobar".
Result missing(std::string d) { return std::unexpected(KeybindingError::missingArgument(std::move(d))); }
Result invalid(std::string d, std::string a) {
    return std::unexpected(KeybindingError::invalidArgument(std::move(d), std::move(a)));
}
Result unknown(std::string d) { return std::unexpected(KeybindingError::unknownDispatcher(std::move(d))); }

// Renders either side of a Result for failure messages through the description() of the command or
// of the error.
std::string show(const Result& r) { return r ? "command " + r->description() : "error " + r.error().description(); }

// Runs every row and keeps going after a mismatch, so one run reports all failing rows.
void expectAll(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        const Result got = CommandParser::parse(c.dispatcher, c.argument);
        EXPECT_EQ(got, c.expected) << "parse('" << c.dispatcher << "', '" << c.argument << "') gave " << show(got)
                                   << ", expected " << show(c.expected);
    }
}

// Dispatchers that take no argument ignore whatever argument text arrives, and several aliases map
// to one command; e.g. "close" with "x" still gives killActive.
TEST(CommandParser, ArgumentlessDispatchersAndAliasesIgnoreAnyArgument) {
    using C = Command;
    // rollprev with the argument "next" still rotates backwards: the dispatcher name sets the
    // direction, not the argument.
    expectAll({
        {"exit", "now", ok(C::exit())},
        {"quit", "", ok(C::exit())},
        {"reload", "whatever", ok(C::reload())},
        {"forcerendererreload", "", ok(C::reload())},
        {"killactive", "", ok(C::killActive())},
        {"closewindow", "", ok(C::killActive())},
        {"close", "x", ok(C::killActive())},
        {"togglefloating", "", ok(C::toggleFloating())},
        {"setfloating", "", ok(C::toggleFloating())},
        {"centerwindow", "", ok(C::centerWindow())},
        {"restoreframe", "", ok(C::restoreFrame())},
        {"restorewindow", "", ok(C::restoreFrame())},
        {"togglesplit", "", ok(C::toggleSplit())},
        {"pseudo", "", ok(C::pseudo())},
        {"swapwithmaster", "", ok(C::swapWithMaster())},
        {"promotetomaster", "", ok(C::swapWithMaster())},
        {"rollprev", "next", ok(C::rotateMaster(true))},
        {"showkeybindings", "", ok(C::showKeybindings())},
        {"cheatsheet", "", ok(C::showKeybindings())},
        {"opensettings", "", ok(C::openSettings())},
        {"settings", "", ok(C::openSettings())},
        {"windowactions", "", ok(C::showWindowActions())},
        {"showwindowactions", "", ok(C::showWindowActions())},
        {"windowmenu", "", ok(C::showWindowActions())},
        {"dashboard", "", ok(C::showDashboard())},
        {"showdashboard", "", ok(C::showDashboard())},
        {"tilepreview", "", ok(C::showDashboard())},
        {"marknewest", "", ok(C::markNewestWindow())},
        {"marknewestwindow", "", ok(C::markNewestWindow())},
        {"highlightnewest", "", ok(C::markNewestWindow())},
    });
}

// The dispatcher is trimmed of Unicode white space such as U+00A0 and U+3000 as well as ASCII,
// then lower-cased. Only white space at the ends goes, so "move focus" keeps its inner space and
// is unknown, and bytes that are not valid UTF-8 are reported unchanged.
TEST(CommandParser, DispatcherIsTrimmedAndLowerCasedUnknownOnesFail) {
    using C = Command;
    expectAll({
        {"  MoveFocus \t", " L ", ok(C::moveFocus(Direction::left))},
        {"\u00A0EXIT\u3000", "", ok(C::exit())},
        {"", "", unknown("")},
        {"   ", "x", unknown("")},
        {"  FooBar ", "x", unknown("foobar")},
        {"move focus", "l", unknown("move focus")},
        {"exec\n", "ls", unknown("exec\n")},  // line breaks are not white space
        {"\xFF\xFE", "", unknown("\xFF\xFE")},
    });
}

// exec and its aliases spawn and execr pass the argument through trimmed but otherwise intact,
// quotes and commas included; an argument that is blank after trimming is a missing argument, not
// an empty command.
TEST(CommandParser, Exec) {
    using C = Command;
    expectAll({
        {"exec", "open -a Terminal", ok(C::exec("open -a Terminal"))},
        {"spawn", "  open -a Terminal ", ok(C::exec("open -a Terminal"))},
        {"execr", "Say \"Hi\", you", ok(C::exec("Say \"Hi\", you"))},
        {"exec", "", missing("exec")},
        {"SPAWN", " \t ", missing("spawn")},
    });
}

// Snap positions match case-insensitively against names without hyphens. fullscreen takes only 0,
// which is also what an empty argument means, or 1, after trimming. movetodisplay treats empty,
// next and +1 as forward and prev, previous and -1 as backward, and movetomonitor is its alias;
// any other number is invalid.
TEST(CommandParser, SnapFullscreenAndDisplay) {
    using C = Command;
    expectAll({
        {"snap", "TopLeft", ok(C::snap(SnapPosition::topLeft))},
        {"snapwindow", "centertwothirds", ok(C::snap(SnapPosition::centerTwoThirds))},
        {"snap", "maximize", ok(C::snap(SnapPosition::maximize))},
        {"snap", "top-left", invalid("snap", "top-left")},
        {"snap", "middle", invalid("snap", "middle")},
        {"snap", "", missing("snap")},
        {"fullscreen", "", ok(C::fullscreen(FullscreenMode::full))},
        {"fullscreen", "0", ok(C::fullscreen(FullscreenMode::full))},
        {"fullscreen", " 1 ", ok(C::fullscreen(FullscreenMode::maximize))},
        {"fullscreen", "2", invalid("fullscreen", "2")},
        {"fullscreen", "true", invalid("fullscreen", "true")},
        {"movetodisplay", "", ok(C::moveToDisplay(false))},
        {"movetodisplay", "NEXT", ok(C::moveToDisplay(false))},
        {"movetomonitor", "+1", ok(C::moveToDisplay(false))},
        {"movetodisplay", "PREV", ok(C::moveToDisplay(true))},
        {"movetodisplay", "previous", ok(C::moveToDisplay(true))},
        {"movetodisplay", "-1", ok(C::moveToDisplay(true))},
        {"movetodisplay", "2", invalid("movetodisplay", "2")},
    });
}

// Directions take a full word or one letter in any case, with top and bottom as synonyms for up
// and down, and movetoside and movetoend are aliases of movetoedge. Two directions are invalid,
// and a blank argument is missing rather than invalid.
TEST(CommandParser, Directions) {
    using C = Command;
    expectAll({
        {"movefocus", "left", ok(C::moveFocus(Direction::left))},
        {"movefocus", "T", ok(C::moveFocus(Direction::up))},
        {"swapwindow", "bottom", ok(C::swapWindow(Direction::down))},
        {"movetoedge", "r", ok(C::moveToEdge(Direction::right))},
        {"movetoside", "u", ok(C::moveToEdge(Direction::up))},
        {"movetoend", "d", ok(C::moveToEdge(Direction::down))},
        {"movewindow", "Right", ok(C::moveWindow(Direction::right))},
        {"MOVEFOCUS", "x", invalid("movefocus", "x")},
        {"movewindow", "l r", invalid("movewindow", "l r")},
        {"movefocus", "", missing("movefocus")},
        {"swapwindow", " ", missing("swapwindow")},
        {"movetoside", "", missing("movetoside")},
        {"movewindow", "", missing("movewindow")},
    });
}

// Without an argument cyclenext and rollnext go forward, and "next" keeps them forward; an
// argument holding "prev" in any case, even inside "xprevx", turns them backwards.
TEST(CommandParser, CyclingAndRolling) {
    using C = Command;
    expectAll({
        {"cyclenext", "", ok(C::cycleNext(false))},
        {"cyclenext", "next", ok(C::cycleNext(false))},
        {"cyclenext", "previous", ok(C::cycleNext(true))},
        {"cyclenext", "PREV", ok(C::cycleNext(true))},
        {"cyclenext", "xprevx", ok(C::cycleNext(true))},
        {"rollnext", "", ok(C::rotateMaster(false))},
        {"rollnext", "prev", ok(C::rotateMaster(true))},
        {"rotatemaster", "Previous", ok(C::rotateMaster(true))},
    });
}

// resizeactive needs exactly two signed 64-bit integers separated by spaces, a comma, or a comma
// and spaces; the full int64 range is accepted and one past it is rejected. A tab as separator, a
// detached sign, fractions and exponents are invalid, and so is an empty argument, which is not
// reported as missing here.
TEST(CommandParser, ResizeActive) {
    using C = Command;
    expectAll({
        {"resizeactive", "20 -10", ok(C::resizeActive(20, -10))},
        {"resizeactive", "20,-10", ok(C::resizeActive(20, -10))},
        {"resizeactive", "20, -10", ok(C::resizeActive(20, -10))},
        {"resizeactive", " +20   -10 ", ok(C::resizeActive(20, -10))},
        {"resizeactive", "-9223372036854775808 9223372036854775807",
         ok(C::resizeActive(INT64_MIN, INT64_MAX))},
        {"resizeactive", "20", invalid("resizeactive", "20")},
        {"resizeactive", "20 10 5", invalid("resizeactive", "20 10 5")},
        {"resizeactive", "1.5 2", invalid("resizeactive", "1.5 2")},
        {"resizeactive", "20\t10", invalid("resizeactive", "20\t10")},
        {"resizeactive", "9223372036854775808 0", invalid("resizeactive", "9223372036854775808 0")},
        {"resizeactive", "- 5", invalid("resizeactive", "- 5")},
        {"resizeactive", "1e3 0", invalid("resizeactive", "1e3 0")},
        {"resizeactive", "", invalid("resizeactive", "")},
    });
}

// layoutmsg and setlayout accept the same forms: a master message (swapwithmaster, rollnext,
// rollprev, in any case), "mfact" with a ratio, with or without a space, or a layout name such as
// Master-Left. The bounds 0.1 and 0.9 are inclusive; a decimal comma, trailing characters or a
// missing number make it invalid, and a blank argument is missing.
TEST(CommandParser, LayoutMessages) {
    using C = Command;
    expectAll({
        {"layoutmsg", "swapwithmaster", ok(C::swapWithMaster())},
        {"layoutmsg", "RollNext", ok(C::rotateMaster(false))},
        {"layoutmsg", "rollprev", ok(C::rotateMaster(true))},
        {"layoutmsg", "mfact 0.5", ok(C::setMasterRatio(0.5))},
        {"layoutmsg", "MFACT 0.5", ok(C::setMasterRatio(0.5))},
        {"layoutmsg", "mfact0.5", ok(C::setMasterRatio(0.5))},
        {"layoutmsg", "mfact +0.25", ok(C::setMasterRatio(0.25))},
        {"layoutmsg", "mfact 0.1", ok(C::setMasterRatio(0.1))},
        {"layoutmsg", "mfact 0.9", ok(C::setMasterRatio(0.9))},
        {"layoutmsg", "mfact 0.95", invalid("layoutmsg", "mfact 0.95")},
        {"layoutmsg", "mfact 0.05", invalid("layoutmsg", "mfact 0.05")},
        {"layoutmsg", "mfact 0,5", invalid("layoutmsg", "mfact 0,5")},
        {"layoutmsg", "mfact", invalid("layoutmsg", "mfact")},
        {"layoutmsg", "mfactor 0.5", invalid("layoutmsg", "mfactor 0.5")},
        {"layoutmsg", "mfact 0.5x", invalid("layoutmsg", "mfact 0.5x")},
        // Values the number reader accepts but no ratio may hold.
        {"layoutmsg", "mfact nan", invalid("layoutmsg", "mfact nan")},
        {"layoutmsg", "mfact -nan", invalid("layoutmsg", "mfact -nan")},
        {"layoutmsg", "mfact inf", invalid("layoutmsg", "mfact inf")},
        {"layoutmsg", "mfact 1e999", invalid("layoutmsg", "mfact 1e999")},
        {"layoutmsg", "Master-Left", ok(C::setLayout(LayoutKind::masterLeft))},
        {"layoutmsg", "dwindle", ok(C::setLayout(LayoutKind::dwindle))},
        {"setlayout", "grid", ok(C::setLayout(LayoutKind::grid))},
        {"setlayout", "mfact 0.3", ok(C::setMasterRatio(0.3))},
        {"layoutmsg", "spiral", invalid("layoutmsg", "spiral")},
        {"layoutmsg", "", missing("layoutmsg")},
        {"setlayout", "  ", missing("setlayout")},
    });
}

// Workspace targets are an index, e+N for a relative step, previous, or special:NAME with the name
// lower-cased; 0 and words are invalid. The two scratchpad dispatchers use "magic" when the
// argument is blank and keep the case of a given name, so " Notes " becomes "Notes".
TEST(CommandParser, Workspaces) {
    using C = Command;
    using T = WorkspaceTarget;
    expectAll({
        {"workspace", "3", ok(C::workspace(T::index(3)))},
        {"workspace", "e+1", ok(C::workspace(T::relative(1)))},
        {"workspace", "previous", ok(C::workspace(T::previous()))},
        {"movetoworkspace", "special:Magic", ok(C::moveToWorkspace(T::special("magic")))},
        {"movetoworkspacesilent", " 2 ", ok(C::moveToWorkspaceSilent(T::index(2)))},
        {"workspace", "zero", invalid("workspace", "zero")},
        {"movetoworkspace", "0", invalid("movetoworkspace", "0")},
        {"workspace", "", missing("workspace")},
        {"movetoworkspace", "", missing("movetoworkspace")},
        {"movetoworkspacesilent", "", missing("movetoworkspacesilent")},
        {"togglespecialworkspace", "", ok(C::toggleSpecialWorkspace("magic"))},
        {"togglespecialworkspace", " Notes ", ok(C::toggleSpecialWorkspace("Notes"))},
        {"movetospecialworkspace", "", ok(C::moveToSpecialWorkspace("magic"))},
        {"movetospecialworkspace", "Mail", ok(C::moveToSpecialWorkspace("Mail"))},
    });
}

// Each sample command is written as config fields and parsed back, with an absent argument passed
// as empty text; the result must equal the original command.
TEST(CommandParser, ReadsBackEveryCanonicalForm) {
    for (const auto& s : testing::commandSamples()) {
        const auto fields = s.command.configFields();
        const Result got = CommandParser::parse(fields.dispatcher, fields.argument.value_or(""));
        EXPECT_EQ(got, s.command) << s.description << " read back as " << show(got);
    }
    // The documented exceptions.
    EXPECT_EQ(CommandParser::parse("exec", ""), missing("exec"));
    // A blank argument reads as the scratchpad name "magic", not as an empty name.
    EXPECT_EQ(CommandParser::parse("togglespecialworkspace", ""), Command::toggleSpecialWorkspace("magic"));
    // setMasterRatio(0.95) can be built and written out, but 0.95 lies outside the range the
    // parser accepts, so its text does not read back.
    EXPECT_EQ(CommandParser::parse("layoutmsg", Command::setMasterRatio(0.95).configFields().argument.value()),
              invalid("layoutmsg", "mfact 0.95"));
}

// parseTail splits "dispatcher, argument" at the first comma only and reads like parse on the two
// parts, which are trimmed there; later commas stay in the argument, and text without a comma
// becomes a dispatcher with an empty argument.
TEST(CommandParser, ParseTailSplitsAtTheFirstComma) {
    using C = Command;
    EXPECT_EQ(CommandParser::parseTail("movefocus, l"), C::moveFocus(Direction::left));
    EXPECT_EQ(CommandParser::parseTail("exec, open -a Foo, bar"), C::exec("open -a Foo, bar"));
    EXPECT_EQ(CommandParser::parseTail("exit"), C::exit());
    EXPECT_EQ(CommandParser::parseTail(" resizeactive ,20, -10"), C::resizeActive(20, -10));
    EXPECT_EQ(CommandParser::parseTail("foo, bar"), unknown("foo"));
    // A comma with nothing after it leaves an empty argument, which movefocus reports as missing.
    EXPECT_EQ(CommandParser::parseTail("movefocus,"), missing("movefocus"));
    // Empty text and a lone comma both leave an empty dispatcher.
    EXPECT_EQ(CommandParser::parseTail(""), unknown(""));
    EXPECT_EQ(CommandParser::parseTail(","), unknown(""));
}

// Text from other programs reaches the parser unfiltered: whatever arrives, it answers with
// a command or an error, a parsed ratio is always inside its range, and the one-text form
// "dispatcher, argument" reads exactly like the two fields.
TEST(CommandParser, EveryInputGivesACommandOrAnError) {
    // Dispatchers include blank names, a lone UTF-8 lead byte, an invalid byte, an embedded NUL, a
    // 4096-character name, upper-case MFACT and a letter outside ASCII.
    std::vector<std::string> dispatchers{"", " ", "layoutmsg", "setlayout", "resizeactive", "workspace", "exec",
                                         "snap", "movefocus", "cyclenext", "fullscreen", "movetodisplay",
                                         "togglespecialworkspace", "\xC3", "\xFF", std::string(1, '\0'),
                                         std::string(4096, 'x'), "MFACT", "\u0130"};
    // Arguments probe the mfact reader with hex floats, underflow, more digits than a double
    // holds, non-breaking spaces, a trailing newline or NUL and a tab after mfact, and probe the
    // workspace and resize readers with empty, huge or malformed numbers.
    std::vector<std::string> arguments{"", "mfact", "mfact ", "mfact\xFF", "MFAC", "mfac", "\u212A", "mfact 0x1p-1",
                                       "mfact 1e-400", "mfact 0.1000000000000000001", "mfact \u00A00.5\u00A0",
                                       "mfact 0.5\n", "mfact 0.5" + std::string(1, '\0'), "mfact\t0.5",
                                       ",,, ,", "- -", "+ +", "\xF0\x9F", "special:", "e+", "e-9223372036854775809",
                                       std::string(100000, '9'), "99999999999999999999 1", "\u0130\u0130\u0130\u0130\u0130",
                                       "nan nan", "inf", "-0", "0x10 0x10"};
    for (const auto& d : dispatchers) {
        for (const auto& a : arguments) {
            const Result r = CommandParser::parse(d, a);
            // Any setMasterRatio that comes out, from whatever text, must hold a ratio in [0.1,
            // 0.9]; a NaN ratio would fail both comparisons.
            if (r && r->kind == Command::Kind::setMasterRatio) {
                EXPECT_TRUE(r->ratio >= 0.1 && r->ratio <= 0.9) << d << " / " << a << " gave " << r->ratio;
            }
            // The tail form is the same command split at its first comma.
            EXPECT_EQ(CommandParser::parseTail(d + ", " + a), r) << d << " / " << a;
        }
    }
    // Pinned outcomes: a hexadecimal float is read (0x1p-1 is one half), non-breaking spaces
    // around the number are trimmed, a trailing newline is not trimmed and makes the text invalid,
    // and a tab after mfact counts as a separator.
    EXPECT_EQ(CommandParser::parse("layoutmsg", "mfact 0x1p-1"), Command::setMasterRatio(0.5));
    EXPECT_EQ(CommandParser::parse("layoutmsg", "mfact \u00A00.5\u00A0"), Command::setMasterRatio(0.5));
    EXPECT_EQ(CommandParser::parse("layoutmsg", "mfact 0.5\n"), invalid("layoutmsg", "mfact 0.5\n"));
    EXPECT_EQ(CommandParser::parse("layoutmsg", "mfact\t0.5"), Command::setMasterRatio(0.5));
}

}  // namespace
}  // namespace mosaro
