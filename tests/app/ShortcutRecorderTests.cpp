// The shortcut recorder on real key events (offscreen): what it captures, what it ignores,
// and that a chord the application has a shortcut for is recorded instead of running it.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "app/keys/KeyEventMapping.hpp"
#include "app/keys/ShortcutRecorder.hpp"

namespace mosaro::app {
namespace {

// Short names for the modifier flags used in the expected chords.
constexpr KeyModifiers shift = KeyModifiers::shift;
constexpr KeyModifiers control = KeyModifiers::control;
constexpr KeyModifiers option = KeyModifiers::option;
constexpr KeyModifiers command = KeyModifiers::command;

// Pairs one captured modifier set with its key code; the defaulted == lets whole vectors of chords
// be compared in EXPECT_EQ.
struct Chord {
    KeyModifiers modifiers;
    KeyCode key;
    bool operator==(const Chord&) const = default;
};

// Lets gtest print a mismatching chord as modifiers+key.
std::ostream& operator<<(std::ostream& os, const Chord& c) { return os << c.modifiers << "+" << c.key; }

// A window with the recorder, a text field beside it, and a window shortcut Meta+Q.
class RecorderTest : public ::testing::Test {
protected:
    // All widgets are parented to window, so they are destroyed with it; the member pointers do
    // not own them.
    RecorderTest() {
        auto* layout = new QVBoxLayout(&window);
        recorder = new ShortcutRecorder(&window);
        field = new QLineEdit(&window);
        layout->addWidget(recorder);
        layout->addWidget(field);
        quit = new QAction(&window);
        // Meta+Q as a window shortcut fires if a key event reaches Qt's shortcut handling instead
        // of being taken by the recorder.
        quit->setShortcut(QKeySequence(Qt::META | Qt::Key_Q));
        quit->setShortcutContext(Qt::WindowShortcut);
        window.addAction(quit);
        QObject::connect(quit, &QAction::triggered, [this] { ++quitTriggered; });
        // Acts as the host: it stores the chord, ends recording, and shows the captured chord as
        // the new non-recording state.
        recorder->onCapture = [this](KeyModifiers m, KeyCode k) {
            captured.push_back({m, k});
            recording = false;
            recorder->setState(m, k, false);
        };
        // On cancel the host restores option+12, the value passed in startRecording, which labels
        // as "Alt+Q".
        recorder->onCancel = [this] {
            ++cancelled;
            recording = false;
            recorder->setState(option, 12, false);
        };
        window.show();
        QApplication::setActiveWindow(&window);
        // Key clicks and window shortcuts only arrive once the window is active, so the fixture
        // fails early if activation does not happen.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void startRecording() {
        recording = true;
        // The current shortcut stays option+12 while recording, so a cancel can show it again.
        recorder->setState(option, 12, true);
    }

