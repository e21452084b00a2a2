// Keys and the pointer on a real X server: grabs, replays to the focused client, modifier
// changes, synthetic keys and clicks.

#include <gtest/gtest.h>
#include <xcb/xtest.h>
#include <xcb/xcb_keysyms.h>

#include "XSession.hpp"
#include "core/keys/KeyCodeTable.hpp"
#include "engine/EventTapMonitor.hpp"
#include "platform/KeyNameTable.hpp"

using namespace mosaro;
using namespace mosaro::platform;
using namespace mosaro::testing;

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

    xcb_key_symbols_t* symbols = nullptr;
};

}  // namespace

TEST_F(InputTest, ChordsAreGrabbedInEveryLockVariantAndOverlayKeysOnlyWhileAsked) {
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

    interest.overlayKeys = true;
    (*tap)->setInterest(interest);
    EXPECT_TRUE(keyboard.grabs().contains({keycode(XK_Escape), XCB_MOD_MASK_ANY}));
    interest.capturing = true;
    (*tap)->setInterest(interest);
    EXPECT_TRUE(keyboard.grabs().empty()) << "a shortcut being recorded gets every key";
    interest.capturing = false;
    interest.overlayKeys = false;
    (*tap)->setInterest(interest);
    EXPECT_FALSE(keyboard.grabs().contains({keycode(XK_Escape), XCB_MOD_MASK_ANY}));
    (*tap)->setEnabled(false);
    EXPECT_TRUE(keyboard.grabs().empty());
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
    // An ordinary key is no modifier change.
    type({}, XK_a);
    x11->connection().sync();
    loop.runOnce(Duration(0));
    EXPECT_EQ(changes.size(), 4u);
}

TEST_F(InputTest, OverlayKeysComeWithAnyModifiersWhileAnOverlayIsOpen) {
    auto& client = focusedClient();
    std::vector<KeyEvent> seen;
    auto tap = x11->keyboard().createTap([&](const KeyEvent& e) {
        if (e.type == KeyEventType::keyDown) seen.push_back(e);
        return e.type == KeyEventType::keyDown;
    });
    ASSERT_TRUE(tap);
    KeyInterest interest;
    interest.overlayKeys = true;
    (*tap)->setInterest(interest);
    (*tap)->setEnabled(true);
    type({XK_Shift_L}, XK_Tab);
    type({}, XK_Escape);
    ASSERT_TRUE(waitFor([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen[0].keyCode, code("TAB"));
    EXPECT_TRUE(seen[0].flags & eventflags::shift);
    EXPECT_EQ(seen[1].keyCode, code("ESCAPE"));
    // Closed again: Escape belongs to the client (once the server has the ungrab: our
    // requests and the typing travel on different connections).
    interest.overlayKeys = false;
    (*tap)->setInterest(interest);
    x11->connection().sync();
    type({}, XK_Escape);
    ASSERT_TRUE(waitFor([&] { return !keyLines(client).empty(); }));
    EXPECT_EQ(keyLines(client)[0].rfind(keyLine(XK_Escape), 0), 0u);
    EXPECT_EQ(seen.size(), 2u);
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
