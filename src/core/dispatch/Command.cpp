/*
 * Turns Command values into their text forms and gives them value semantics. configFields() is the
 * single map from each kind to a dispatcher and optional argument; description() and the stream
 * operator build on it. summary() writes its own readable sentence per kind. Equality and hashing
 * look only at the payload fields the kind uses, comparing texts by canonical equivalence and
 * hashing them in NFC so the two agree.
 */
#include "core/dispatch/Command.hpp"
#include "core/support/HashCombine.hpp"

#include <fmt/format.h>

#include <cmath>

#include "core/support/Geometry.hpp"
#include "core/support/Text.hpp"

namespace mosaro {

namespace {

using Kind = Command::Kind;

// Lower-case English words for the sentences of summary(); the config text uses
// configToken(direction) instead.
std::string_view directionWord(Direction d) {
    switch (d) {
        case Direction::left: return "left";
        case Direction::right: return "right";
        case Direction::up: return "up";
        case Direction::down: return "down";
    }
    return {};
}

std::string str(std::string_view s) { return std::string(s); }

}  // namespace

std::string Command::ratioToken(double ratio) {
    // Non-finite ratios are handled first because the hundredfold of a NaN or an infinity has no
    // integer value to round to.
    if (std::isnan(ratio)) return "nan";
    if (std::isinf(ratio)) return ratio > 0 ? "inf" : "-inf";
    const auto hundredths = roundedInt64(ratio * 100);
    // When roundedInt64 yields nothing, fmt's default formatting writes the shortest form that
    // reads back to the same double.
    if (!hundredths) return fmt::format("{}", ratio);
    const std::int64_t p = *hundredths;
    // The magnitude in unsigned arithmetic, so that the most negative value has one too.
    const std::uint64_t magnitude = p < 0 ? static_cast<std::uint64_t>(-(p + 1)) + 1 : static_cast<std::uint64_t>(p);
    const std::uint64_t whole = magnitude / 100;
    const std::uint64_t fraction = magnitude % 100;
    // The sign comes from the rounded value, so -0.004 rounds to 0 and prints "0.0" without a
    // minus.
    std::string out = p < 0 ? "-" : "";
    out += std::to_string(whole);
    // Traced: 2.0 gives 200, fraction 0, "2.0"; 1.3 gives 130, trimmed to "1.3"; 0.07 gives 7,
    // padded to "0.07"; -1.25 gives -125, "-1.25".
    if (fraction == 0) {
        out += ".0";
    } else if (fraction % 10 == 0) {
        out += "." + std::to_string(fraction / 10);
    } else if (fraction >= 10) {
        out += "." + std::to_string(fraction);
    } else {
        out += ".0" + std::to_string(fraction);
    }
    return out;
}

CommandFields Command::configFields() const {
    // noArgument leaves the argument absent, while `with` always sets one even when empty, so an
    // exec with an empty line keeps the argument "" instead of dropping it.
    const auto noArgument = [](std::string_view d) { return CommandFields{str(d), std::nullopt}; };
    const auto with = [](std::string_view d, std::string a) { return CommandFields{str(d), std::move(a)}; };
    switch (kind) {
        case Kind::exec: return with("exec", text);
        case Kind::exit: return noArgument("exit");
        case Kind::reload: return noArgument("reload");
        case Kind::killActive: return noArgument("killactive");
        case Kind::toggleFloating: return noArgument("togglefloating");
        case Kind::centerWindow: return noArgument("centerwindow");
        case Kind::fullscreen: return with("fullscreen", str(configToken(fullscreenMode)));
        case Kind::snap: return with("snap", str(configToken(snapPosition)));
        // moveToDisplay always writes "next" or "prev". By contrast, cycleNext below writes no
        // argument going forward and "prev" only in reverse.
        case Kind::moveToDisplay: return with("movetodisplay", reverse ? "prev" : "next");
        case Kind::restoreFrame: return noArgument("restoreframe");
        case Kind::moveFocus: return with("movefocus", str(configToken(direction)));
        case Kind::swapWindow: return with("swapwindow", str(configToken(direction)));
        case Kind::moveToEdge: return with("movetoedge", str(configToken(direction)));
        case Kind::moveWindow: return with("movewindow", str(configToken(direction)));
        case Kind::cycleNext: return reverse ? with("cyclenext", "prev") : noArgument("cyclenext");
        // Four kinds share the layoutmsg dispatcher and differ only in the argument:
        // "swapwithmaster", "rollnext" or "rollprev", "mfact" with a ratio token such as "mfact
        // 0.55", and the layout's token.
        case Kind::swapWithMaster: return with("layoutmsg", "swapwithmaster");
        case Kind::rotateMaster: return with("layoutmsg", reverse ? "rollprev" : "rollnext");
        case Kind::setMasterRatio: return with("layoutmsg", "mfact " + ratioToken(ratio));
        // std::to_string keeps the sign, so resizeActive(-20, 0) gives the argument "-20 0".
        case Kind::resizeActive: return with("resizeactive", std::to_string(dx) + " " + std::to_string(dy));
        case Kind::toggleSplit: return noArgument("togglesplit");
        case Kind::setLayout: return with("layoutmsg", str(configToken(layout)));
        case Kind::pseudo: return noArgument("pseudo");
        case Kind::workspace: return with("workspace", target.description());
        case Kind::moveToWorkspace: return with("movetoworkspace", target.description());
        case Kind::moveToWorkspaceSilent: return with("movetoworkspacesilent", target.description());
        case Kind::toggleSpecialWorkspace: return with("togglespecialworkspace", text);
        case Kind::moveToSpecialWorkspace: return with("movetospecialworkspace", text);
        case Kind::showKeybindings: return noArgument("showkeybindings");
        case Kind::openSettings: return noArgument("opensettings");
        case Kind::showWindowActions: return noArgument("windowactions");
        case Kind::showDashboard: return noArgument("dashboard");
        case Kind::markNewestWindow: return noArgument("marknewest");
    }
    // Reached only for a kind value outside the enumeration, which is then written as pseudo.
    return noArgument("pseudo");
}

std::string Command::description() const {
    CommandFields fields = configFields();
    // An exec with an empty line gives "exec " with a trailing space; only an absent argument
    // drops the space.
    if (!fields.argument) return fields.dispatcher;
    return fields.dispatcher + " " + *fields.argument;
}

std::string Command::summary() const {
    switch (kind) {
        case Kind::exec: return "Run: " + text;
        case Kind::exit: return "Quit Mosaro";
        case Kind::reload: return "Reload configuration";
        case Kind::killActive: return "Close focused window";
        case Kind::toggleFloating: return "Toggle floating";
        case Kind::centerWindow: return "Center floating window";
        case Kind::fullscreen:
            return fullscreenMode == FullscreenMode::full ? "Toggle fullscreen" : "Maximize inside gaps";
        // Reuses the same German position title that the arrange menu shows for the snap item.
        case Kind::snap: return "Fenster anordnen: " + str(title(snapPosition));
        case Kind::moveToDisplay:
            return reverse ? "Fenster auf vorigen Bildschirm" : "Fenster auf nächsten Bildschirm";
        case Kind::restoreFrame: return "Angeordnetes Fenster wiederherstellen";
        case Kind::moveFocus: return "Focus " + str(directionWord(direction));
        case Kind::swapWindow: return "Swap with " + str(directionWord(direction)) + " window";
        case Kind::moveToEdge: return "Move window to the " + str(directionWord(direction)) + " edge";
        case Kind::moveWindow: return "Move window " + str(directionWord(direction));
        case Kind::cycleNext: return reverse ? "Focus previous window" : "Focus next window";
        case Kind::swapWithMaster: return "Dieses Fenster zum Hauptfenster machen";
        case Kind::rotateMaster:
            return reverse ? "Hauptfenster rückwärts durchreichen" : "Nächstes Fenster zum Hauptfenster machen";
        // Uses the same ratioToken as the config text, so setMasterRatio(0.5) reads "Master-Anteil
        // auf 0.5 setzen".
        case Kind::setMasterRatio: return "Master-Anteil auf " + ratioToken(ratio) + " setzen";
        case Kind::resizeActive: return "Resize by " + std::to_string(dx) + "\u00D7" + std::to_string(dy) + " pt";
        case Kind::toggleSplit: return "Toggle split orientation";
        case Kind::setLayout: return "Switch to " + str(configToken(layout)) + " layout";
        case Kind::pseudo: return "Pseudo-tile (not supported by Mosaro)";
        case Kind::workspace: return "Go to workspace " + target.description();
        case Kind::moveToWorkspace: return "Move window to workspace " + target.description();
        case Kind::moveToWorkspaceSilent: return "Move window to workspace " + target.description() + ", stay here";
        case Kind::toggleSpecialWorkspace: return "Toggle scratchpad '" + text + "'";
        case Kind::moveToSpecialWorkspace: return "Move window to scratchpad '" + text + "'";
        case Kind::showKeybindings: return "Show keybinding cheat sheet";
        case Kind::openSettings: return "Open Mosaro settings";
        case Kind::showWindowActions: return "Fensteraktionen einblenden";
        case Kind::showDashboard: return "Dashboard öffnen";
        case Kind::markNewestWindow: return "Zuletzt geöffnetes Fenster markieren";
    }
    return {};
}

bool Command::operator==(const Command& other) const {
    if (kind != other.kind) return false;
    // Each case compares only the fields its kind carries, so two commands of a payload-less kind
    // are equal even if a leftover text or ratio differs.
    switch (kind) {
        case Kind::exec:
        case Kind::toggleSpecialWorkspace:
        // Canonical equivalence makes a name written composed or decomposed compare equal; the
        // hash normalises to NFC to stay consistent with this.
        case Kind::moveToSpecialWorkspace: return text::canonicallyEqual(text, other.text);
        case Kind::fullscreen: return fullscreenMode == other.fullscreenMode;
        case Kind::snap: return snapPosition == other.snapPosition;
        case Kind::moveToDisplay:
        case Kind::cycleNext:
        case Kind::rotateMaster: return reverse == other.reverse;
        case Kind::moveFocus:
        case Kind::swapWindow:
        case Kind::moveToEdge:
        case Kind::moveWindow: return direction == other.direction;
        case Kind::setMasterRatio: return ratio == other.ratio;  // NaN equals nothing
        case Kind::resizeActive: return dx == other.dx && dy == other.dy;
        case Kind::setLayout: return layout == other.layout;
        case Kind::workspace:
        case Kind::moveToWorkspace:
        case Kind::moveToWorkspaceSilent: return target == other.target;
        case Kind::exit:
        case Kind::reload:
        case Kind::killActive:
        case Kind::toggleFloating:
        case Kind::centerWindow:
        case Kind::restoreFrame:
        case Kind::swapWithMaster:
        case Kind::toggleSplit:
        case Kind::pseudo:
        case Kind::showKeybindings:
        case Kind::openSettings:
        case Kind::showWindowActions:
        case Kind::showDashboard:
        case Kind::markNewestWindow: return true;
    }
    return false;
}

std::ostream& operator<<(std::ostream& os, const Command& command) { return os << command.description(); }

std::ostream& operator<<(std::ostream& os, const CommandFields& fields) {
    os << fields.dispatcher;
    // Quoting shows an empty argument as a pair of quotes, keeping it distinct from an absent one,
    // which prints the dispatcher alone.
    if (fields.argument) os << " \"" << *fields.argument << "\"";
    return os;
}

}  // namespace mosaro