    QWidget window;
    ShortcutRecorder* recorder = nullptr;
    QLineEdit* field = nullptr;
    QAction* quit = nullptr;
    int quitTriggered = 0;
    int cancelled = 0;
    bool recording = false;
    std::vector<Chord> captured;
};

TEST_F(RecorderTest, LabelFollowsTheHostsValues) {
    // Before any setState the label reads "Kein Kürzel".
    EXPECT_EQ(recorder->label(), QStringLiteral("Kein Kürzel"));
    recorder->setState(option | shift, 12, false);
    // Names follow the order Super, Strg, Alt, Umschalt whatever order the flags are or-ed in;
    // code 12 is named Q and 36 Eingabe.
    EXPECT_EQ(recorder->label(), QStringLiteral("Alt+Umschalt+Q"));
    recorder->setState(control | option | shift | command, 36, false);
    EXPECT_EQ(recorder->label(), QStringLiteral("Super+Strg+Alt+Umschalt+Eingabe"));
    recorder->setState(option, 200, false);
    // A code with no name is shown in hex: 200 becomes 0xc8.
    EXPECT_EQ(recorder->label(), QStringLiteral("Alt+0xc8"));
    recorder->setState(option, 12, true);
    // While recording the label is the prompt, whatever chord is stored.
    EXPECT_EQ(recorder->label(), QStringLiteral("Taste drücken \u2026"));
    EXPECT_EQ(recorder->sizeHint(), QSize(180, 30));
}

TEST_F(RecorderTest, RecordingTakesTheFocusAndACaptureGivesItUp) {
    field->setFocus();
    EXPECT_FALSE(recorder->hasFocus());
    // Starting a recording moves the focus from the text field to the recorder.
    startRecording();
    EXPECT_TRUE(recorder->hasFocus());
    QTest::keyClick(recorder, Qt::Key_K, Qt::AltModifier | Qt::ShiftModifier);
    // K with Alt and Shift records as option|shift with code 40.
    EXPECT_EQ(captured, (std::vector<Chord>{{option | shift, 40}}));
    // After a capture the recorder no longer holds the focus.
    EXPECT_FALSE(recorder->hasFocus());
    EXPECT_EQ(recorder->label(), QStringLiteral("Alt+Umschalt+K"));
}

TEST_F(RecorderTest, EveryPressWithItsModifiersIsCaptured) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers flags;
        Chord chord;
    };
    // Meta maps to command; Escape with any modifier is recorded, not a cancel; Backtab with Shift
    // records as code 48 like Tab; the keypad flag is dropped, and keypad Enter gives 76 where
    // Return gives 36.
    const Case cases[] = {
        {Qt::Key_Q, Qt::MetaModifier, {command, 12}},
        {Qt::Key_W, Qt::MetaModifier, {command, 13}},
        {Qt::Key_Comma, Qt::MetaModifier, {command, 43}},
        {Qt::Key_Escape, Qt::ShiftModifier, {shift, 53}},
        {Qt::Key_Escape, Qt::AltModifier, {option, 53}},
        {Qt::Key_A, Qt::NoModifier, {KeyModifiers::none, 0}},
        {Qt::Key_Tab, Qt::NoModifier, {KeyModifiers::none, 48}},
        {Qt::Key_Backtab, Qt::ShiftModifier, {shift, 48}},
        {Qt::Key_Return, Qt::ControlModifier, {control, 36}},
        {Qt::Key_1, Qt::KeypadModifier, {KeyModifiers::none, 83}},
        {Qt::Key_Enter, Qt::KeypadModifier | Qt::AltModifier, {option, 76}},
        {Qt::Key_F5, Qt::ControlModifier | Qt::MetaModifier, {control | command, 96}},
        {Qt::Key_Left, Qt::AltModifier, {option, 123}},
    };
    for (const auto& c : cases) {
        captured.clear();
        startRecording();
        QTest::keyClick(recorder, c.key, c.flags);
        // Streaming c.key names the Qt key of a failing case.
        EXPECT_EQ(captured, std::vector<Chord>{c.chord}) << c.key;
        EXPECT_FALSE(recording);
    }
    EXPECT_EQ(cancelled, 0);
    // The Meta+Q case was taken by the recorder, so the quit action never ran.
    EXPECT_EQ(quitTriggered, 0);  // Super+Q was recorded, not run
}

TEST_F(RecorderTest, EscapeAloneCancels) {
    startRecording();
    // Escape without modifiers cancels, and onCancel restores the Alt+Q label and the recorder
    // releases the focus.
    QTest::keyClick(recorder, Qt::Key_Escape);
    EXPECT_EQ(cancelled, 1);
    EXPECT_TRUE(captured.empty());
    EXPECT_FALSE(recording);
    EXPECT_EQ(recorder->label(), QStringLiteral("Alt+Q"));
    EXPECT_FALSE(recorder->hasFocus());
}

