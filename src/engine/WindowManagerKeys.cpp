// The keyboard tap's callbacks, key-binding edits and shortcut capture.
#include <fmt/format.h>

#include "core/support/MosaroLog.hpp"
#include "engine/WindowManager.hpp"

namespace mosaro {

void WindowManager::startEventTap() {
    std::weak_ptr<WindowManager*> weak = self_;
    eventTap_.modifiersChanged = [weak](KeyModifiers modifiers) {
        if (auto self = weak.lock(); self && *self) (*self)->handleModifiers(modifiers);
    };
    eventTap_.handler = [weak](KeyModifiers modifiers, std::uint16_t keyCode) {
        auto self = weak.lock();
        return self && *self && (*self)->handleKey(modifiers, keyCode);
    };
    if (keyInterestObservers_.empty()) {
        keyInterestObservers_.push_back(bindings.observe([this](const KeybindingTable&) { updateKeyInterest(); }));
        keyInterestObservers_.push_back(isEnabled.observe([this](bool) { updateKeyInterest(); }));
        keyInterestObservers_.push_back(isCapturingShortcut.observe([this](bool) { updateKeyInterest(); }));
    }
    updateKeyInterest();
    if (auto started = eventTap_.start(); !started) {
        MosaroLog::hotkeys.error("Could not install the event tap: " + EventTapMonitor::description(started.error()));
    }
}

bool WindowManager::handleKey(KeyModifiers modifiers, std::uint16_t keyCode) {
    if (!*isEnabled || *isCapturingShortcut) return false;
    if (handleOverlayKey(modifiers, keyCode)) return true;
    auto binding = bindings->binding(modifiers, keyCode);
    if (!binding) return false;
    // Swallowed whatever the command then does.
    perform(binding->command, OperationSource::keyboard);
    return true;
}

void WindowManager::handleModifiers(KeyModifiers modifiers) {
    if (!*isEnabled) return;
    const bool held = modifiers.contains(config->input.modKey);
    isModifierHeld.set(held);
    if (held == isFocusRingVisible_) return;
    if (held) {
        if (auto origin = focusOrigin()) showFocusRing(*origin);
    } else {
        focusRing_.orderOut();
        isFocusRingVisible_ = false;
    }
}

// A backend that grabs chords instead of seeing every key grabs exactly what the key
// callback would swallow: the bound chords and, while an overlay is open, its keys; nothing
// while tiling is off or a shortcut is being recorded.
void WindowManager::updateKeyInterest() {
    platform::KeyInterest interest;
    interest.capturing = *isCapturingShortcut;
    if (*isEnabled && !interest.capturing) {
        for (const auto& binding : bindings->bindings()) interest.chords.push_back({binding.modifiers, binding.keyCode});
        interest.overlayKeys = dashboard_.isVisible() || masterMenu_.isVisible() || actionOverlay_.isVisible();
    }
    eventTap_.setInterest(interest);
}

void WindowManager::saveBinding(const ResolvedBinding&, KeyModifiers, std::uint16_t) {}
void WindowManager::resetBinding(const ResolvedBinding&) {}

void WindowManager::setCapturingShortcut(bool capturing) {
    isCapturingShortcut.set(capturing);
    MosaroLog::hotkeys.info(fmt::format("shortcut capture {}", capturing ? "started" : "stopped"));
}

}  // namespace mosaro
