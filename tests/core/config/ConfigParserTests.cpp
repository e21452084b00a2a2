/*
 * Checks the configuration parser, from its small static readers up to whole files. The readers
 * cover comment stripping, numbers, booleans, quotes, lists and modifier names. The file-level
 * tests cover section structure, per-key value handling, and bind, unbind and window-rule lines.
 * Each test runs literal text through the parse helper and compares fields of the resulting
 * MosaroConfig, or its warnings, where each warning holds a line number, the raw line and a
 * message. Tests share no state, so they run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/config/ConfigParser.hpp"

namespace mosaro {
namespace {

// A fresh parser per call keeps any state from one parse out of the next case.
MosaroConfig parse(std::string_view text) { return ConfigParser{}.parse(text); }

using Warnings = std::vector<ConfigWarning>;

// A '#' starts a comment unless it begins a colour literal of three, four, six or eight hex digits
// that ends the line or is followed by whitespace. For example, '#8AADF' has five digits, so
// everything from the hash is cut and 'c = ' remains. '#abc,' is cut because a comma follows the
// digits. Text before the hash is kept exactly, trailing blanks included, as the gaps_in row
// shows.
TEST(ConfigParserComments, OnlyColourLiteralsSurviveAHash) {
    struct Case {
        std::string_view line, expected;
    };
    const Case cases[] = {
        {"active_border_color = #8AADF4", "active_border_color = #8AADF4"},
        {"c = #8AADF4 # blue", "c = #8AADF4 "},
        {"c = #8AADF", "c = "},             // five digits
        {"c = #abc", "c = #abc"},           // three
        {"c = #abcd\tx", "c = #abcd\tx"},   // four, then a tab
        {"c = #12345678", "c = #12345678"}, // eight
        {"c = #1234567", "c = "},           // seven
        {"c = #123456789", "c = "},         // nine
        {"c = #abcdefg", "c = "},           // a word, not a colour
        {"c = #abc,", "c = "},              // followed by something else
        {"c = #", "c = "},
        {"c = #ＡＢＣ", "c = #ＡＢＣ"},      // full-width digits count
        {"#fff #000 # both kept", "#fff #000 "},
        {"# bind = SUPER, Q, killactive", ""},
        {"gaps_in = 6   # innen", "gaps_in = 6   "},
        {"no comment here", "no comment here"},
    };
    // stripComment is static, so no parser is built; streaming the input names the failing row.
    for (const Case& c : cases) EXPECT_EQ(ConfigParser::stripComment(c.line), c.expected) << c.line;
}

// number reads a decimal comma (4,5 gives 4.5), an explicit sign, exponents and hex floats (0x1p4
// is 1 × 2^4 = 16). It refuses grouping commas, unit suffixes, inner blanks, infinities, NaN and
// results that overflow, such as 1e999. An empty optional means the text was unreadable.
TEST(ConfigParserReaders, Numbers) {
    struct Case {
        std::string_view text;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {"4,5", 4.5},   {"-2", -2},        {"+2", 2},          {"1e2", 100},       {"0x1p4", 16},
        {"1,000.5", {}}, {"abc", {}},      {"", {}},           {"1 2", {}},        {"6px", {}},
        {"inf", {}},     {"-infinity", {}}, {"nan", {}},       {"1e999", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ConfigParser::number(c.text), c.expected) << c.text;
}

// boolean folds case over true/yes/on/1 and false/no/off/0 but strips no quotes, so a quoted
// "true", empty text, other digits and abbreviations give nullopt.
TEST(ConfigParserReaders, BooleansTextsListsAndModifiers) {
    for (const auto* t : {"true", "YES", "On", "1"}) EXPECT_EQ(ConfigParser::boolean(t), true) << t;
    for (const auto* t : {"false", "No", "OFF", "0"}) EXPECT_EQ(ConfigParser::boolean(t), false) << t;
    for (const auto* t : {"\"true\"", "2", "", "y"}) EXPECT_EQ(ConfigParser::boolean(t), std::nullopt) << t;

    // unquote trims blanks, then removes one pair of matching quotes. Mismatched quotes or a lone
    // quote come back as they stand, and an empty pair yields empty text.
    EXPECT_EQ(ConfigParser::unquote(" \"a b\" "), "a b");
    EXPECT_EQ(ConfigParser::unquote("'x'"), "x");
    EXPECT_EQ(ConfigParser::unquote("\"x'"), "\"x'");
    EXPECT_EQ(ConfigParser::unquote("\""), "\"");
    EXPECT_EQ(ConfigParser::unquote("\"\""), "");

    // list splits on commas, then trims and unquotes each item and drops items that end up empty;
    // here both the empty field and the empty quoted pair vanish.
    EXPECT_EQ(ConfigParser::list(" a, 'b' ,,\"\" , c "), (std::vector<std::string>{"a", "b", "c"}));
    // Splitting happens before unquoting, so each half keeps its single quote mark and neither is
    // unquoted.
    EXPECT_EQ(ConfigParser::list("\"x, y\""), (std::vector<std::string>{"\"x", "y\""}));  // quotes don't protect
    EXPECT_TRUE(ConfigParser::list("").empty());

    // modifiers folds case and accepts '+', '&', '|' and ',' as separators, with 'opt' and
    // 'option' both giving KeyModifiers::option. It refuses unknown names such as SUPER, empty
    // text, a separator alone, and two words parted only by a blank.
    const KeyModifiers cmdShift = KeyModifiers::command | KeyModifiers::shift;
    EXPECT_EQ(ConfigParser::modifiers("cmd+shift"), cmdShift);
    EXPECT_EQ(ConfigParser::modifiers("cmd & shift"), cmdShift);
    EXPECT_EQ(ConfigParser::modifiers("ctrl|opt,Option"), KeyModifiers::control | KeyModifiers::option);
    for (const auto* t : {"SUPER", "", "+", "cmd foo"}) EXPECT_EQ(ConfigParser::modifiers(t), std::nullopt) << t;
    // Only the blank separates words; a tab or a no-break space inside is part of the word.
    for (const auto* t : {"cmd\tshift", "cmd\u00A0shift"}) EXPECT_EQ(ConfigParser::modifiers(t), std::nullopt) << t;
    EXPECT_EQ(ConfigParser::modifiers("\tcmd \u00A0shift\u00A0"), cmdShift);  // but trims each word
}

// Blank lines and comment-only lines change nothing, so the result equals the defaults, including
// an empty warning list.
TEST(ConfigParser, EmptyAndCommentOnlyTextsGiveTheDefaults) {
    EXPECT_EQ(parse(""), MosaroConfig::defaults());
    EXPECT_EQ(parse("# only\n\n   # comments\n"), MosaroConfig::defaults());
}

TEST(ConfigParser, StructureWarnings) {
    struct Case {
        std::string_view text;
        Warnings expected;
    };
    const Case cases[] = {
        {"general {", {{1, "general", "Unclosed section"}}},
        {"general {\n", {{2, "general", "Unclosed section"}}},
        {"General {\n  Foo {", {{2, "general > foo", "Unclosed section"}}},
        {"}", {{1, "}", "Unmatched '}'"}}},
        {"}}", {{1, "}}", "Expected 'key = value'"}}},
        {"  gaps_in 6  # x", {{1, "  gaps_in 6  # x", "Expected 'key = value'"}}},
        {"gaps_in = 6", {{1, "gaps_in = 6", "Unknown top-level setting 'gaps_in'."}}},
        {"Colours {\n  Foo = 1\n}", {{2, "  Foo = 1", "Unknown setting 'foo' in colours { }."}}},
        {"master {\nmaster_ratio = 0.6\n}", {{2, "master_ratio = 0.6", "Unknown setting 'master_ratio' in master { }."}}},
        {"general {\nratio = 0.6\n}", {{2, "ratio = 0.6", "Unknown setting 'ratio' in general { }."}}},
        // Carriage return and line feed are two line breaks, so lines count 1, 3, 5, …
        {"general {\r\nfoo = 1\r\n}\r\nbar = 2",
         {{3, "foo = 1", "Unknown setting 'foo' in general { }."}, {7, "bar = 2", "Unknown top-level setting 'bar'."}}},
    };
    for (const Case& c : cases) EXPECT_EQ(parse(c.text).warnings, c.expected) << c.text;
}

// One malformed line, one refused layout and one extra closing brace each yield a warning, in line
// order. Parsing goes on past them: later settings in general and the whole master section still
// apply.
TEST(ConfigParser, ABadLineLeavesTheRestOfTheFileIntact) {
    const MosaroConfig c = parse(
        "general {\n"
        "    gaps_in = 10\n"
        "    nonsense\n"
        "    layout = spiral\n"
        "    gaps_out = 20\n"
        "}\n"
        "}\n"
        "master {\n"
        "    mfact = 0.7\n"
        "}");
    EXPECT_EQ(c.general.gapsIn, 10);
    EXPECT_EQ(c.general.gapsOut, 20);
    // 'spiral' is refused, so the layout keeps its default rather than being cleared.
    EXPECT_EQ(c.general.layout, LayoutKind::dwindle);
    // mfact is stored in master.ratio.
    EXPECT_EQ(c.master.ratio, 0.7);
    const Warnings expected{
        {3, "    nonsense", "Expected 'key = value'"},
        {4, "    layout = spiral",
         "Unknown layout 'spiral'. Use dwindle, master, master-left, master-right, centered, scrolling, grid."},
        {7, "}", "Unmatched '}'"},
    };
    EXPECT_EQ(c.warnings, expected);
}

// A section nested in another is read as the inner section alone: master inside general sets
// master.ratio without a warning. Section and key names fold case, while values such as 'Code -W'
// keep theirs.
TEST(ConfigParser, SectionsNestCaseFoldAndTheInnermostDecides) {
    const MosaroConfig nested = parse("general {\nmaster {\nmfact = 0.6\n}\n}");
    EXPECT_EQ(nested.master.ratio, 0.6);
    EXPECT_TRUE(nested.warnings.empty());

    const MosaroConfig folded = parse("GENERAL {\n  Gaps_In = 10\n  Config_Editor = Code -W\n}");
    EXPECT_EQ(folded.general.gapsIn, 10);
    EXPECT_EQ(folded.general.configEditor, "Code -W");

    // A value cannot end with "{": the line opens a section named "master_badge_text =".
    const MosaroConfig brace = parse("decoration {\nmaster_badge_text = {\n}\n}");
    // The line became a section header rather than a setting, so the badge text keeps its default
    // and the empty section raises no warning.
    EXPECT_EQ(brace.decoration.masterBadgeText, "★ Master");
    EXPECT_TRUE(brace.warnings.empty());
}

// Numeric and boolean keys that fail to read keep the earlier value and add no warning. gaps_out
// stays at its default 12 and border_size at 2. remote_control stays true because a quoted boolean
// is refused. The second mfact (nan) leaves the 0.3 set on the line before.
TEST(ConfigParser, UnreadableNumbersAndBooleansKeepThePreviousValueSilently) {
    const MosaroConfig c = parse(
        "general {\ngaps_in = 4,5\ngaps_out = abc\nborder_size = inf\nremote_control = \"false\"\n}\n"
        "animations {\nduration = 0,2\n}\n"
        "master {\nmfact = 0.3\nmfact = nan\n}\n"
        "scrolling {\ncolumn_width = -inf\n}");
    EXPECT_EQ(c.general.gapsIn, 4.5);
    EXPECT_EQ(c.general.gapsOut, 12);
    EXPECT_EQ(c.general.borderSize, 2);
    EXPECT_TRUE(c.general.remoteControlEnabled);
    // duration keeps its default 0.16 for '0,2' and for 'inf' but takes '0.2', so unlike gaps_in
    // it does not accept the decimal comma.
    EXPECT_EQ(c.animations.duration, 0.16);
    EXPECT_EQ(c.master.ratio, 0.3);
    EXPECT_EQ(c.scrolling.columnWidth, 0.5);
    EXPECT_TRUE(c.warnings.empty());
    EXPECT_EQ(parse("animations {\nduration = inf\n}").animations.duration, 0.16);
    EXPECT_EQ(parse("animations {\nduration = 0.2\n}").animations.duration, 0.2);
}

// workspace_count is the number checked here that warns when refused. Zero, 21, a decimal form
// such as 5.0, a word, empty text and a value too large to hold all give the same message. A
// leading plus is accepted, and 20 is the inclusive upper bound.
TEST(ConfigParser, WorkspaceCountAcceptsWholeNumbersFromOneToTwenty) {
    for (const auto* value : {"0", "21", "5.0", "ten", "", "99999999999999999999"}) {
        // The valid first line shows that a refused value keeps the earlier 4 rather than
        // resetting to the default; the refused line is the third of the text.
        const MosaroConfig c = parse(std::string("general {\nworkspace_count = 4\nworkspace_count = ") + value + "\n}");
        EXPECT_EQ(c.general.workspaceCount, 4) << value;
        ASSERT_EQ(c.warnings.size(), 1u) << value;
        EXPECT_EQ(c.warnings[0].line, 3);
        EXPECT_EQ(c.warnings[0].message, "workspace_count must be between 1 and 20.");
    }
    EXPECT_EQ(parse("general {\nworkspace_count = +7\n}").general.workspaceCount, 7);
    EXPECT_EQ(parse("general {\nworkspace_count = 20\n}").general.workspaceCount, 20);
}

// All enumerated values fold case, but only some remove quotes first. layout, hide_strategy and
// profile compare the raw value, so a quoted choice warns. new_status unquotes first, so "Master"
// is accepted. An empty or unknown mod_key is refused. A display's layout warning names the
// display in lower case.
TEST(ConfigParser, EnumeratedValuesAndTheirWarnings) {
    struct Case {
        std::string_view text;
        std::string message;  // empty: accepted
    };
    // Same order and separators as the list the parser prints in its layout warnings.
    const std::string layouts = "dwindle, master, master-left, master-right, centered, scrolling, grid";
    const std::string quotedGrid = "Unknown layout '\"grid\"'. Use " + layouts + ".";
    const std::string grd = "Unknown layout 'Grd'. Use " + layouts + ".";
    const Case cases[] = {
        {"general {\nlayout = \"grid\"\n}", quotedGrid},  // not unquoted
        {"general {\nlayout = Grd\n}", grd},
        {"general {\nlayout = Master-Left\n}", ""},
        {"general {\nhide_strategy = 'minimize'\n}", "hide_strategy must be 'offscreen' or 'minimize'."},
        {"general {\nhide_strategy = Minimize\n}", ""},
        {"keybinds {\nprofile = \"omarchy\"\n}", "profile must be 'hyprland', 'omarchy' or 'custom'."},
        {"keybinds {\nprofile = Omarchy\n}", ""},
        {"master {\nnew_status = \"Master\"\n}", ""},  // unquoted first
        {"master {\nnew_status = first\n}", "new_status must be 'master', 'slave' or 'inherit'."},
        {"master {\norientation = bottom\n}", "orientation must be 'left', 'top', 'right' or 'center'."},
        {"input {\nmod_key = SUPER\n}", "mod_key must be a combination of cmd, ctrl, alt and shift."},
        {"input {\nmod_key =\n}", "mod_key must be a combination of cmd, ctrl, alt and shift."},
        {"input {\nmouse_mod_key = meta\n}", "mouse_mod_key must be a combination of cmd, ctrl, alt and shift."},
        {"displays {\nDell = grd\n}", "Unknown layout 'grd' for display 'dell'. Use " + layouts + "."},
    };
    for (const Case& c : cases) {
        const Warnings warnings = parse(c.text).warnings;
        if (c.message.empty()) {
            EXPECT_TRUE(warnings.empty()) << c.text;
        } else {
            ASSERT_EQ(warnings.size(), 1u) << c.text;
            EXPECT_EQ(warnings[0].line, 2);
            EXPECT_EQ(warnings[0].message, c.message);
        }
    }

    const MosaroConfig c = parse(
        "general {\nhide_strategy = minimize\n}\nkeybinds {\nprofile = custom\n}\nmaster {\nnew_status = inherit\n}");
    EXPECT_EQ(c.general.hideStrategy, MosaroConfig::HideStrategy::minimize);
    EXPECT_EQ(c.keybinds.profile, KeybindingProfileKind::custom);
    EXPECT_EQ(c.master.newStatus, MasterNewStatus::inherit);
}

// orientation also rewrites general.layout, and whichever line comes later wins. 'right' after
// 'grid' gives masterRight, and 'grid' after 'right' gives grid. 'Centre' is taken as centered.
// 'top' clears master.onLeft but leaves the layout at dwindle. A later quoted 'left' sets onLeft
// again, so orientation unquotes its value.
TEST(ConfigParser, OrientationAndLayoutLaterLineWins) {
    EXPECT_EQ(parse("general {\nlayout = grid\n}\nmaster {\norientation = right\n}").general.layout,
              LayoutKind::masterRight);
    EXPECT_EQ(parse("master {\norientation = right\n}\ngeneral {\nlayout = grid\n}").general.layout, LayoutKind::grid);
    EXPECT_EQ(parse("master {\norientation = Centre\n}").general.layout, LayoutKind::centered);
    const MosaroConfig top = parse("master {\norientation = top\n}");
    EXPECT_FALSE(top.master.onLeft);
    EXPECT_EQ(top.general.layout, LayoutKind::dwindle);
    EXPECT_TRUE(parse("master {\norientation = top\norientation = \"left\"\n}").master.onLeft);
}

TEST(ConfigParser, ModifierSettings) {
    const KeyModifiers cmdShift = KeyModifiers::command | KeyModifiers::shift;
    EXPECT_EQ(parse("input {\nmod_key = cmd+shift\n}").input.modKey, cmdShift);
    EXPECT_EQ(parse("input {\nmod_key = cmd & shift\n}").input.modKey, cmdShift);
    EXPECT_EQ(parse("input {\nmouse_mod_key = ctrl\n}").input.mouseModKey, KeyModifiers::control);
    // SUPER is refused for mod_key, so the default option modifier stays.
    EXPECT_EQ(parse("input {\nmod_key = SUPER\n}").input.modKey, KeyModifiers::option);
}

// Colour keys keep their value as written after comment stripping: quotes stay, and a five-digit
// hash leaves empty text. Text keys such as the badge and keybind commands remove one pair of
// quotes. The aliases master_ratio and master_on_left in general, split_width_multiplier and
// col_width fill the same fields as the main names. master_ratio is accepted only in general, as
// the structure warnings show.
TEST(ConfigParser, TextsColoursListsAndAliases) {
    const MosaroConfig c = parse(
        "decoration {\n"
        "active_border_color = #8AADF4 # blue\n"
        "inactive_border_color = \"red\"\n"
        "newest_border_color = #8AADF\n"
        "master_badge_text = 'Haupt'\n"
        "}\n"
        "keybinds {\nterminal = \"open -a iTerm ~\"\nmusic = open -a Spotify\n}\n"
        "general {\nignore_apps = Finder, \"Raycast\"\nmaster_ratio = 0.4\nmaster_on_left = no\n}\n"
        "dwindle {\nsplit_width_multiplier = 1.4\n}\n"
        "master {\npin_master = yes\n}\n"
        "scrolling {\ncol_width = 0.8\n}\n"
        "displays {\nDell-U2720Q = \"Grid\"\ndell-u2720q = master\n}");
    // On failure the whole config is streamed, showing every field and warning.
    EXPECT_TRUE(c.warnings.empty()) << c;
    EXPECT_EQ(c.decoration.activeBorderColor, "#8AADF4");
    EXPECT_EQ(c.decoration.inactiveBorderColor, "\"red\"");
    EXPECT_EQ(c.decoration.newestBorderColor, "");
    EXPECT_EQ(c.decoration.masterBadgeText, "Haupt");
    EXPECT_EQ(c.keybinds.terminal, "open -a iTerm ~");
    EXPECT_EQ(c.keybinds.music, "open -a Spotify");
    EXPECT_EQ(c.general.ignoredApps, (std::vector<std::string>{"Finder", "Raycast"}));
    EXPECT_EQ(c.master.ratio, 0.4);
    EXPECT_FALSE(c.master.onLeft);
    EXPECT_EQ(c.dwindle.splitBias, 1.4);
    EXPECT_TRUE(c.master.pinned);
    EXPECT_EQ(c.scrolling.columnWidth, 0.8);
    // Display names are lower-cased map keys, so the second spelling overwrites the first; its
    // quoted "Grid" was accepted without a warning.
    EXPECT_EQ(c.displayLayouts, (std::map<std::string, LayoutKind>{{"dell-u2720q", LayoutKind::master}}));

    // An empty value gives an empty list, not one empty item.
    EXPECT_TRUE(parse("general {\nignore_apps =\n}").general.ignoredApps.empty());
    // Numbers are not range-checked.
    const MosaroConfig loose = parse("general {\ngaps_in = -4\n}\nmaster {\nmfact = 2\n}");
    EXPECT_EQ(loose.general.gapsIn, -4);
    EXPECT_EQ(loose.master.ratio, 2);
}

// Bind lines are read at top level and inside keybinds. Fields split on commas in the order MODS,
// KEY, dispatcher, argument, and the rest of the line stays one argument, commas included ('echo
// a, b'). bindd inserts a description after the key, and an empty description is kept as empty
// text, not absent. Modifier and key text is stored as written. binde and bindm are read like
// bind.
TEST(ConfigParserBinds, AcceptedLines) {
    const MosaroConfig c = parse(
        "bind = SUPER, Q, exec, echo a, b\n"
        "keybinds {\n"
        "  bindd = SUPER SHIFT, M, Mail, exec, open -a Mail\n"
        "}\n"
        "binde = , F5 , reload\n"
        "bindm = super+ctrl, left, movefocus, l\n"
        "bindd = ALT, Z, , killactive\n");
    EXPECT_TRUE(c.warnings.empty()) << c;
    using Origin = KeybindingSpec::Origin;
    const std::vector<KeybindingSpec> expected{
        {"SUPER", "Q", Command::exec("echo a, b"), Origin::userConfig, std::nullopt},
        {"SUPER SHIFT", "M", Command::exec("open -a Mail"), Origin::userConfig, "Mail"},
        {"", "F5", Command::reload(), Origin::userConfig, std::nullopt},
        {"super+ctrl", "left", Command::moveFocus(Direction::left), Origin::userConfig, std::nullopt},
        {"ALT", "Z", Command::killActive(), Origin::userConfig, ""},
    };
    EXPECT_EQ(c.userBindings, expected);
}

// Each rejected line yields exactly one warning, and the checks run in a fixed order: field count,
// description, dispatcher name, dispatcher argument, key, then modifiers. The rows carrying two
// bad fields prove the order.
TEST(ConfigParserBinds, RejectedLinesReportTheFirstProblem) {
    struct Case {
        std::string_view line, message;
    };
    const Case cases[] = {
        {"bind = SUPER, Q", "A bind needs at least MODS, KEY and a dispatcher."},
        {"bind =", "A bind needs at least MODS, KEY and a dispatcher."},
        {"bindd = SUPER, M, exec", "bindd needs a description field."},
        {"bindd = SUPER, M", "A bind needs at least MODS, KEY and a dispatcher."},  // fields before description
        {"bind = SUPER, Q, nosuch", "Unknown dispatcher 'nosuch'."},
        {"bind = SUPER, Foo, nosuch", "Unknown dispatcher 'nosuch'."},  // dispatcher before key
        {"bind = SUPER, Q, exec", "Dispatcher 'exec' requires an argument."},
        {"bind = SUPER, Q, movefocus, middle", "Dispatcher 'movefocus' cannot handle the argument 'middle'."},
        {"bind = SUPER, Foo, killactive", "Unknown key 'Foo'."},
        {"bind = SUPR, Q, killactive", "Unknown modifier 'SUPR'. Use SUPER, SHIFT, CTRL, ALT or LOGO."},
        {"bind = SUPR, Foo, killactive", "Unknown key 'Foo'."},  // key before modifiers
    };
    for (const Case& c : cases) {
        // The empty section with an unknown name adds no warning and pushes the bind to the third
        // line, read at top level.
        const MosaroConfig config = parse(std::string("reload_me {\n}\n") + std::string(c.line));
        EXPECT_TRUE(config.userBindings.empty()) << c.line;
        EXPECT_EQ(config.warnings, (Warnings{{3, std::string(c.line), std::string(c.message)}})) << c.line;
    }
}

// unbind needs exactly two fields. Both are trimmed and stored without checking, so HYPERX is
// kept. One field or three fields both warn.
TEST(ConfigParserBinds, UnbindLines) {
    const MosaroConfig c = parse("unbind = SUPER, Q\nunbind = HYPERX , return\nunbind = SUPER\nunbind = SUPER, Q, x\n");
    EXPECT_EQ(c.unbound, (std::vector<UnboundKey>{{"SUPER", "Q"}, {"HYPERX", "return"}}));
    const Warnings expected{{3, "unbind = SUPER", "An unbind needs 'MODS, KEY'."},
                            {4, "unbind = SUPER, Q, x", "An unbind needs 'MODS, KEY'."}};
    EXPECT_EQ(c.warnings, expected);
}

// windowrule and windowrulev2 take action, pattern and an optional rest, which stays one raw text
// with its commas and quotes. The action folds case, the pattern is unquoted, and these lines are
// read inside any section. An unknown action such as blur gives the same warning as a missing
// pattern.
TEST(ConfigParserBinds, WindowRuleLines) {
    const MosaroConfig c = parse(
        "windowrule = Float, Safari\n"
        "windowrulev2 = workspace, \"Mail\", 4, 5\n"
        "windowrule = float\n"
        "windowrule = blur, Safari\n"
        "general {\n  windowrule = center, 'Notes', \"x\"\n}");
    using Action = MosaroConfig::WindowRule::Action;
    const std::vector<MosaroConfig::WindowRule> expected{
        {Action::float_, "Safari", std::nullopt},
        {Action::workspace, "Mail", "4, 5"},
        {Action::center, "Notes", "\"x\""},
    };
    EXPECT_EQ(c.rules, expected);
    const Warnings warnings{{3, "windowrule = float", "A windowrule needs 'action, appPattern'."},
                            {4, "windowrule = blur, Safari", "A windowrule needs 'action, appPattern'."}};
    EXPECT_EQ(c.warnings, warnings);
}

}  // namespace
}  // namespace mosaro
