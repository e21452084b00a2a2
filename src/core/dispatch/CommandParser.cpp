/*
 * Turns a dispatcher word and its argument into a Command. The trimmed, lower-cased word is looked
 * up in a static alias table that maps several spellings to one Rule, and a switch on that Rule
 * checks the argument and calls the matching Command factory. Lambdas inside parse share the error
 * construction, so every branch reports with the same trimmed dispatcher and argument. resizePair
 * and layoutMessage hold the two argument grammars that need more than one test, and parseTail
 * only splits one line at its first comma before calling parse.
 */
#include "core/dispatch/CommandParser.hpp"

#include <unordered_map>
#include <vector>

#include "core/support/Numbers.hpp"
#include "core/support/Text.hpp"

namespace mosaro {

namespace {

// What a dispatcher name stands for; several names share one rule.
enum class Rule {
    exec, exit, reload, killActive, toggleFloating, centerWindow, snap, moveToDisplay, restoreFrame,
    fullscreen, moveFocus, swapWindow, moveToEdge, moveWindow, cycleNext, resizeActive, toggleSplit,
    pseudo, layoutMessage, swapWithMaster, rotateMaster, rollPrevious, workspace, moveToWorkspace,
    moveToWorkspaceSilent, toggleSpecialWorkspace, moveToSpecialWorkspace, showKeybindings,
    openSettings, showWindowActions, showDashboard, markNewestWindow,
};

// Built once on the first call and shared by every parse. The string_view keys point at string
// literals, so they stay valid for the whole run. Lookup is exact, so the caller must lower-case
// the name first.
const std::unordered_map<std::string_view, Rule>& dispatchers() {
    static const std::unordered_map<std::string_view, Rule> table{
        {"exec", Rule::exec}, {"execr", Rule::exec}, {"spawn", Rule::exec},
        {"exit", Rule::exit}, {"quit", Rule::exit},
        {"reload", Rule::reload}, {"forcerendererreload", Rule::reload},
        {"killactive", Rule::killActive}, {"closewindow", Rule::killActive}, {"close", Rule::killActive},
        {"togglefloating", Rule::toggleFloating}, {"setfloating", Rule::toggleFloating},
        {"centerwindow", Rule::centerWindow},
        {"snap", Rule::snap}, {"snapwindow", Rule::snap},
        {"movetodisplay", Rule::moveToDisplay}, {"movetomonitor", Rule::moveToDisplay},
        {"restoreframe", Rule::restoreFrame}, {"restorewindow", Rule::restoreFrame},
        {"fullscreen", Rule::fullscreen},
        {"movefocus", Rule::moveFocus},
        {"swapwindow", Rule::swapWindow},
        {"movetoedge", Rule::moveToEdge}, {"movetoside", Rule::moveToEdge}, {"movetoend", Rule::moveToEdge},
        {"movewindow", Rule::moveWindow},
        {"cyclenext", Rule::cycleNext},
        {"resizeactive", Rule::resizeActive},
        {"togglesplit", Rule::toggleSplit},
        {"pseudo", Rule::pseudo},
        {"layoutmsg", Rule::layoutMessage}, {"setlayout", Rule::layoutMessage},
        {"swapwithmaster", Rule::swapWithMaster}, {"promotetomaster", Rule::swapWithMaster},
        {"rollnext", Rule::rotateMaster}, {"rotatemaster", Rule::rotateMaster},
        {"rollprev", Rule::rollPrevious},
        {"workspace", Rule::workspace},
        {"movetoworkspace", Rule::moveToWorkspace},
        {"movetoworkspacesilent", Rule::moveToWorkspaceSilent},
        {"togglespecialworkspace", Rule::toggleSpecialWorkspace},
        {"movetospecialworkspace", Rule::moveToSpecialWorkspace},
        {"showkeybindings", Rule::showKeybindings}, {"cheatsheet", Rule::showKeybindings},
        {"opensettings", Rule::openSettings}, {"settings", Rule::openSettings},
        {"windowactions", Rule::showWindowActions}, {"showwindowactions", Rule::showWindowActions},
        {"windowmenu", Rule::showWindowActions},
        {"dashboard", Rule::showDashboard}, {"showdashboard", Rule::showDashboard},
        {"tilepreview", Rule::showDashboard},
        {"marknewest", Rule::markNewestWindow}, {"marknewestwindow", Rule::markNewestWindow},
        {"highlightnewest", Rule::markNewestWindow},
    };
    return table;
}

// "dx dy": two whole numbers separated by blanks (U+0020) and/or commas; tabs do not separate.
std::optional<Command> resizePair(std::string_view a) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    // The loop runs one step past the end so the last piece is flushed at i == size. Empty pieces
    // from doubled or leading separators are skipped, so "10 , -5" splits into "10" and "-5".
    for (std::size_t i = 0; i <= a.size(); ++i) {
        if (i == a.size() || a[i] == ' ' || a[i] == ',') {
            if (i > start) pieces.push_back(a.substr(start, i - start));
            start = i + 1;
        }
    }
    // Exactly two pieces are needed. An empty argument gives none and "1 2 3" gives three, and the
    // caller reports either case as an invalid argument.
    if (pieces.size() != 2) return std::nullopt;
    const auto dx = numbers::parseInt64(pieces[0]);
    const auto dy = numbers::parseInt64(pieces[1]);
    if (!dx || !dy) return std::nullopt;
    return Command::resizeActive(*dx, *dy);
}

std::optional<Command> layoutMessage(std::string_view a) {
    const std::string s = text::lowercased(a);
    if (s == "swapwithmaster") return Command::swapWithMaster();
    if (s == "rollnext") return Command::rotateMaster(false);
    if (s == "rollprev") return Command::rotateMaster(true);
    // Only the ASCII letters lower-case to "mfact", so testing the first five bytes of the
    // argument is the same test and never cuts a character in two.
    if (a.size() >= 5 && text::lowercased(a.substr(0, 5)) == "mfact") {
        // The text after the five bytes is trimmed. So "MFACT 0.6" yields 0.6, which lies inside
        // 0.1..0.9 and becomes a master ratio, while "mfact 0.95" fails the range test and gives
        // nullopt.
        const auto value = numbers::parseDouble(text::trimView(a.substr(5)));
        // Written so that NaN fails the range test.
        if (value && *value >= 0.1 && *value <= 0.9) return Command::setMasterRatio(*value);
        return std::nullopt;
    }
    // Any other argument is tried as a lower-cased layout token. If that also fails, the caller
    // turns nullopt into invalidArgument.
    if (const auto kind = fromToken<LayoutKind>(s)) return Command::setLayout(*kind);
    return std::nullopt;
}

}  // namespace

