/*
 * Owns at most one keyboard tap and passes each of its events through `shouldConsume`, which
 * counts nested deliveries. While that count is above zero, `stop` moves the tap into `retired_`
 * instead of destroying it, and `start` frees a retired tap only when no event is being delivered.
 * `decide` re-enables a tap the system disabled and forwards refusals and modifier changes; only a
 * key-down can be swallowed.
 */
#include "engine/EventTapMonitor.hpp"

#include "core/support/MosaroLog.hpp"

namespace mosaro {

std::string EventTapMonitor::description(Failure failure) {
    switch (failure) {
    case Failure::accessibilityDenied: return "Mosaro needs the Accessibility permission before it can read keyboard shortcuts.";
    case Failure::tapCreationFailed: return "The system refused to create the keyboard event tap.";
    }
    // Reached only for a value outside the two enumerators.
    return {};
}

EventTapMonitor::EventTapMonitor(platform::KeyboardService& keyboard, platform::WindowService& windows)
    : keyboard_(&keyboard), windows_(&windows) {}

KeyModifiers EventTapMonitor::modifiers(std::uint64_t flags) {
    KeyModifiers m;
    if (flags & platform::eventflags::shift) m |= KeyModifiers::shift;
    if (flags & platform::eventflags::control) m |= KeyModifiers::control;
    if (flags & platform::eventflags::option) m |= KeyModifiers::option;
    if (flags & platform::eventflags::command) m |= KeyModifiers::command;
    return m;
}

std::expected<void, EventTapMonitor::Failure> EventTapMonitor::start() {
    // Already installed: success without creating a second tap.
    if (tap_) return {};
    // Frees a tap retired from inside a callback, but only outside any delivery.
    if (dispatchDepth_ == 0) retired_.reset();
    // Checked before asking for a tap; a tap refused as not trusted maps to the same failure.
    if (!windows_->isProcessTrusted()) return std::unexpected(Failure::accessibilityDenied);
    auto tap = keyboard_->createTap([this](const platform::KeyEvent& event) { return shouldConsume(event); });
    if (!tap) {
        return std::unexpected(tap.error() == platform::TapError::notTrusted ? Failure::accessibilityDenied
                                                                             : Failure::tapCreationFailed);
    }
    tap_ = std::move(*tap);
    // Interest stored by `setInterest` before `start` reaches the tap here, before it is enabled.
    tap_->setInterest(interest_);
    tap_->setEnabled(true);
    MosaroLog::hotkeys.info("Event tap installed");
    return {};
}

void EventTapMonitor::stop() {
    if (!tap_) return;
    tap_->setEnabled(false);
    // Depth above zero means this runs inside a callback while the system still delivers through
    // the tap.
    if (dispatchDepth_ > 0) retired_ = std::move(tap_);
    else tap_.reset();
}

void EventTapMonitor::setInterest(const platform::KeyInterest& interest) {
    interest_ = interest;
    if (tap_) tap_->setInterest(interest_);
}

void EventTapMonitor::reenable() {
    if (!tap_) return;
    tap_->setEnabled(true);
    MosaroLog::hotkeys.error("Event tap was disabled by the system and has been re-enabled.");
}

bool EventTapMonitor::shouldConsume(const platform::KeyEvent& event) {
    // The count lets `stop` and `start`, called from a callback, see that a delivery is under way.
    ++dispatchDepth_;
    const bool consume = decide(event);
    --dispatchDepth_;
    return consume;
}

bool EventTapMonitor::decide(const platform::KeyEvent& event) {
    switch (event.type) {
    case platform::KeyEventType::tapDisabledByTimeout:
    case platform::KeyEventType::tapDisabledByUserInput:
        // A tap the system disabled is enabled again and logged; the event itself is never
        // swallowed.
        reenable();
        return false;
    case platform::KeyEventType::refusalsChanged:
        // Forwarded only while a tap is installed and a callback is assigned.
        if (refusalsChanged && tap_) refusalsChanged(tap_->refusedChords());
        return false;
    case platform::KeyEventType::flagsChanged:
        if (modifiersChanged) modifiersChanged(modifiers(event.flags));
        return false;
    case platform::KeyEventType::keyDown:
        // A key-down passes through when no handler is assigned.
        return handler ? handler(modifiers(event.flags), event.keyCode) : false;
    }
    return false;
}

}  // namespace mosaro
