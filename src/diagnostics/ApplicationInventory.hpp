#pragma once
// The two questions a user asks when tiling misbehaves: which windows does the engine know
// and in what state is each; and which programs does it leave alone, and why. Both lists
// are read afresh on every call and returned as a frozen snapshot; nothing here changes the
// engine, the windows or the configuration.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/support/Geometry.hpp"
#include "core/support/WindowID.hpp"
#include "core/workspace/WindowManageability.hpp"
#include "platform/Clock.hpp"

namespace mosaro {

class WindowManager;

// One window of the engine's registry.
struct WindowInventoryEntry {
    WindowID id;
    std::string application;  // the application name kept in the window's handle
    std::string title;        // read now; empty when unreadable
    // Read now (an unreadable position or size is zero); for a window the desktop hid when
    // it was sent off screen, the frame it was hidden from.
    Rect frame;
    // 1-based number of the first screen whose usable area meets the frame.
    std::optional<std::int64_t> displayNumber;
    // The numbered workspace that holds the window (none on a special workspace).
    std::optional<std::int64_t> workspace;
    bool isTiled = false;
    bool isFloating = false;
    bool isMinimized = false;  // also when the desktop minimized it in place of moving it off screen
    bool isMaster = false;
    bool isFocused = false;
    bool isNewest = false;
    pid_t processIdentifier = 0;

    bool operator==(const WindowInventoryEntry&) const = default;
};

// One running application that has no managed window.
struct UnmanagedApplication {
    class Reason {
    public:
        enum class Kind {
            windowsNotTileable,
            ignoredByConfiguration,
            ignoredByRule,
            mosaroItself,
            noWindows,
            // The application did not answer the window probe within its time.
            notAnswering,
            // The capture ran out of time before this application could be probed.
            notProbed,
        };

        static Reason windowsNotTileable(WindowManageability::Rejection rejection) {
            return Reason(Kind::windowsNotTileable, rejection);
        }
        static Reason ignoredByConfiguration() { return Reason(Kind::ignoredByConfiguration); }
        static Reason ignoredByRule() { return Reason(Kind::ignoredByRule); }
        static Reason mosaroItself() { return Reason(Kind::mosaroItself); }
        static Reason noWindows() { return Reason(Kind::noWindows); }
        static Reason notAnswering() { return Reason(Kind::notAnswering); }
        static Reason notProbed() { return Reason(Kind::notProbed); }

        Kind kind() const { return kind_; }
        // The rejection of `windowsNotTileable`; absent for every other kind.
        std::optional<WindowManageability::Rejection> rejection() const { return rejection_; }
        // The German text shown and exported for the reason: the only source of these texts.
        std::string text() const;

        bool operator==(const Reason&) const = default;

    private:
        explicit Reason(Kind kind, std::optional<WindowManageability::Rejection> rejection = std::nullopt)
            : kind_(kind), rejection_(rejection) {}
        Kind kind_;
        std::optional<WindowManageability::Rejection> rejection_;
    };

    pid_t id = 0;
    std::string name;
    Reason reason = Reason::noWindows();

    bool operator==(const UnmanagedApplication&) const = default;
};

std::ostream& operator<<(std::ostream& os, const UnmanagedApplication& application);

// How long the window probe of the unmanaged applications may take, measured with the
// platform clock. Each window-service call is synchronous, so a call that has started is
// waited for; the budget decides whether another call is made: an application is probed
// no further once its own time is used up, and no further application is probed once the
// whole time is used up. The capture therefore ends at most one call after `total`.
struct ProbeBudget {
    platform::Duration perApplication{0.5};
    platform::Duration total{2.0};
};

struct ApplicationInventory {
    // Every window of the registry, by application name, then title (plain, case-sensitive
    // order); equal entries keep registry order.
    static std::vector<WindowInventoryEntry> windowInventory(WindowManager& engine);
    // Every running regular application without a managed window, with its reason, by
    // name in plain order; equal names keep the system's order.
    static std::vector<UnmanagedApplication> unmanagedApplications(WindowManager& engine, ProbeBudget budget = {});
};

}  // namespace mosaro
