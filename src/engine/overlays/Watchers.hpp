#pragma once
// Watchers that follow windows the engine decorates, and the pointer over title-bar buttons.
//
// WindowFrameWatcher asks the window service to report moves and resizes of the windows that
// carry a badge or the newest-window ring, one observer per application process.
//
// MinimizeButtonWatcher polls the pointer every 0.12 s and asks which element lies under it;
// once the pointer has rested on a window's minimize button for 0.35 s it reports the button,
// and it reports leaving once the pointer is neither on that button, nor on the menu shown for
// it, nor on any other minimize button. Backends without such elements never report anything.
//
// SystemTilingPopover finds the system's own pop-over next to a title-bar button in the
// on-screen window list.

#include <sys/types.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "core/support/Geometry.hpp"
#include "engine/AXWindow.hpp"
#include "platform/Clock.hpp"
#include "platform/PointerService.hpp"
#include "platform/WindowService.hpp"

namespace mosaro {

class WindowFrameWatcher {
public:
    // The two changes followed, by the names the log uses.
    static constexpr std::array<std::string_view, 2> notifications{"AXWindowMoved", "AXWindowResized"};
    // Logged for a window the process's observer refuses: the observers only say yes or no,
    // so the code is the accessibility interface's general failure.
    static constexpr int refusedErrorCode = -25200;

    explicit WindowFrameWatcher(platform::WindowService& windows) : windows_(&windows) {}
    ~WindowFrameWatcher();
    WindowFrameWatcher(const WindowFrameWatcher&) = delete;
    WindowFrameWatcher& operator=(const WindowFrameWatcher&) = delete;

    // Replaces whatever was watched: `onChange` runs on the main thread after any of these
    // windows moved or was resized.
    void watch(const std::vector<AXWindowRef>& windows, std::function<void()> onChange);
    // Removes every registration and forgets the callback.
    void stop();

    std::size_t watchedCount() const { return watched_.size(); }
    std::size_t observerCount() const { return observers_.size(); }

private:
    struct ObserverContext {
        std::function<void()> notify;
    };
    struct Watched {
        pid_t pid;
        platform::ElementRef element;
    };
    platform::FrameObserver* observer(pid_t pid);

    platform::WindowService* windows_;
    std::map<pid_t, std::unique_ptr<platform::FrameObserver>> observers_;
    std::map<pid_t, std::shared_ptr<ObserverContext>> contexts_;
    std::vector<Watched> watched_;
    std::function<void()> onChange_;
    std::shared_ptr<WindowFrameWatcher*> self_ = std::make_shared<WindowFrameWatcher*>(this);
};

class MinimizeButtonWatcher {
public:
    static constexpr platform::Duration pollInterval{0.12};
    static constexpr double keepOnButtonMargin = 6;  // the reported button, grown by this
    static constexpr double keepOnMenuMargin = 8;    // the open menu, grown by this

    struct Hit {
        Rect buttonFrame;
        platform::ElementRef button;
        platform::ElementRef window;
        bool operator==(const Hit&) const = default;
    };

    MinimizeButtonWatcher(platform::WindowService& windows, platform::PointerService& pointer, platform::Clock& clock,
                          platform::Scheduler& scheduler)
        : windows_(&windows), pointer_(&pointer), clock_(&clock), scheduler_(&scheduler) {}
    ~MinimizeButtonWatcher();
    MinimizeButtonWatcher(const MinimizeButtonWatcher&) = delete;
    MinimizeButtonWatcher& operator=(const MinimizeButtonWatcher&) = delete;

    // Called once the pointer has rested on a minimize button: (button frame, button, window).
    std::function<void(const Rect&, platform::ElementRef, platform::ElementRef)> onEnter;
    // Called when the pointer has left the reported button and the menu.
    std::function<void()> onExit;
    // Called after every poll.
    std::function<void()> onTick;
    // The frame of the menu the engine opened last (engine coordinates); kept up to date by it.
    std::optional<Rect> overlayFrameInAX;
    // How long the pointer must rest before `onEnter`.
    platform::Duration dwell{0.35};

    // Starts polling; nothing when already polling or without the accessibility permission.
    void start();
    // Stops polling and forgets the button and the rest time; the callbacks and
    // `overlayFrameInAX` stay, and `onExit` is not called.
    void stop();
    bool isPolling() const { return polling_; }

    // One poll.
    void evaluatePointer();
    // The minimize button under a point, with its frame and window.
    std::optional<Hit> minimizeButton(Point p) const;
    Point pointerInAccessibilitySpace() const { return pointer_->location(); }

    const std::optional<Rect>& currentButtonFrame() const { return currentButtonFrame_; }
    const std::optional<platform::MonotonicTime>& hoverSince() const { return hoverSince_; }

private:
    void schedulePoll();

    platform::WindowService* windows_;
    platform::PointerService* pointer_;
    platform::Clock* clock_;
    platform::Scheduler* scheduler_;
    bool polling_ = false;
    platform::Subscription pollTask_;
    std::optional<Rect> currentButtonFrame_;
    std::optional<platform::MonotonicTime> hoverSince_;
    std::shared_ptr<MinimizeButtonWatcher*> self_ = std::make_shared<MinimizeButtonWatcher*>(this);
};

struct SystemTilingPopover {
    static constexpr std::string_view ownerName = "ThemeWidgetControlViewService";
    static constexpr double tolerance = 220;
    // The pop-over shown for the title-bar button at `buttonFrame`, front-most first.
    static std::optional<Rect> frame(platform::WindowService& windows, const Rect& buttonFrame);
};

}  // namespace mosaro