std::expected<Command, KeybindingError> CommandParser::parse(std::string_view dispatcher, std::string_view argument) {
    // Only the dispatcher is lower-cased. The argument keeps its case because exec passes it on as
    // written, and branches that need case-insensitive matching call lower() themselves.
    const std::string d = text::lowercased(text::trimView(dispatcher));
    const std::string a(text::trimView(argument));

    const auto found = dispatchers().find(d);
    if (found == dispatchers().end()) return std::unexpected(KeybindingError::unknownDispatcher(d));

    // These lambdas capture d and a by reference. Both locals live until parse returns, so every
    // use inside the switch sees them.
    const auto invalid = [&] { return std::unexpected(KeybindingError::invalidArgument(d, a)); };
    const auto missing = [&] { return std::unexpected(KeybindingError::missingArgument(d)); };
    using Result = std::expected<Command, KeybindingError>;
    const auto orInvalid = [&](std::optional<Command> c) -> Result {
        if (c) return *c;
        return invalid();
    };
    // Shared by the four directional dispatchers. An empty argument is missingArgument, an
    // unparsable one is invalidArgument, and make is the Command factory called with the parsed
    // direction.
    const auto direction = [&](Command (*make)(Direction)) -> Result {
        if (a.empty()) return missing();
        if (const auto dir = parseDirection(a)) return make(*dir);
        return invalid();
    };
    // Same pattern for the three workspace dispatchers; the parsed target is moved into the
    // factory.
    const auto workspaceTarget = [&](Command (*make)(WorkspaceTarget)) -> Result {
        if (a.empty()) return missing();
        if (auto t = WorkspaceTarget::parse(a)) return make(std::move(*t));
        return invalid();
    };
    const auto lower = [&] { return text::lowercased(a); };

    switch (found->second) {
        case Rule::exec:
            // exec needs a command line; the trimmed argument goes through unchanged.
            if (a.empty()) return missing();
            return Command::exec(a);
        // Dispatchers that take no argument ignore any argument given rather than rejecting it.
        case Rule::exit: return Command::exit();
        case Rule::reload: return Command::reload();
        case Rule::killActive: return Command::killActive();
        case Rule::toggleFloating: return Command::toggleFloating();
        case Rule::centerWindow: return Command::centerWindow();
        case Rule::snap: {
            if (a.empty()) return missing();
            if (const auto p = fromToken<SnapPosition>(lower())) return Command::snap(*p);
            return invalid();
        }
        case Rule::moveToDisplay: {
            const std::string s = lower();
            // An empty argument defaults to the next display. The factory's flag is true only for
            // the previous one.
            if (s.empty() || s == "next" || s == "+1") return Command::moveToDisplay(false);
            if (s == "prev" || s == "previous" || s == "-1") return Command::moveToDisplay(true);
            return invalid();
        }
        case Rule::restoreFrame: return Command::restoreFrame();
        case Rule::fullscreen:
            // Compared without lower-casing. Only the exact texts "0" and "1", or no argument, are
            // accepted.
            if (a.empty() || a == "0") return Command::fullscreen(FullscreenMode::full);
            if (a == "1") return Command::fullscreen(FullscreenMode::maximize);
            return invalid();
        case Rule::moveFocus: return direction(&Command::moveFocus);
        case Rule::swapWindow: return direction(&Command::swapWindow);
        case Rule::moveToEdge: return direction(&Command::moveToEdge);
        case Rule::moveWindow: return direction(&Command::moveWindow);
        // Never fails. Any argument containing "prev" in any case, such as "Previous", cycles
        // backwards, and every other text, junk included, cycles forwards.
        case Rule::cycleNext: return Command::cycleNext(lower().find("prev") != std::string::npos);
        // There is no missingArgument here: an empty argument yields zero pieces in resizePair and
        // is reported as invalid.
        case Rule::resizeActive: return orInvalid(resizePair(a));
        case Rule::toggleSplit: return Command::toggleSplit();
        case Rule::pseudo: return Command::pseudo();
        case Rule::layoutMessage:
            if (a.empty()) return missing();
            return orInvalid(layoutMessage(a));
        case Rule::swapWithMaster: return Command::swapWithMaster();
        // As with cyclenext, a "prev" anywhere in the argument reverses the rotation, so
        // "rollnext, prev" rotates backwards. rollprev always does.
        case Rule::rotateMaster: return Command::rotateMaster(lower().find("prev") != std::string::npos);
        case Rule::rollPrevious: return Command::rotateMaster(true);
        case Rule::workspace: return workspaceTarget(&Command::workspace);
        case Rule::moveToWorkspace: return workspaceTarget(&Command::moveToWorkspace);
        case Rule::moveToWorkspaceSilent: return workspaceTarget(&Command::moveToWorkspaceSilent);
        // Without an argument the special workspace named "magic" is used; otherwise the argument
        // keeps its case.
        case Rule::toggleSpecialWorkspace: return Command::toggleSpecialWorkspace(a.empty() ? "magic" : a);
        case Rule::moveToSpecialWorkspace: return Command::moveToSpecialWorkspace(a.empty() ? "magic" : a);
        case Rule::showKeybindings: return Command::showKeybindings();
        case Rule::openSettings: return Command::openSettings();
        case Rule::showWindowActions: return Command::showWindowActions();
        case Rule::showDashboard: return Command::showDashboard();
        case Rule::markNewestWindow: return Command::markNewestWindow();
    }
    // Reached only if the Rule value lies outside the enumerators; it keeps every path returning a
    // value.
    return std::unexpected(KeybindingError::unknownDispatcher(d));
}

std::expected<Command, KeybindingError> CommandParser::parseTail(std::string_view text) {
    // Splits at the first comma only. "exec, a,b" gives dispatcher "exec" and argument " a,b",
    // which parse then trims to "a,b".
    const auto comma = text.find(',');
    if (comma == std::string_view::npos) return parse(text, {});
    return parse(text.substr(0, comma), text.substr(comma + 1));
}

}  // namespace mosaro