std::size_t std::hash<mosaro::Command>::operator()(const mosaro::Command& c) const noexcept {
    using Kind = mosaro::Command::Kind;
    // Seeds with the kind, then mixes in only the payload that kind uses, mirroring operator== so
    // that commands comparing equal hash alike.
    std::size_t h = std::hash<int>{}(static_cast<int>(c.kind));
    const auto combine = [&h](std::size_t v) { mosaro::hashing::mix(h, v); };
    switch (c.kind) {
        case Kind::exec:
        case Kind::toggleSpecialWorkspace:
        // Hashing the NFC form gives composed and decomposed spellings of the same text one hash,
        // as canonicallyEqual treats them as equal.
        case Kind::moveToSpecialWorkspace: combine(std::hash<std::string>{}(mosaro::text::nfc(c.text))); break;
        case Kind::fullscreen: combine(static_cast<std::size_t>(c.fullscreenMode)); break;
        case Kind::snap: combine(static_cast<std::size_t>(c.snapPosition)); break;
        case Kind::moveToDisplay:
        case Kind::cycleNext:
        case Kind::rotateMaster: combine(c.reverse ? 1 : 0); break;
        case Kind::moveFocus:
        case Kind::swapWindow:
        case Kind::moveToEdge:
        case Kind::moveWindow: combine(static_cast<std::size_t>(c.direction)); break;
        // 0 and -0 are equal, so they must hash alike.
        case Kind::setMasterRatio: combine(std::hash<double>{}(c.ratio == 0 ? 0.0 : c.ratio)); break;
        // Both offsets are mixed in order, so resizeActive(1, 2) and resizeActive(2, 1) generally
        // hash differently, as they are unequal.
        case Kind::resizeActive:
            combine(std::hash<std::int64_t>{}(c.dx));
            combine(std::hash<std::int64_t>{}(c.dy));
            break;
        case Kind::setLayout: combine(static_cast<std::size_t>(c.layout)); break;
        case Kind::workspace:
        case Kind::moveToWorkspace:
        case Kind::moveToWorkspaceSilent: combine(std::hash<mosaro::WorkspaceTarget>{}(c.target)); break;
        // Payload-less kinds hash by kind alone, matching the cases where operator== returns true.
        default: break;
    }
    return h;
}
