// Keys and the pointer on a real X server (openbox in its stock configuration, key bindings
// included): grabs, replays to the focused client, the whole keyboard for an open overlay,
// modifier changes, synthetic keys and clicks.

#include <gtest/gtest.h>
#include <xcb/xtest.h>
#include <xcb/xcb_keysyms.h>

#include <fmt/format.h>

#include <stdexcept>

#include "XSession.hpp"
#include "core/keys/KeyCodeTable.hpp"
#include "engine/EventTapMonitor.hpp"
#include "platform/KeyNameTable.hpp"

using namespace mosaro;
using namespace mosaro::platform;
using namespace mosaro::testing;
using mosaro::platform::x11::X11KeyboardService;

namespace {

std::uint16_t code(const char* name) { return *KeyCodeTable::code(name); }

class InputTest : public X11Fixture {
protected:
    void SetUp() override {
        X11Fixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        symbols = xcb_key_symbols_alloc(probe->xcb());
    }
    void TearDown() override {
        if (symbols) xcb_key_symbols_free(symbols);
        X11Fixture::TearDown();
    }

    xcb_keycode_t keycode(std::uint32_t keysym) {
        auto* codes = xcb_key_symbols_get_keycode(symbols, keysym);
        xcb_keycode_t k = codes ? codes[0] : 0;
        std::free(codes);
        return k;
    }
    // Types keys through XTest as a person would: the modifiers down, the key down and up,
    // the modifiers up.
    void type(std::vector<std::uint32_t> modifiers, std::uint32_t keysym) {
        // The grabs the backend asked for are in place before the first key arrives.
        x11->connection().sync();
        for (auto m : modifiers) fake(XCB_KEY_PRESS, keycode(m));
        fake(XCB_KEY_PRESS, keycode(keysym));
        fake(XCB_KEY_RELEASE, keycode(keysym));
        for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) fake(XCB_KEY_RELEASE, keycode(*it));
        xcb_flush(probe->xcb());
    }
    void fake(std::uint8_t type, xcb_keycode_t key) {
        xcb_test_fake_input(probe->xcb(), type, key, XCB_CURRENT_TIME, probe->root(), 0, 0, 0);
    }
    // A focused client that reports its key presses.
    TestClient& focusedClient() {
        auto& client = launch({"--title", "Typist"});
        EXPECT_TRUE(waitFor([&] { return probe->activeWindow() == client.window(); }));
        return client;
    }
    // The keys the client received, modifier keys left out.
    std::vector<std::string> keyLines(TestClient& client) {
        client.process->readAvailable();
        std::vector<std::string> keys;
        for (const auto& l : client.process->lines()) {
            unsigned keysym = 0;
            if (std::sscanf(l.c_str(), "key %x", &keysym) != 1) continue;
            if ((keysym >= XK_Shift_L && keysym <= XK_Hyper_R) || keysym == XK_ISO_Level3_Shift) continue;
            keys.push_back(l);
        }
        return keys;
    }
    std::string keyLine(std::uint32_t keysym) {
        char text[32];
        std::snprintf(text, sizeof text, "key 0x%x", keysym);
        return text;
    }

