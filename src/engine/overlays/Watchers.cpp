/*
 * Tracks the windows the engine decorates and the pointer over title-bar buttons.
 * WindowFrameWatcher keeps one frame observer per process and sends every move or resize to a
 * single callback. MinimizeButtonWatcher polls the pointer and reports resting on, and leaving, a
 * minimize button. SystemTilingPopover picks the system pop-over out of the on-screen window list
 * by owner name and position. Each watcher's callbacks reach it only through a weak pointer to
 * `self_`, which the destructor sets to null, so a late notification or poll after destruction
 * does nothing.
 */
#include "engine/overlays/Watchers.hpp"

#include <fmt/format.h>

#include "core/layout/OverlayGeometry.hpp"
#include "core/support/MosaroLog.hpp"

namespace mosaro {

// ------------------------------------------------------------------------------ frames
WindowFrameWatcher::~WindowFrameWatcher() {
    *self_ = nullptr;
    // Runs after `self_` is nulled, so a notification arriving while registrations are removed
    // finds no watcher.
    stop();
}

// Reuses the process's observer, so the registration callback is created only once per pid;
// returns nullptr when the service cannot observe that process.
platform::FrameObserver* WindowFrameWatcher::observer(pid_t pid) {
    if (auto it = observers_.find(pid); it != observers_.end()) return it->second.get();
    auto context = std::make_shared<ObserverContext>();
    std::weak_ptr<WindowFrameWatcher*> watcher = self_;
    context->notify = [watcher] {
        auto self = watcher.lock();
        if (!self || !*self || !(*self)->onChange_) return;
        // Copied first, so a callback that calls `watch` or `stop` (both reset `onChange_`) does
        // not destroy the function while it runs.
        auto onChange = (*self)->onChange_;
        onChange();
    };
    // The registration does not keep the context alive; the watcher does.
    std::weak_ptr<ObserverContext> weakContext = context;
    auto created = windows_->createFrameObserver(pid, [weakContext](platform::ElementRef) {
        if (auto c = weakContext.lock()) c->notify();
    });
    if (!created) {
        MosaroLog::windows.info(fmt::format("frame watcher: no observer for pid {}", pid));
        return nullptr;
    }
    // `contexts_` is the only strong owner; once `stop` clears it, callbacks still queued in the
    // registration find nothing to lock.
    contexts_[pid] = std::move(context);
    return (observers_[pid] = std::move(created)).get();
}

void WindowFrameWatcher::watch(const std::vector<AXWindowRef>& windows, std::function<void()> onChange) {
    stop();
    // An empty list leaves the watcher stopped with no callback stored.
    if (windows.empty()) return;
    onChange_ = std::move(onChange);
    for (const auto& window : windows) {
        auto* o = observer(window->processIdentifier());
        if (!o) continue;
        // One request covers both changes; a refusal is logged for each, as it stands for both.
        if (!o->add(window->element())) {
            for (auto name : notifications)
                MosaroLog::windows.info(
                    fmt::format("frame watcher: {} for {} \u2192 {}", name, window->applicationName(), refusedErrorCode));
        }
        watched_.push_back({window->processIdentifier(), window->element()});
    }
}

void WindowFrameWatcher::stop() {
    // Registrations are removed before the observers holding them are dropped.
    for (const auto& w : watched_)
        if (auto it = observers_.find(w.pid); it != observers_.end()) it->second->remove(w.element);
    watched_.clear();
    observers_.clear();
    contexts_.clear();
    onChange_ = nullptr;
}

// ------------------------------------------------------------------------------ minimize button
MinimizeButtonWatcher::~MinimizeButtonWatcher() {
    *self_ = nullptr;
    pollTask_.reset();
}

void MinimizeButtonWatcher::start() {
    if (polling_ || !windows_->isProcessTrusted()) return;
    if (!windows_->findsWindowButtons()) {
        MosaroLog::windows.info("minimize button watcher not started: window buttons cannot be found here");
        return;
    }
    polling_ = true;
    schedulePoll();
    MosaroLog::windows.info("minimize button watcher started");
}

void MinimizeButtonWatcher::schedulePoll() {
    std::weak_ptr<MinimizeButtonWatcher*> weak = self_;
    // Each poll schedules the next one, so stopping only needs to reset `pollTask_` and clear
    // `polling_`.
    pollTask_ = scheduler_->schedule(pollInterval, [weak] {
        auto self = weak.lock();
        if (!self || !*self || !(*self)->polling_) return;
        auto* watcher = *self;
        watcher->evaluatePointer();
        // The callbacks may have stopped (or even restarted) the watcher.
        if (*self && watcher->polling_ && watcher->onTick) {
            auto tick = watcher->onTick;
            tick();
        }
        if (*self && watcher->polling_) watcher->schedulePoll();
    });
}

void MinimizeButtonWatcher::stop() {
    polling_ = false;
    pollTask_.reset();
    currentButtonFrame_.reset();
    hoverSince_.reset();
}

void MinimizeButtonWatcher::evaluatePointer() {
    auto p = pointerInAccessibilitySpace();
    // While the pointer stays near the reported button, the poll does nothing. A button spanning x
    // 10 to 22 stays reported for x 4 to 28.
    if (currentButtonFrame_ && currentButtonFrame_->insetBy(-keepOnButtonMargin, -keepOnButtonMargin).contains(p)) return;
    if (overlayFrameInAX && overlayFrameInAX->insetBy(-keepOnMenuMargin, -keepOnMenuMargin).contains(p)) return;
    auto hit = minimizeButton(p);
    // Off every button, the rest time restarts, and `onExit` fires once if a button was reported.
    if (!hit) {
        hoverSince_.reset();
        if (currentButtonFrame_) {
            currentButtonFrame_.reset();
            if (onExit) {
                auto exit = onExit;
                exit();
            }
        }
        return;
    }
    auto now = clock_->now();
    // The first poll on a button only starts the clock. At 0.12 s per poll and a 0.35 s dwell,
    // `onEnter` comes at the fourth poll, 0.36 s later.
    if (!hoverSince_) {
        hoverSince_ = now;
        return;
    }
    if (now - *hoverSince_ < dwell) return;
    // The rest time stays counted: the pointer may move straight on to another window's
    // minimize button and gets the menu there at the next poll.
    currentButtonFrame_ = hit->buttonFrame;
    if (onEnter) {
        auto enter = onEnter;
        enter(hit->buttonFrame, hit->button, hit->window);
    }
}

std::optional<MinimizeButtonWatcher::Hit> MinimizeButtonWatcher::minimizeButton(Point p) const {
    auto element = windows_->elementAt(p);
    if (!element || element->isNone()) return std::nullopt;
    // A missing subrole compares unequal and counts as no button.
    if (windows_->subrole(*element) != std::optional<std::string>(platform::roles::minimizeButton)) return std::nullopt;
    auto frame = windows_->frame(*element);
    if (!frame) return std::nullopt;
    auto window = windows_->windowOf(*element);
    if (!window || window->isNone()) return std::nullopt;
    return Hit{*frame, *element, *window};
}

// ------------------------------------------------------------------------------ system pop-over
std::optional<Rect> SystemTilingPopover::frame(platform::WindowService& windows, const Rect& buttonFrame) {
    // The first match in the service's window order wins; windows without a frame are skipped.
    for (const auto& w : windows.onScreenWindows()) {
        if (w.ownerName != ownerName || w.frame.isNull()) continue;
        if (OverlayGeometry::isPopover(w.frame, buttonFrame, tolerance)) return w.frame;
    }
    return std::nullopt;
}

}  // namespace mosaro
