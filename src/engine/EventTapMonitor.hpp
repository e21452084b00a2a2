#pragma once
// The global keyboard tap. It knows nothing of the engine: the engine installs it once with
// two callbacks, one that decides a key-down (true swallows it) and one told of every
// modifier change.

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/keys/KeyModifiers.hpp"
#include "platform/KeyboardService.hpp"
#include "platform/WindowService.hpp"

namespace mosaro {

class EventTapMonitor {
public:
    enum class Failure { accessibilityDenied, tapCreationFailed };
    static std::string description(Failure failure);

    EventTapMonitor(platform::KeyboardService& keyboard, platform::WindowService& windows);
    EventTapMonitor(const EventTapMonitor&) = delete;
    EventTapMonitor& operator=(const EventTapMonitor&) = delete;

    std::function<bool(KeyModifiers, std::uint16_t)> handler;
    std::function<void(KeyModifiers)> modifiersChanged;
    // The tap's refused chords, whenever they change.
    std::function<void(const std::vector<UnavailableChord>&)> refusalsChanged;

    // Installs the tap unless one is installed already.
    std::expected<void, Failure> start();
    // Disables and removes the tap; the callbacks stay assigned. Called from inside a
    // callback (a key that stops the engine), the disabled tap is kept until the next start
    // or the monitor's end, because the system is still delivering through it.
    void stop();
    bool isInstalled() const { return tap_ != nullptr; }
    bool isEnabled() const { return tap_ && tap_->isEnabled(); }
    // Tells a grabbing backend which chords and keys to take.
    void setInterest(const platform::KeyInterest& interest);

    // The chord modifiers of a flag word; every other bit (Caps Lock, fn, …) is dropped.
    static KeyModifiers modifiers(std::uint64_t flags);

private:
    bool shouldConsume(const platform::KeyEvent& event);
    bool decide(const platform::KeyEvent& event);
    void reenable();

    platform::KeyboardService* keyboard_;
    platform::WindowService* windows_;
    std::unique_ptr<platform::KeyboardTap> tap_;
    std::unique_ptr<platform::KeyboardTap> retired_;
    int dispatchDepth_ = 0;
    platform::KeyInterest interest_;
};

}  // namespace mosaro
