/*
 * Drives the engine's keyboard path through the simulated desktop's event tap. A fixture starts
 * the engine, sets a binding table with option as SUPER and clears the log. Each test then presses
 * keys or changes modifier flags on the desktop and checks whether the event was swallowed, which
 * commands history records, what the tap asks to grab and what the "hotkeys" log holds. Cases
 * cover modifier filtering, tiling off, shortcut recording, a tap the system disables or refuses,
 * a quitting chord run inside the tap's callback, and chords another program holds.
 */
#include <gtest/gtest.h>

#include "EngineFixture.hpp"
#include "core/keys/KeyCodeTable.hpp"

using namespace mosaro;
using namespace mosaro::platform;
using namespace mosaro::platform::sim;
using mosaro::testing::EngineFixture;

namespace {

// Codes the tests press; they match what the binding table resolves the names "J", "K" and "Q" to.
const KeyCode keyJ = *KeyCodeTable::code("J");
const KeyCode keyK = *KeyCodeTable::code("K");
const KeyCode keyQ = *KeyCodeTable::code("Q");

// Every binding built here comes from the user config, and its last field is left empty.
KeybindingSpec spec(const char* modifiers, const char* key, Command command) {
    return KeybindingSpec{modifiers, key, std::move(command), KeybindingSpec::Origin::userConfig, std::nullopt};
}

}  // namespace

class KeyRouting : public EngineFixture {
protected:
    // Started and activated (the tap is installed), SUPER = option, Alt+J bound to togglesplit.
    WindowManager& started(std::vector<KeybindingSpec> specs = {spec("SUPER", "J", Command::toggleSplit())}) {
        // The table is set after start() with option as SUPER. The log is then cleared, so linesOf
        // and count see only what the test causes: the disabled-tap test expects exactly one
        // "hotkeys" line.
        auto& e = makeEngine();
        e.start();
        e.bindings.set(KeybindingTable(specs, KeyModifiers::option));
        log.clear();
        return e;
    }
    // Counts every recorded command, whatever its source; tests compare it before and after a
    // press.
    std::size_t commandsRun() const { return engine->history->records().size(); }
};

