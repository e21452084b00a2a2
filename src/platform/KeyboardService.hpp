#pragma once
// The global keyboard: a tap that sees every key-down and modifier change of the user's
// session before the focused application does and may swallow key-downs, plus synthetic
// key presses.
//
// Key codes are the key vocabulary's codes (see core/keys/KeyCodeTable); flags use these
// bits, of which only shift, control, option and command make a chord.

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/keys/KeyModifiers.hpp"
#include "core/keys/UnavailableChord.hpp"

namespace mosaro::platform {

namespace eventflags {
inline constexpr std::uint64_t capsLock = 0x10000;
inline constexpr std::uint64_t shift = 0x20000;
inline constexpr std::uint64_t control = 0x40000;
inline constexpr std::uint64_t option = 0x80000;
inline constexpr std::uint64_t command = 0x100000;
inline constexpr std::uint64_t numericPad = 0x200000;
inline constexpr std::uint64_t function = 0x800000;
}  // namespace eventflags

enum class KeyEventType {
    keyDown,
    flagsChanged,
    tapDisabledByTimeout,    // the system switched the tap off: it answered too slowly
    tapDisabledByUserInput,  // the system switched the tap off on the user's request
    refusalsChanged,         // the tap's `refusedChords` changed
};

struct KeyEvent {
    KeyEventType type = KeyEventType::keyDown;
    std::uint16_t keyCode = 0;
    std::uint64_t flags = 0;
};

// What a backend that cannot see every key (one that grabs chords instead) must grab.
struct KeyInterest {
    struct Chord {
        KeyModifiers modifiers;
        std::uint16_t keyCode = 0;
        bool operator==(const Chord&) const = default;
    };
    std::vector<Chord> chords;       // the bound chords
    bool overlayKeys = false;         // an overlay is open: every key, whatever it is, goes to the tap
    bool capturing = false;           // a shortcut is being recorded: grab nothing
    bool operator==(const KeyInterest&) const = default;
};

enum class TapError { notTrusted, creationFailed };

class KeyboardTap {
public:
    virtual ~KeyboardTap() = default;
    virtual bool isEnabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
    // Backends that grab chords grab these; a tap that sees every key ignores it.
    virtual void setInterest(const KeyInterest& interest) = 0;
    // The chords of the interest that cannot be had (another program grabbed them first, or
    // no key makes them); a tap that sees every key has none.
    virtual std::vector<UnavailableChord> refusedChords() const { return {}; }
};

class KeyboardService {
public:
    virtual ~KeyboardService() = default;
    // Installs a tap whose handler runs on the main thread for every key-down, modifier
    // change and disable notice; returning true swallows a key-down.
    virtual std::expected<std::unique_ptr<KeyboardTap>, TapError> createTap(std::function<bool(const KeyEvent&)> handler) = 0;
    // Posts a key press (down and up) with these modifiers to the focused application.
    virtual bool postKeyPress(std::uint16_t keyCode, KeyModifiers modifiers) = 0;
    // The modifier flags the keyboard holds at this moment, asked of the system rather than
    // added up from the changes seen (a release can go unseen: keys sent by a remapping or
    // macro tool); absent when the backend cannot tell.
    virtual std::optional<std::uint64_t> heldModifierFlags() { return std::nullopt; }
};

}  // namespace mosaro::platform