    // What a grab of the keyboard by another program gets now (that grab is let go at once).
    std::uint8_t grabStatusForAnotherProgram() {
        x11->connection().sync();
        auto* c = probe->xcb();
        auto* reply = xcb_grab_keyboard_reply(
            c, xcb_grab_keyboard(c, 0, probe->root(), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
        std::uint8_t status = reply ? reply->status : 0xff;
        std::free(reply);
        // Let go before the backend asks again: our connection and its are served in no set
        // order, so a grab of the backend could still find ours.
        xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
        probe->sync();
        return status;
    }
    std::vector<std::string> hotkeyErrors(const ScopedLogCapture& log) {
        std::vector<std::string> lines;
        for (const auto& r : log.records())
            if (r.level == LogLevel::error && r.category == "hotkeys") lines.push_back(r.message);
        return lines;
    }

    xcb_key_symbols_t* symbols = nullptr;
};

}  // namespace

TEST_F(InputTest, ChordsAreGrabbedInEveryLockVariantAndTheKeyboardOnlyWhileAnOverlayIsOpen) {
    auto& keyboard = x11->keyboard();
    auto tap = keyboard.createTap([](const KeyEvent&) { return false; });
    ASSERT_TRUE(tap);
    EXPECT_FALSE(keyboard.createTap([](const KeyEvent&) { return false; })) << "one tap at a time";
    KeyInterest interest;
    interest.chords = {{KeyModifiers::command, code("H")}, {KeyModifiers::option | KeyModifiers::shift, code("RETURN")}};
    (*tap)->setInterest(interest);
    EXPECT_TRUE(keyboard.grabs().empty()) << "nothing is grabbed before the tap is enabled";
    (*tap)->setEnabled(true);
    auto super = *keyboard.maskOf(KeyModifiers::command);
    std::set<std::uint16_t> masks;
    for (const auto& [key, mask] : keyboard.grabs())
        if (key == keycode(XK_h)) masks.insert(mask);
    // Plain, with Caps Lock, with Num Lock, with both.
    EXPECT_EQ(masks.size(), 4u);
    EXPECT_TRUE(masks.contains(super));
    EXPECT_TRUE(masks.contains(super | XCB_MOD_MASK_LOCK));
    EXPECT_EQ(keyboard.grabs().size(), 8u);

    EXPECT_FALSE(keyboard.holdsKeyboard());

    interest.overlayKeys = true;
    (*tap)->setInterest(interest);
    EXPECT_TRUE(keyboard.holdsKeyboard());
    EXPECT_EQ(keyboard.grabs().size(), 8u) << "the chords stay grabbed beside the keyboard";
    EXPECT_EQ(grabStatusForAnotherProgram(), XCB_GRAB_STATUS_ALREADY_GRABBED);
    interest.capturing = true;
    (*tap)->setInterest(interest);
    EXPECT_TRUE(keyboard.grabs().empty()) << "a shortcut being recorded gets every key";
    EXPECT_FALSE(keyboard.holdsKeyboard());
    interest.capturing = false;
    (*tap)->setInterest(interest);
    EXPECT_TRUE(keyboard.holdsKeyboard());
    interest.overlayKeys = false;
    (*tap)->setInterest(interest);
    EXPECT_FALSE(keyboard.holdsKeyboard());
    EXPECT_EQ(grabStatusForAnotherProgram(), XCB_GRAB_STATUS_SUCCESS) << "given back when the overlay closed";
    interest.overlayKeys = true;
    (*tap)->setInterest(interest);
    (*tap)->setEnabled(false);
    EXPECT_TRUE(keyboard.grabs().empty());
    EXPECT_FALSE(keyboard.holdsKeyboard()) << "tiling off gives the keyboard back";
    (*tap)->setEnabled(true);
    EXPECT_TRUE(keyboard.holdsKeyboard());
    tap->reset();
    EXPECT_EQ(grabStatusForAnotherProgram(), XCB_GRAB_STATUS_SUCCESS) << "the tap's end gives the keyboard back";
}

// Stock openbox binds Alt+Shift and Ctrl+Alt with the arrows: the server refuses those grabs,
// and the tap hears which chords are unavailable (and when that changes), not only the log.
TEST_F(InputTest, ChordsTheWindowManagerHoldsAreReportedAsRefused) {
    auto& keyboard = x11->keyboard();
    int told = 0;
    auto tap = keyboard.createTap([&told](const KeyEvent& e) {
        if (e.type == KeyEventType::refusalsChanged) ++told;
        return false;
    });
    ASSERT_TRUE(tap);
    const KeyModifiers altShift = KeyModifiers::option | KeyModifiers::shift;
    KeyInterest interest;
    interest.chords = {{altShift, keycodes::leftArrow}, {KeyModifiers::option, code("H")},
                       {KeyModifiers::control | KeyModifiers::option, keycodes::upArrow}};
    (*tap)->setInterest(interest);
    (*tap)->setEnabled(true);
    const std::vector<UnavailableChord> refused{
        {altShift, keycodes::leftArrow, UnavailableChord::Reason::heldByAnotherProgram},
        {KeyModifiers::control | KeyModifiers::option, keycodes::upArrow, UnavailableChord::Reason::heldByAnotherProgram}};
    EXPECT_EQ((*tap)->refusedChords(), refused);
    EXPECT_EQ(told, 1);
    (*tap)->setInterest(interest);  // the same interest: nothing new to tell
    EXPECT_EQ(told, 1);

    interest.chords = {{KeyModifiers::option, code("H")}};
    (*tap)->setInterest(interest);
    EXPECT_TRUE((*tap)->refusedChords().empty());
    EXPECT_EQ(told, 2);
}

TEST_F(InputTest, ATakenChordIsSwallowedADeclinedOneAndAnUnboundOneReachTheFocusedClient) {
    auto& client = focusedClient();
    std::vector<KeyEvent> seen;
    bool take = true;
    auto tap = x11->keyboard().createTap([&](const KeyEvent& e) {
        if (e.type == KeyEventType::keyDown) seen.push_back(e);
        return e.type == KeyEventType::keyDown && take;
    });
    ASSERT_TRUE(tap);
    KeyInterest interest;
    interest.chords = {{KeyModifiers::command, code("H")}};
    (*tap)->setInterest(interest);
    (*tap)->setEnabled(true);

    // Taken: the handler sees Super+H with the command flag, the client sees nothing of H.
    type({XK_Super_L}, XK_h);
    ASSERT_TRUE(waitFor([&] { return seen.size() == 1; }));
    EXPECT_EQ(seen[0].keyCode, code("H"));
    EXPECT_TRUE(seen[0].flags & eventflags::command);
    // An unbound key typed afterwards arrives; by then the H would have arrived too.
    type({}, XK_j);
    ASSERT_TRUE(waitFor([&] { return !keyLines(client).empty(); }));
    EXPECT_EQ(keyLines(client).size(), 1u);
    EXPECT_EQ(keyLines(client)[0].rfind(keyLine(XK_j), 0), 0u);
    EXPECT_EQ(seen.size(), 1u) << "an unbound key never reaches the handler";

    // Declined: replayed to the client exactly once, with Super still in its state.
    take = false;
    type({XK_Super_L}, XK_h);
    ASSERT_TRUE(waitFor([&] { return keyLines(client).size() == 2; }));
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(keyLines(client)[1].rfind(keyLine(XK_h), 0), 0u);
    type({}, XK_k);
    ASSERT_TRUE(waitFor([&] { return keyLines(client).size() == 3; }));
    EXPECT_EQ(keyLines(client)[2].rfind(keyLine(XK_k), 0), 0u);

    // Caps Lock on does not keep the chord from matching.
    take = true;
    type({}, XK_Caps_Lock);  // toggles the lock on
    type({XK_Super_L}, XK_h);
    ASSERT_TRUE(waitFor([&] { return seen.size() == 3; }));
    EXPECT_TRUE(seen[2].flags & eventflags::capsLock);
    EXPECT_EQ(EventTapMonitor::modifiers(seen[2].flags), KeyModifiers::command);
}

// Typed in one go, both chords carry the same millisecond: the release of the first (taken)
// chord's key comes to the backend after the second one's key-down has frozen the keyboard.
TEST_F(InputTest, AChordDeclinedRightAfterATakenOneStillReachesTheFocusedClient) {
    auto& client = focusedClient();
    int keyDowns = 0;
    auto tap = x11->keyboard().createTap([&](const KeyEvent& e) { return e.type == KeyEventType::keyDown && ++keyDowns == 1; });
    ASSERT_TRUE(tap);
    KeyInterest interest;
    interest.chords = {{KeyModifiers::command, code("H")}};
    (*tap)->setInterest(interest);
    (*tap)->setEnabled(true);
    x11->connection().sync();
    for (int chord = 0; chord < 2; ++chord) {
        fake(XCB_KEY_PRESS, keycode(XK_Super_L));
        fake(XCB_KEY_PRESS, keycode(XK_h));
        fake(XCB_KEY_RELEASE, keycode(XK_h));
        fake(XCB_KEY_RELEASE, keycode(XK_Super_L));
    }
    xcb_flush(probe->xcb());
    ASSERT_TRUE(waitFor([&] { return !keyLines(client).empty(); })) << "the declined chord was lost";
    EXPECT_EQ(keyDowns, 2);
    EXPECT_EQ(keyLines(client).size(), 1u);
    EXPECT_EQ(keyLines(client)[0].rfind(keyLine(XK_h), 0), 0u);
}

TEST_F(InputTest, ModifierChangesArriveFromRawEventsWhateverHasTheFocus) {
    launch({"--title", "Focused"});
    std::vector<KeyEvent> changes;
    auto tap = x11->keyboard().createTap([&](const KeyEvent& e) {
        if (e.type == KeyEventType::flagsChanged) changes.push_back(e);
        return false;
    });
    ASSERT_TRUE(tap);
    (*tap)->setEnabled(true);
    x11->connection().sync();  // the raw-event selection is in place
    fake(XCB_KEY_PRESS, keycode(XK_Alt_L));
    fake(XCB_KEY_PRESS, keycode(XK_Super_L));
    fake(XCB_KEY_RELEASE, keycode(XK_Alt_L));
    fake(XCB_KEY_RELEASE, keycode(XK_Super_L));
    xcb_flush(probe->xcb());
    ASSERT_TRUE(waitFor([&] { return changes.size() == 4; }));
    EXPECT_EQ(changes[0].flags, eventflags::option);
    EXPECT_EQ(changes[0].keyCode, 58);
    EXPECT_EQ(changes[1].flags, eventflags::option | eventflags::command);
    EXPECT_EQ(changes[2].flags, eventflags::command);
    EXPECT_EQ(changes[3].flags, 0u);
    // An ordinary key is no modifier change: looked at once the server has taken the key (a
    // round trip of the probe) and the backend has read what it made of it (one of its own).
    type({}, XK_a);
    probe->sync();
    x11->connection().sync();
    loop.runOnce(Duration(0));
    EXPECT_EQ(changes.size(), 4u);
}

// Tiling turned off while Super is down: its release is never heard. Turned on again, Super
// does not count as held still (a Shift press would otherwise read as Super+Shift).
TEST_F(InputTest, TurningTheTapOffForgetsTheModifiersHeld) {
    launch({"--title", "Focused"});
    std::vector<std::uint64_t> changes;
    auto tap = x11->keyboard().createTap([&](const KeyEvent& e) {
        if (e.type == KeyEventType::flagsChanged) changes.push_back(e.flags);
        return false;
    });
    ASSERT_TRUE(tap);
    (*tap)->setEnabled(true);
    x11->connection().sync();
    fake(XCB_KEY_PRESS, keycode(XK_Super_L));
    xcb_flush(probe->xcb());
    ASSERT_TRUE(waitFor([&] { return changes == std::vector<std::uint64_t>{eventflags::command}; }));
    (*tap)->setEnabled(false);
    fake(XCB_KEY_RELEASE, keycode(XK_Super_L));
    probe->sync();
    // Whatever the server still sent of the release is read and handed on while the tap is
    // off, as it is when the user lets go then: the tap never hears of it.
    x11->connection().sync();
    x11->connection().dispatch();
    (*tap)->setEnabled(true);
    x11->connection().sync();
    fake(XCB_KEY_PRESS, keycode(XK_Shift_L));
    fake(XCB_KEY_RELEASE, keycode(XK_Shift_L));
    xcb_flush(probe->xcb());
    ASSERT_TRUE(waitFor([&] { return changes.size() == 3; }));
    EXPECT_EQ(changes[1], eventflags::shift);
    EXPECT_EQ(changes[2], 0u);
}

// A chord the configuration no longer binds is let go on the server, in every lock variant:
// another program may take it, and its key reaches the focused window without a detour.
TEST_F(InputTest, AChordNoLongerBoundIsLetGoOnTheServer) {
    auto tap = x11->keyboard().createTap([](const KeyEvent&) { return true; });
    ASSERT_TRUE(tap);
    KeyInterest interest;
    interest.chords = {{KeyModifiers::command, code("H")}, {KeyModifiers::command, code("J")}};
    (*tap)->setInterest(interest);
    (*tap)->setEnabled(true);
    interest.chords = {{KeyModifiers::command, code("J")}};
    (*tap)->setInterest(interest);
    x11->connection().sync();
    const auto super = *x11->keyboard().maskOf(KeyModifiers::command);
    // Whether another program can grab the key with these modifiers (let go again at once).
    auto freeForOthers = [&](std::uint32_t keysym, std::uint16_t mask) {
        auto* c = probe->xcb();
        auto* error = xcb_request_check(c, xcb_grab_key_checked(c, 0, probe->root(), mask, keycode(keysym), XCB_GRAB_MODE_ASYNC,
                                                                XCB_GRAB_MODE_ASYNC));
        const bool free = error == nullptr;
        std::free(error);
        if (free) xcb_ungrab_key(c, keycode(keysym), probe->root(), mask);
        probe->sync();
        return free;
    };
    for (std::uint16_t lock : {std::uint16_t(0), std::uint16_t(XCB_MOD_MASK_LOCK)}) {
        SCOPED_TRACE(lock);
        EXPECT_TRUE(freeForOthers(XK_h, static_cast<std::uint16_t>(super | lock)));
        EXPECT_FALSE(freeForOthers(XK_j, static_cast<std::uint16_t>(super | lock))) << "the chord still bound stays grabbed";
    }
}

// Openbox's stock bindings include Alt+Tab, Alt+Escape and Ctrl+Alt+arrows: while the
// overlay is open they come to it too, as do letters and keys it does not use; none reaches
// the focused client or the window manager.
TEST_F(InputTest, AnOpenOverlayGetsEveryKeyAndNoneReachesAnotherProgram) {
    auto& client = focusedClient();
    std::vector<KeyEvent> seen;
    std::vector<std::uint64_t> modifierChanges;
    auto tap = x11->keyboard().createTap([&](const KeyEvent& e) {
        if (e.type == KeyEventType::keyDown) seen.push_back(e);
        if (e.type == KeyEventType::flagsChanged) modifierChanges.push_back(e.flags);
        return false;  // declined: through the keyboard grab it is swallowed all the same
    });
    ASSERT_TRUE(tap);
    KeyInterest interest;
    interest.overlayKeys = true;
    (*tap)->setInterest(interest);
    (*tap)->setEnabled(true);
    ASSERT_TRUE(x11->keyboard().holdsKeyboard());
    x11->connection().sync();
    const struct {
        std::vector<std::uint32_t> modifiers;
        std::uint32_t keysym;
        const char* name;
        std::uint64_t flags;
    } keys[] = {
        {{}, XK_x, "X", 0},
        {{XK_Shift_L}, XK_Tab, "TAB", eventflags::shift},
        {{}, XK_Left, "LEFT", 0},
        {{XK_Alt_L}, XK_Tab, "TAB", eventflags::option},
        {{XK_Alt_L}, XK_Escape, "ESCAPE", eventflags::option},
        {{XK_Control_L, XK_Alt_L}, XK_Right, "RIGHT", eventflags::control | eventflags::option},
        {{}, XK_Escape, "ESCAPE", 0},
    };
    for (const auto& k : keys) type(k.modifiers, k.keysym);
    ASSERT_TRUE(waitFor([&] { return seen.size() >= std::size(keys); }));
    ASSERT_EQ(seen.size(), std::size(keys)) << "the modifier keys themselves are no key-downs";
    for (std::size_t i = 0; i < std::size(keys); ++i) {
        EXPECT_EQ(seen[i].keyCode, code(keys[i].name)) << i;
        EXPECT_EQ(seen[i].flags, keys[i].flags) << i;
    }
    // Modifier changes still arrive while the keyboard is ours, the held ones let go at the end.
    EXPECT_NE(std::find(modifierChanges.begin(), modifierChanges.end(), eventflags::control | eventflags::option), modifierChanges.end());
    ASSERT_FALSE(modifierChanges.empty());
    EXPECT_EQ(modifierChanges.back(), 0u);
    EXPECT_EQ(probe->activeWindow(), client.window()) << "openbox did not cycle or move the focus";

    // Closed again: the next key is the client's, and it is the first the client gets.
    interest.overlayKeys = false;
    (*tap)->setInterest(interest);
    x11->connection().sync();
    type({}, XK_Escape);
    ASSERT_TRUE(waitFor([&] { return !keyLines(client).empty(); }));
    ASSERT_EQ(keyLines(client).size(), 1u);
    EXPECT_EQ(keyLines(client)[0].rfind(keyLine(XK_Escape), 0), 0u);
    EXPECT_EQ(seen.size(), std::size(keys));
}

// The usual way in: a bound chord whose command opens the overlay. Its key came through the
// chord's synchronous grab; the keyboard taken meanwhile must survive the key's release.
TEST_F(InputTest, AChordThatOpensAnOverlayHandsItTheFollowingKeys) {
    auto& client = focusedClient();
    std::vector<KeyEvent> seen;
    KeyInterest interest;
    interest.chords = {{KeyModifiers::command, code("O")}};
    std::unique_ptr<KeyboardTap> tap;
    auto created = x11->keyboard().createTap([&](const KeyEvent& e) {
        if (e.type != KeyEventType::keyDown) return false;
        seen.push_back(e);
        if (e.keyCode == code("O") && !interest.overlayKeys) {
            interest.overlayKeys = true;
            tap->setInterest(interest);
            return true;
        }
        if (e.keyCode == code("ESCAPE")) {
            interest.overlayKeys = false;
            tap->setInterest(interest);
            return true;
        }
        return false;
    });
    ASSERT_TRUE(created);
    tap = std::move(*created);
    tap->setInterest(interest);
    tap->setEnabled(true);
    type({XK_Super_L}, XK_o);
    ASSERT_TRUE(waitFor([&] { return x11->keyboard().holdsKeyboard(); }));
    type({}, XK_a);
    type({}, XK_Down);
    type({}, XK_Escape);
    ASSERT_TRUE(waitFor([&] { return seen.size() == 4; }));
    EXPECT_FALSE(x11->keyboard().holdsKeyboard());
    x11->connection().sync();
    type({}, XK_b);
    ASSERT_TRUE(waitFor([&] { return !keyLines(client).empty(); }));
    EXPECT_EQ(keyLines(client).size(), 1u);
    EXPECT_EQ(keyLines(client)[0].rfind(keyLine(XK_b), 0), 0u) << "nothing typed into the overlay reached the client";
}

TEST_F(InputTest, AKeyboardHeldByAnotherProgramIsTriedAgainBrieflyThenGivenUpInOneLine) {
    ScopedLogCapture log;
    auto* c = probe->xcb();
    auto grabByOther = [&] {
        auto* r = xcb_grab_keyboard_reply(c, xcb_grab_keyboard(c, 0, probe->root(), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC,
                                                               XCB_GRAB_MODE_ASYNC), nullptr);
        const bool ok = r && r->status == XCB_GRAB_STATUS_SUCCESS;
        std::free(r);
        return ok;
    };
    ASSERT_TRUE(grabByOther());
    auto tap = x11->keyboard().createTap([](const KeyEvent&) { return false; });
    ASSERT_TRUE(tap);
    KeyInterest interest;
    interest.overlayKeys = true;
    (*tap)->setInterest(interest);
    (*tap)->setEnabled(true);
    EXPECT_FALSE(x11->keyboard().holdsKeyboard());

    // Let go while we are still trying: the grab is had.
    xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
    xcb_flush(c);
    EXPECT_TRUE(waitFor([&] { return x11->keyboard().holdsKeyboard(); }));
    EXPECT_TRUE(hotkeyErrors(log).empty());

    // Held for good: a few more tries, then one line that says why, and no more tries.
    interest.overlayKeys = false;
    (*tap)->setInterest(interest);
    x11->connection().sync();
    ASSERT_TRUE(grabByOther());
    interest.overlayKeys = true;
    (*tap)->setInterest(interest);
    ASSERT_TRUE(waitFor([&] { return !hotkeyErrors(log).empty(); }));
    EXPECT_EQ(hotkeyErrors(log),
              std::vector<std::string>{fmt::format("Could not take the keyboard for the open overlay after {} tries: another program "
                                                   "holds it; its keys go to the focused window, the mouse still works",
                                                   X11KeyboardService::keyboardRetries + 1)});
    xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
    probe->sync();  // let go of for sure
    bool late = waitFor([&] { return x11->keyboard().holdsKeyboard(); }, 4 * X11KeyboardService::keyboardRetryDelay);
    EXPECT_FALSE(late) << "given up is given up until the overlay opens again";
    EXPECT_EQ(hotkeyErrors(log).size(), 1u);
    interest.overlayKeys = false;
    (*tap)->setInterest(interest);
    interest.overlayKeys = true;
    (*tap)->setInterest(interest);
    EXPECT_TRUE(x11->keyboard().holdsKeyboard()) << "the next opening tries afresh";
}

TEST_F(InputTest, AKeyHandlerThatFailsGivesTheKeyboardBack) {
    ScopedLogCapture log;
    auto tap = x11->keyboard().createTap([](const KeyEvent& e) -> bool {
        if (e.type == KeyEventType::keyDown) throw std::runtime_error("overlay broke");
        return false;
    });
    ASSERT_TRUE(tap);
    KeyInterest interest;
    interest.overlayKeys = true;
    (*tap)->setInterest(interest);
    (*tap)->setEnabled(true);
    ASSERT_TRUE(x11->keyboard().holdsKeyboard());
    x11->connection().sync();
    type({}, XK_Down);
    ASSERT_TRUE(waitFor([&] { return !x11->keyboard().holdsKeyboard(); }));
    EXPECT_EQ(hotkeyErrors(log), std::vector<std::string>{"A key handler failed (overlay broke); the keyboard is given back"});
    EXPECT_EQ(grabStatusForAnotherProgram(), XCB_GRAB_STATUS_SUCCESS);
}

TEST_F(InputTest, SyntheticKeyPressesReachTheFocusedClientWithTheirModifiers) {
    auto& client = focusedClient();
    ASSERT_TRUE(x11->keyboard().postKeyPress(code("SPACE"), KeyModifiers::control));
    ASSERT_TRUE(x11->keyboard().postKeyPress(code("Q"), KeyModifiers::none));
    ASSERT_TRUE(waitFor([&] { return keyLines(client).size() == 2; }));
    unsigned keysym = 0, state = 0;
    std::sscanf(keyLines(client)[0].c_str(), "key %x %x", &keysym, &state);
    EXPECT_EQ(keysym, unsigned(XK_space));
    EXPECT_TRUE(state & XCB_MOD_MASK_CONTROL);
    std::sscanf(keyLines(client)[1].c_str(), "key %x %x", &keysym, &state);
    EXPECT_EQ(keysym, unsigned(XK_q));
    EXPECT_EQ(state & XCB_MOD_MASK_CONTROL, 0u);
    EXPECT_FALSE(x11->keyboard().postKeyPress(0xfff0, KeyModifiers::none)) << "a code without a key";
}

TEST_F(InputTest, ClicksAnywhereAreReportedWithThePointerPosition) {
    launch({"--title", "Clicked", "--geometry", "400x300+100+100"});
    std::vector<std::pair<Point, MouseButton>> clicks;
    auto monitor = x11->pointer().monitorMouseDown([&](Point p, MouseButton b) { clicks.emplace_back(p, b); });
    x11->connection().sync();
    xcb_test_fake_input(probe->xcb(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, probe->root(), 250, 260, 0);
    xcb_test_fake_input(probe->xcb(), XCB_BUTTON_PRESS, 3, XCB_CURRENT_TIME, probe->root(), 0, 0, 0);
    xcb_test_fake_input(probe->xcb(), XCB_BUTTON_RELEASE, 3, XCB_CURRENT_TIME, probe->root(), 0, 0, 0);
    xcb_test_fake_input(probe->xcb(), XCB_BUTTON_PRESS, 4, XCB_CURRENT_TIME, probe->root(), 0, 0, 0);  // a wheel step
    xcb_test_fake_input(probe->xcb(), XCB_BUTTON_RELEASE, 4, XCB_CURRENT_TIME, probe->root(), 0, 0, 0);
    xcb_test_fake_input(probe->xcb(), XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, probe->root(), 0, 0, 0);
    xcb_test_fake_input(probe->xcb(), XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, probe->root(), 0, 0, 0);
    xcb_flush(probe->xcb());
    ASSERT_TRUE(waitFor([&] { return clicks.size() >= 2; }));
    x11->connection().sync();
    loop.runOnce(Duration(0));
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0].first, (Point{250, 260}));
    EXPECT_EQ(clicks[0].second, MouseButton::right);
    EXPECT_EQ(clicks[1].second, MouseButton::left);
    EXPECT_EQ(x11->pointer().location(), (Point{250, 260}));
}
