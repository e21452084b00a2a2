#pragma once
// One command of the command language, carried by key bindings, remote-control URLs, MCP
// calls, menu items and history entries. A plain value: the kind names the action, the
// payload fields that kind uses carry its arguments; other payload fields are ignored by
// equality, hashing and every text form.

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "core/dispatch/WorkspaceTarget.hpp"
#include "core/layout/LayoutKind.hpp"
#include "core/layout/SnapPosition.hpp"
#include "core/support/Direction.hpp"
#include "core/support/EnumTokens.hpp"

namespace mosaro {

enum class FullscreenMode { full, maximize };

template <>
struct EnumTokens<FullscreenMode> {
    static constexpr std::array<std::pair<FullscreenMode, std::string_view>, 2> table{{
        {FullscreenMode::full, "0"},
        {FullscreenMode::maximize, "1"},
    }};
};

// The canonical pair of a command: its dispatcher and its argument. An absent argument
// differs from an empty one.
struct CommandFields {
    std::string dispatcher;
    std::optional<std::string> argument;
    bool operator==(const CommandFields&) const = default;
};

struct Command {
    enum class Kind {
        exec,                    // text
        exit,
        reload,
        killActive,
        toggleFloating,
        centerWindow,
        fullscreen,              // fullscreenMode
        snap,                    // snapPosition
        moveToDisplay,           // reverse
        restoreFrame,
        moveFocus,               // direction
        swapWindow,              // direction
        moveToEdge,              // direction
        moveWindow,              // direction
        cycleNext,               // reverse
        swapWithMaster,
        rotateMaster,            // reverse
        setMasterRatio,          // ratio
        resizeActive,            // dx, dy
        toggleSplit,
        setLayout,               // layout
        pseudo,
        workspace,               // target
        moveToWorkspace,         // target
        moveToWorkspaceSilent,   // target
        toggleSpecialWorkspace,  // text
        moveToSpecialWorkspace,  // text
        showKeybindings,
        openSettings,
        showWindowActions,
        showDashboard,
        markNewestWindow,
    };

    // A default command is `pseudo`, which does nothing on this platform.
    Kind kind = Kind::pseudo;
    std::string text;  // exec line or special-workspace name
    FullscreenMode fullscreenMode = FullscreenMode::full;
    SnapPosition snapPosition = SnapPosition::left;
    Direction direction = Direction::left;
    bool reverse = false;
    double ratio = 0;
    std::int64_t dx = 0;
    std::int64_t dy = 0;
    LayoutKind layout = LayoutKind::dwindle;
    WorkspaceTarget target;

    static Command exec(std::string line) { return withText(Kind::exec, std::move(line)); }
    static Command exit() { return of(Kind::exit); }
    static Command reload() { return of(Kind::reload); }
    static Command killActive() { return of(Kind::killActive); }
    static Command toggleFloating() { return of(Kind::toggleFloating); }
    static Command centerWindow() { return of(Kind::centerWindow); }
    static Command fullscreen(FullscreenMode mode) { Command c = of(Kind::fullscreen); c.fullscreenMode = mode; return c; }
    static Command snap(SnapPosition p) { Command c = of(Kind::snap); c.snapPosition = p; return c; }
    static Command moveToDisplay(bool reverse) { return withReverse(Kind::moveToDisplay, reverse); }
    static Command restoreFrame() { return of(Kind::restoreFrame); }
    static Command moveFocus(Direction d) { return withDirection(Kind::moveFocus, d); }
    static Command swapWindow(Direction d) { return withDirection(Kind::swapWindow, d); }
    static Command moveToEdge(Direction d) { return withDirection(Kind::moveToEdge, d); }
    static Command moveWindow(Direction d) { return withDirection(Kind::moveWindow, d); }
    static Command cycleNext(bool reverse) { return withReverse(Kind::cycleNext, reverse); }
    static Command swapWithMaster() { return of(Kind::swapWithMaster); }
    static Command rotateMaster(bool reverse) { return withReverse(Kind::rotateMaster, reverse); }
    static Command setMasterRatio(double r) { Command c = of(Kind::setMasterRatio); c.ratio = r; return c; }
    static Command resizeActive(std::int64_t dx, std::int64_t dy) {
        Command c = of(Kind::resizeActive);
        c.dx = dx;
        c.dy = dy;
        return c;
    }
    static Command toggleSplit() { return of(Kind::toggleSplit); }
    static Command setLayout(LayoutKind k) { Command c = of(Kind::setLayout); c.layout = k; return c; }
    static Command pseudo() { return of(Kind::pseudo); }
    static Command workspace(WorkspaceTarget t) { return withTarget(Kind::workspace, std::move(t)); }
    static Command moveToWorkspace(WorkspaceTarget t) { return withTarget(Kind::moveToWorkspace, std::move(t)); }
    static Command moveToWorkspaceSilent(WorkspaceTarget t) { return withTarget(Kind::moveToWorkspaceSilent, std::move(t)); }
    static Command toggleSpecialWorkspace(std::string name) { return withText(Kind::toggleSpecialWorkspace, std::move(name)); }
    static Command moveToSpecialWorkspace(std::string name) { return withText(Kind::moveToSpecialWorkspace, std::move(name)); }
    static Command showKeybindings() { return of(Kind::showKeybindings); }
    static Command openSettings() { return of(Kind::openSettings); }
    static Command showWindowActions() { return of(Kind::showWindowActions); }
    static Command showDashboard() { return of(Kind::showDashboard); }
    static Command markNewestWindow() { return of(Kind::markNewestWindow); }

    // The canonical dispatcher and argument, the writer of the command language.
    CommandFields configFields() const;
    // The dispatcher, then one space and the argument when there is one (even empty).
    std::string description() const;
    // A readable sentence for lists (partly English, partly German).
    std::string summary() const;
    // False for `pseudo` only; the engine ignores unsupported commands.
    bool isSupportedOnMacOS() const { return kind != Kind::pseudo; }

    // A master ratio rounded to hundredths (half away from zero) with one or two decimals:
    // 0.5 → "0.5", 0.55 → "0.55", 0.05 → "0.05", 1.0 → "1.0"; negative ratios get a "-"
    // (only when the rounded value is not zero). Values that are not finite give "nan",
    // "inf" or "-inf"; ratios too large for the hundredfold to fit a signed 64-bit number
    // are written in the shortest form that reads back exactly (e.g. "1e+300").
    static std::string ratioToken(double ratio);

    // Same kind and equal payloads: texts by canonical equivalence, a NaN ratio equals
    // nothing, the ratios 0 and -0 are equal.
    bool operator==(const Command& other) const;

  private:
    static Command of(Kind k) { Command c; c.kind = k; return c; }
    static Command withText(Kind k, std::string t) { Command c = of(k); c.text = std::move(t); return c; }
    static Command withReverse(Kind k, bool r) { Command c = of(k); c.reverse = r; return c; }
    static Command withDirection(Kind k, Direction d) { Command c = of(k); c.direction = d; return c; }
    static Command withTarget(Kind k, WorkspaceTarget t) { Command c = of(k); c.target = std::move(t); return c; }
};

// Prints `description`.
std::ostream& operator<<(std::ostream& os, const Command& command);
std::ostream& operator<<(std::ostream& os, const CommandFields& fields);

}  // namespace mosaro

template <>
struct std::hash<mosaro::Command> {
    // Consistent with ==: texts are hashed in their NFC form.
    std::size_t operator()(const mosaro::Command& c) const noexcept;
};
