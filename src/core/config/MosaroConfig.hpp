#pragma once
// The whole configuration as one value: the eight setting sections of mosaro.conf with
// their defaults, the window rules, the per-display layouts, the user's bindings and
// unbinds, and the warnings collected while the file was read. ConfigParser is the only
// producer from text; the model itself does no input or output.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/config/ConfigWarning.hpp"
#include "core/config/KeybindingProfileKind.hpp"
#include "core/keys/KeyModifiers.hpp"
#include "core/keys/KeybindingSpec.hpp"
#include "core/layout/LayoutKind.hpp"
#include "core/layout/LayoutOptions.hpp"
#include "core/support/EnumTokens.hpp"

namespace mosaro {

// One `unbind` line as written: the modifier words (not resolved) and the key name.
struct UnboundKey {
    std::string modifiers;
    std::string key;
    bool operator==(const UnboundKey&) const = default;
};

std::ostream& operator<<(std::ostream& os, const UnboundKey& unbound);

struct MosaroConfig {
    // How the windows of inactive workspaces are hidden.
    enum class HideStrategy { offscreen, minimize };

    struct General {
        double gapsIn = 6;                 // points between two windows
        double gapsOut = 12;               // points between the windows and the screen edge
        double borderSize = 2;             // width of the focus ring
        LayoutKind layout = LayoutKind::dwindle;  // displays without an entry in displayLayouts
        std::int64_t workspaceCount = 10;  // the parser accepts 1…20
        bool focusFollowsMouse = false;    // stored only
        bool singleWindowFullscreen = false;
        bool remoteControlEnabled = true;
        bool mcpServerEnabled = false;
        HideStrategy hideStrategy = HideStrategy::offscreen;
        std::vector<std::string> ignoredApps;
        std::string configEditor;          // empty: the system's text editor
        bool operator==(const General&) const = default;
    };

    struct Dwindle {
        bool preserveSplit = false;
        double splitBias = 1.0;
        bool operator==(const Dwindle&) const = default;
    };

    struct Master {
        MasterNewStatus newStatus = MasterNewStatus::slave;
        double ratio = 0.55;  // stored as written, clamped where it is used
        bool onLeft = true;
        bool alwaysCenterMaster = false;
        bool pinned = false;
        bool operator==(const Master&) const = default;
    };

    struct Scrolling {
        double columnWidth = 0.5;  // stored as written, clamped where it is used
        bool fullscreenOnOneColumn = true;
        bool operator==(const Scrolling&) const = default;
    };

    struct Decoration {
        std::string activeBorderColor = "#8AADF4";  // kept as written; the overlays interpret it
        std::string inactiveBorderColor = "#494D64";
        double rounding = 10;
        bool showFocusRing = true;
        bool showMasterBadge = true;
        std::string masterBadgeText = "\u2605 Master";
        bool interactiveMasterBadge = true;
        std::string newestBorderColor = "#A6DA95";
        bool operator==(const Decoration&) const = default;
    };

    struct Animations {
        bool enabled = true;
        double duration = 0.16;  // seconds
        bool operator==(const Animations&) const = default;
    };

    struct Input {
        KeyModifiers modKey = KeyModifiers::option;       // what SUPER stands for
        KeyModifiers mouseModKey = KeyModifiers::option;  // stored only
        bool operator==(const Input&) const = default;
    };

    struct Keybinds {
        KeybindingProfileKind profile = KeybindingProfileKind::hyprland;
        // Debian's alternatives and the freedesktop handlers; rofi and Rhythmbox stand for
        // the roles Debian has no standard program for.
        std::string terminal = "x-terminal-emulator";
        std::string browser = "x-www-browser";
        std::string fileManager = "xdg-open ~";
        std::string launcher = "rofi -show drun";
        std::string editor = "gtk-launch \"$(xdg-mime query default text/plain)\"";
        std::string music = "rhythmbox";
        bool operator==(const Keybinds&) const = default;
    };

    struct WindowRule {
        enum class Action { float_, tile, ignore, workspace, master, center };
        Action action = Action::float_;
        std::string appPattern;               // matched against the application's name
        std::optional<std::string> argument;  // the third field as written
        bool operator==(const WindowRule&) const = default;
    };

    General general;
    Dwindle dwindle;
    Master master;
    Scrolling scrolling;
    Decoration decoration;
    Animations animations;
    Input input;
    Keybinds keybinds;
    std::vector<WindowRule> rules;
    std::map<std::string, LayoutKind> displayLayouts;  // display key → layout
    std::vector<KeybindingSpec> userBindings;
    std::vector<UnboundKey> unbound;
    std::vector<ConfigWarning> warnings;

    bool operator==(const MosaroConfig&) const = default;

    // Every section at its defaults; no rules, display layouts, bindings or warnings.
    static const MosaroConfig& defaults();

    // The layout of a display: its entry in displayLayouts (exact key), else general.layout.
    LayoutKind layout(std::optional<std::string_view> forDisplay) const;

    // The options handed to the layout engines; the master ratio is clamped into 0.1…0.9
    // and the column width into 0.2…1.0 here, the stored values stay as written.
    LayoutOptions layoutOptions(std::optional<std::int64_t> focusedIndex = std::nullopt) const;
};

template <>
struct EnumTokens<MosaroConfig::HideStrategy> {
    static constexpr std::array<std::pair<MosaroConfig::HideStrategy, std::string_view>, 2> table{{
        {MosaroConfig::HideStrategy::offscreen, "offscreen"},
        {MosaroConfig::HideStrategy::minimize, "minimize"},
    }};
};

// `float` is a keyword, hence the case float_; its token is "float".
template <>
struct EnumTokens<MosaroConfig::WindowRule::Action> {
    using Action = MosaroConfig::WindowRule::Action;
    static constexpr std::array<std::pair<Action, std::string_view>, 6> table{{
        {Action::float_, "float"},
        {Action::tile, "tile"},
        {Action::ignore, "ignore"},
        {Action::workspace, "workspace"},
        {Action::master, "master"},
        {Action::center, "center"},
    }};
};

std::ostream& operator<<(std::ostream& os, const MosaroConfig::WindowRule& rule);
// A short summary for test output: the differences from the defaults are easier to read
// field by field, so this prints the sections that differ and the list sizes.
std::ostream& operator<<(std::ostream& os, const MosaroConfig& config);

}  // namespace mosaro

template <>
struct std::hash<mosaro::UnboundKey> {
    std::size_t operator()(const mosaro::UnboundKey& u) const noexcept;
};
