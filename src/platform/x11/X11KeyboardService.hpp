#pragma once
// The keyboard on X: the chords the engine binds are grabbed on the root window (every
// Caps Lock / Num Lock variant), so that their key-downs come to us whichever window has
// the focus. The grabs are synchronous: the server holds the keyboard until the handler
// has decided, then either keeps the key (the chord ran its command) or replays it to the
// focused client as if nothing had grabbed it (XAllowEvents with ReplayKeyboard), so a
// declined key arrives exactly once, in order, with its real time stamp.
//
// While an overlay is open the whole keyboard is ours, the way a launcher or a screen locker
// takes it: one active grab on the root window, so that every key goes to the overlay and
// none to another program. (Grabbing just the overlay keys with any modifiers does not work:
// the server refuses such a grab as a whole as soon as the window manager holds one chord on
// those keys, and every stock configuration holds some, Alt+Tab or Alt+Escape.) When another
// program holds the keyboard at that moment (a menu being closed, the window manager in the
// middle of a chord), the grab is tried again a few times for about half a second; a grab
// that cannot be had is said in one log line, and the overlay works with the mouse. The grab
// ends the moment the overlay closes, tiling goes off, the tap goes or a key handler fails.
// Nothing is grabbed while a shortcut is being recorded.
//
// Modifier changes come from XInput raw key events, which the server sends whatever has the
// focus and whoever else holds a grab; while the keyboard is ours they come from the modifier
// keys' own presses and releases instead. Key symbols translate to the key vocabulary through
// KeyNameTable; Super is command, Alt is option. Synthetic key presses go through XTest.

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "platform/Clock.hpp"
#include "platform/KeyboardService.hpp"
#include "platform/PointerService.hpp"
#include "platform/x11/X11Desktop.hpp"

namespace mosaro::platform::x11 {

class X11KeyboardService final : public KeyboardService {
public:
    // `scheduler` runs the retries of a keyboard grab that another program is in the way of.
    X11KeyboardService(X11Connection& connection, Scheduler& scheduler);
    ~X11KeyboardService() override;

    // One tap at a time; a second one is refused while the first exists.
    std::expected<std::unique_ptr<KeyboardTap>, TapError> createTap(std::function<bool(const KeyEvent&)> handler) override;
    bool postKeyPress(std::uint16_t keyCode, KeyModifiers modifiers) override;
    // The server's modifier state (one round trip). Modifier keys it no longer holds are
    // forgotten here too, so that the next press is a change again.
    std::optional<std::uint64_t> heldModifierFlags() override;

    // The X modifier mask of a chord's modifiers; absent when the keyboard has no key for
    // one of them (no Super key in the modifier map, say).
    std::optional<std::uint16_t> maskOf(KeyModifiers modifiers) const;
    // The event flags of an X modifier state.
    std::uint64_t flagsOf(std::uint16_t state) const;
    // The (keycode, modifier mask) pairs grabbed now.
    const std::set<std::pair<xcb_keycode_t, std::uint16_t>>& grabs() const { return grabbed_; }
    // Whether the whole keyboard is ours now (an overlay is open and the grab was had).
    bool holdsKeyboard() const { return holdsKeyboard_; }

    // How often, and how far apart, a keyboard grab that another program is in the way of is
    // tried again.
    static constexpr int keyboardRetries = 5;
    static constexpr double keyboardRetryDelay = 0.1;

private:
    class Tap;

    void readModifierMap();
    void regrab();
    void ungrabAll();
    bool wantsKeyboard() const;
    void updateKeyboardHold();
    void tryKeyboardGrab();
    void releaseKeyboard();
    void handlerFailed(const char* what);
    void listen(const xcb_generic_event_t& event);
    void handleKeyPress(const xcb_key_press_event_t& event);
    void handleRawKey(xcb_keycode_t keycode, bool pressed);
    std::vector<xcb_keycode_t> keycodesOf(std::uint32_t keysym) const;
    std::optional<std::uint16_t> vocabularyCode(xcb_keycode_t keycode) const;

    X11Connection& connection_;
    Scheduler& scheduler_;
    xcb_key_symbols_t* symbols_ = nullptr;
    Subscription listener_;
    Tap* tap_ = nullptr;

    // Modifier masks of the current modifier map.
    std::uint16_t optionMask_ = XCB_MOD_MASK_1;
    std::uint16_t commandMask_ = XCB_MOD_MASK_4;
    std::uint16_t numLockMask_ = XCB_MOD_MASK_2;
    // The chord flag each modifier keycode stands for (shift, control, option, command).
    std::array<std::uint64_t, 256> modifierFlagOfKey_{};
    // Every key of the modifier map (Caps Lock and Num Lock too): never a key-down of its own.
    std::array<bool, 256> isModifierKey_{};
    std::set<xcb_keycode_t> heldModifierKeys_;
    std::uint64_t heldFlags_ = 0;

    std::set<std::pair<xcb_keycode_t, std::uint16_t>> grabbed_;
    std::set<std::string> reportedConflicts_;
    // The bound chords whose grab the server refused or that no key makes, as of the last
    // regrab that grabbed chords.
    std::vector<UnavailableChord> refused_;

    // The whole-keyboard grab of an open overlay.
    bool holdsKeyboard_ = false;
    bool keyboardGivenUp_ = false;  // for this opening: refused, or a handler failed
    int keyboardAttempts_ = 0;
    Subscription keyboardRetry_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The pointer: its position from the server, and every button press anywhere from XInput
// raw events (the wheel's buttons are not presses).
class X11PointerService final : public PointerService {
public:
    explicit X11PointerService(X11Desktop& desktop);
    ~X11PointerService() override;
    Point location() override;
    Subscription monitorMouseDown(std::function<void(Point, MouseButton)> handler) override;

private:
    void listen(const xcb_generic_event_t& event);

    X11Desktop& desktop_;
    Subscription listener_;
    std::map<std::uint64_t, std::function<void(Point, MouseButton)>> handlers_;
    std::uint64_t next_ = 1;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace mosaro::platform::x11