TEST_F(KeyRouting, KeyDownsReachTheBindingOnlyWhenTheyShould) {
    using namespace eventflags;
    // One key-down: whether tiling is on, whether a shortcut is being recorded, the flags sent,
    // the key, and whether the tap should swallow it.
    struct Case {
        const char* name;
        bool tiling;
        bool capturing;
        std::uint64_t flags;
        KeyCode key;
        bool swallowed;
    };
    // Caps Lock, fn, keypad and the 0x100 bit do not stop option+J from matching. Shift does:
    // option|shift+J is a different chord, unbound here, so it passes through.
    const Case cases[] = {
        {"bound chord", true, false, option, keyJ, true},
        {"Caps Lock held", true, false, option | capsLock, keyJ, true},
        {"fn and keypad bits", true, false, option | function | numericPad | 0x100, keyJ, true},
        {"unbound key", true, false, option, keyK, false},
        {"an extra modifier makes another chord", true, false, option | shift, keyJ, false},
        {"no modifier", true, false, 0, keyJ, false},
        {"tiling off", false, false, option, keyJ, false},
        {"shortcut being recorded", true, true, option, keyJ, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // started() runs again for each case, and then tiling and capture are set for that case
        // alone.
        auto& e = started();
        e.isEnabled.set(c.tiling);
        e.setCapturingShortcut(c.capturing);
        const auto before = commandsRun();
        // pressKey reports whether the tap swallowed the event: a swallowed key runs exactly one
        // command, logged under the keyboard source, and a passed-through key runs none.
        EXPECT_EQ(desktop.pressKey(c.key, c.flags), c.swallowed);
        EXPECT_EQ(commandsRun() - before, c.swallowed ? 1u : 0u);
        if (c.swallowed) {
            EXPECT_EQ(*e.lastCommand, std::optional<std::string>("togglesplit"));
            EXPECT_EQ(e.history->records().back().source, OperationSource::keyboard);
        }
    }
}

// Two key-downs with no key-up, as auto-repeat sends them: both are swallowed and togglesplit runs
// twice, so the override ends at the axis two toggles give.
TEST_F(KeyRouting, AutoRepeatRunsTheCommandEachTime) {
    auto& e = started();
    EXPECT_TRUE(desktop.pressKey(keyJ, eventflags::option));
    EXPECT_TRUE(desktop.pressKey(keyJ, eventflags::option));
    EXPECT_EQ(e.forcedSplitOverride(), std::optional<Axis>(Axis::vertical));
}

TEST_F(KeyRouting, ModifierKeyHeldFollowsTheConfiguredSet) {
    using namespace eventflags;
    auto& e = started();
    int notifications = 0;
    // Observers fire only on a change: option sets true (1), adding shift and Caps Lock keeps true
    // (no call), shift alone sets false (2).
    auto sub = e.isModifierHeld.observe([&](bool) { ++notifications; });
    desktop.changeFlags(option);
    EXPECT_TRUE(*e.isModifierHeld);
    desktop.changeFlags(option | shift | capsLock);
    EXPECT_TRUE(*e.isModifierHeld);
    desktop.changeFlags(shift);
    EXPECT_FALSE(*e.isModifierHeld);
    EXPECT_EQ(notifications, 2);

    // With modKey set to control+option, option alone no longer counts as held; both must be down.
    auto config = *e.config;
    config.input.modKey = KeyModifiers::control | KeyModifiers::option;
    e.config.set(config);
    desktop.changeFlags(option);
    EXPECT_FALSE(*e.isModifierHeld);
    desktop.changeFlags(option | control);
    EXPECT_TRUE(*e.isModifierHeld);

    // With tiling off the flag keeps its last value.
    e.isEnabled.set(false);
    desktop.changeFlags(0);
    EXPECT_TRUE(*e.isModifierHeld);
}

TEST_F(KeyRouting, ATapTheSystemDisabledIsEnabledAgainAtOnce) {
    // Both kinds of system disable give the same single error line, and the tap is enabled again
    // at once and still routes the bound chord.
    for (bool byTimeout : {true, false}) {
        auto& e = started();
        desktop.disableTap(byTimeout);
        EXPECT_EQ(linesOf("hotkeys"), (std::vector<std::string>{"Event tap was disabled by the system and has been re-enabled."}));
        EXPECT_EQ(log.records().back().level, LogLevel::error);
        EXPECT_TRUE(desktop.tapEnabled());
        EXPECT_TRUE(desktop.pressKey(keyJ, eventflags::option));
        EXPECT_EQ(*e.lastCommand, std::optional<std::string>("togglesplit"));
    }
}

TEST_F(KeyRouting, TheTapGrabsTheBoundChordsUnlessTilingIsOffOrAShortcutIsRecorded) {
    // The grab list follows the bindings: option+J and option+shift+K.
    auto& e = started({spec("SUPER", "J", Command::toggleSplit()), spec("SUPER SHIFT", "K", Command::reload())});
    const std::vector<KeyInterest::Chord> chords = {{KeyModifiers::option, keyJ},
                                                    {KeyModifiers::option | KeyModifiers::shift, keyK}};
    EXPECT_EQ(desktop.keyInterest(), (KeyInterest{chords, false, false}));
    e.setCapturingShortcut(true);
    // While recording, no chord is grabbed and the interest's last flag is set. Tiling off or an
    // empty table leaves a default interest, with nothing grabbed.
    EXPECT_EQ(desktop.keyInterest(), (KeyInterest{{}, false, true}));
    e.setCapturingShortcut(false);
    EXPECT_EQ(desktop.keyInterest(), (KeyInterest{chords, false, false}));
    e.isEnabled.set(false);
    EXPECT_EQ(desktop.keyInterest(), (KeyInterest{}));
    e.isEnabled.set(true);
    e.bindings.set(KeybindingTable());
    EXPECT_EQ(desktop.keyInterest(), (KeyInterest{}));
}

TEST_F(KeyRouting, ARefusedTapIsLoggedOnce) {
    // When creation fails, the reason goes to the log once and no tap exists afterwards.
    desktop.setTapCreationFails(true);
    makeEngine().start();
    EXPECT_EQ(linesOf("hotkeys"), (std::vector<std::string>{"Could not install the event tap: The system refused to create the keyboard event tap."}));
    EXPECT_FALSE(desktop.hasTap());
}

TEST_F(KeyRouting, ShortcutCaptureLogsEveryCallAndNotifiesOnChange) {
    auto& e = makeEngine();
    int notifications = 0;
    auto sub = e.isCapturingShortcut.observe([&](bool) { ++notifications; });
    // Three calls give three log lines but only two notifications: the repeated true changes
    // nothing.
    e.setCapturingShortcut(true);
    e.setCapturingShortcut(true);
    e.setCapturingShortcut(false);
    EXPECT_EQ(notifications, 2);
    EXPECT_EQ(linesOf("hotkeys"), (std::vector<std::string>{"shortcut capture started", "shortcut capture started",
                                                             "shortcut capture stopped"}));
}

// The chord's command stops the engine from inside the tap's own callback; the tap goes
// quiet at once and a later start installs a working one.
TEST_F(KeyRouting, AChordThatQuitsStopsTheEngineFromInsideTheTap) {
    auto& e = started({spec("SUPER", "Q", Command::exit()), spec("SUPER", "J", Command::toggleSplit())});
    // The exit command runs inside the tap's own callback. The engine stops and one termination is
    // requested; the next press is not swallowed and asks for no second one. A fresh start with a
    // new table routes keys again.
    EXPECT_TRUE(desktop.pressKey(keyQ, eventflags::option));
    EXPECT_FALSE(e.hasStarted());
    EXPECT_EQ(desktop.terminationRequests(), 1);
    EXPECT_FALSE(desktop.pressKey(keyQ, eventflags::option));
    EXPECT_EQ(desktop.terminationRequests(), 1);
    e.start();
    e.bindings.set(KeybindingTable({spec("SUPER", "J", Command::toggleSplit())}, KeyModifiers::option));
    EXPECT_TRUE(desktop.pressKey(keyJ, eventflags::option));
}

// A chord the window manager holds never reaches Mosaro; the engine lists it as unavailable
// while it is bound and held, and the list follows the bindings and the other program.
TEST_F(KeyRouting, AChordHeldByAnotherProgramIsListedAsUnavailable) {
    const KeyModifiers altShift = KeyModifiers::option | KeyModifiers::shift;
    const KeyCode left = keycodes::leftArrow;
    // Control+Q is held elsewhere but no binding wants it, so it is not listed. Only
    // option+shift+left, bound here, is.
    desktop.holdChordElsewhere(altShift, left);
    desktop.holdChordElsewhere(KeyModifiers::control, keyQ);  // held, but Mosaro does not want it
    auto& e = started({spec("SUPER", "J", Command::toggleSplit()), spec("SUPER SHIFT", "left", Command::moveFocus(Direction::left))});
    const std::vector<UnavailableChord> held{{altShift, left, UnavailableChord::Reason::heldByAnotherProgram}};
    EXPECT_EQ(*e.unavailableChords, held);
    // The held chord never reaches the engine: the press passes through and no command runs.
    EXPECT_FALSE(desktop.pressKey(left, eventflags::option | eventflags::shift));
    EXPECT_EQ(commandsRun(), 0u);
    EXPECT_TRUE(desktop.pressKey(keyJ, eventflags::option));

    // Recording a shortcut lets every grab go; what is known stays known meanwhile.
    e.setCapturingShortcut(true);
    // Recording releases every grab, yet the list of held chords stays as it was.
    EXPECT_EQ(*e.unavailableChords, held);
    e.setCapturingShortcut(false);

    // The list follows the other program: a release clears it and a new hold lists the chord
    // again. A table without the chord empties it even while the chord is still held.
    desktop.releaseChordElsewhere(altShift, left);
    EXPECT_TRUE(e.unavailableChords->empty());
    desktop.holdChordElsewhere(altShift, left);
    EXPECT_EQ(*e.unavailableChords, held);
    e.bindings.set(KeybindingTable({spec("SUPER", "J", Command::toggleSplit())}, KeyModifiers::option));
    EXPECT_TRUE(e.unavailableChords->empty());
}