TEST_F(RecorderTest, ModifiersAloneAndKeysWithoutACodeChangeNothing) {
    startRecording();
    // Presses of modifier keys alone and Caps Lock, even with modifiers held, neither capture nor
    // cancel.
    for (const Qt::Key key : {Qt::Key_Control, Qt::Key_Alt, Qt::Key_Shift, Qt::Key_Meta, Qt::Key_Super_L, Qt::Key_CapsLock}) {
        QTest::keyPress(recorder, key, Qt::ControlModifier | Qt::AltModifier);
        QTest::keyRelease(recorder, key);
    }
    // F20 has no code in the vocabulary, so it is ignored like the modifiers.
    QTest::keyClick(recorder, Qt::Key_F20, Qt::AltModifier);
    QTest::keyClick(recorder, Qt::Key_Exclam, Qt::ShiftModifier);  // "!": not a key of the vocabulary
    EXPECT_TRUE(captured.empty());
    EXPECT_EQ(cancelled, 0);
    // Recording is still on, the prompt remains, and the recorder keeps the focus.
    EXPECT_TRUE(recording);
    EXPECT_EQ(recorder->label(), QStringLiteral("Taste drücken \u2026"));
    EXPECT_TRUE(recorder->hasFocus());
}

TEST_F(RecorderTest, AKeyWithoutANameIsCapturedByItsPlaceOrItsNumber) {
    // Keys Qt's table does not know, with the X key code the press came from: the key in
    // the place of ";" on a German keyboard (ö), the extra ISO key ("<"), and Print, which
    // has no place in the vocabulary.
    struct Case {
        Qt::Key key;
        quint32 scanCode;
        Chord chord;
        QString label;
    };
    // Each event carries a native scan code: 47 records code 41 labelled ";", 94 records 10 shown
    // as hex 0xa, and 107 records 0x16b.
    const Case cases[] = {
        {Qt::Key_Odiaeresis, 47, {option, 41}, QStringLiteral("Alt+;")},
        {Qt::Key_Less, 94, {option, 10}, QStringLiteral("Alt+0xa")},
        {Qt::Key_Print, 107, {option, 0x16b}, QStringLiteral("Alt+0x16b")},
    };
    for (const auto& c : cases) {
        captured.clear();
        startRecording();
        // Built by hand so the event can carry a native scan code, which QTest::keyClick takes no
        // argument for.
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::AltModifier, c.scanCode, 0, 0);
        QApplication::sendEvent(recorder, &press);
        EXPECT_EQ(captured, std::vector<Chord>{c.chord}) << c.scanCode;
        EXPECT_EQ(recorder->label(), c.label);
    }
}

TEST_F(RecorderTest, WithoutRecordingTheWindowsShortcutRuns) {
    field->setFocus();
    // Without a recording, Meta+Q in the text field runs the quit action once and the recorder
    // captures nothing.
    QTest::keyClick(field, Qt::Key_Q, Qt::MetaModifier);
    EXPECT_EQ(quitTriggered, 1);
    EXPECT_TRUE(captured.empty());
}

TEST(KeyEventMapping, ModifierFlagsAndMenuShortcuts) {
    // The keypad and group-switch flags are dropped, and Meta maps to command.
    EXPECT_EQ(KeyEventMapping::modifiers(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier |
                                         Qt::KeypadModifier | Qt::GroupSwitchModifier),
              shift | control | option | command);
    // A press with only the keypad flag has no modifiers.
    EXPECT_EQ(KeyEventMapping::modifiers(Qt::KeypadModifier), KeyModifiers::none);
    // A menu shortcut's key text and modifiers become a QKeySequence: control to CTRL, option to
    // ALT, command to META.
    EXPECT_EQ(KeyEventMapping::keySequence(LayoutMenuShortcut{"1", control | option}), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_1));
    // A lower-case letter maps to its Qt key, here g to Key_G.
    EXPECT_EQ(KeyEventMapping::keySequence(LayoutMenuShortcut{"g", command | shift}), QKeySequence(Qt::META | Qt::SHIFT | Qt::Key_G));
    // Non-ASCII key text maps too: "ä" becomes Key_Adiaeresis.
    EXPECT_EQ(KeyEventMapping::keySequence(LayoutMenuShortcut{"ä", option}), QKeySequence(Qt::ALT | Qt::Key_Adiaeresis));
}

}  // namespace
}  // namespace mosaro::app
