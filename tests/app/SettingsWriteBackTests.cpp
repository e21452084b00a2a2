// The settings window's write-back over a temporary mosaro.conf: every control rewrites
// exactly its one line and keeps every other byte; a value that does not change the text
// writes nothing; a reload from outside never writes; the gap slider writes once per
// gesture, whichever way it was moved; numbers are shown in German and written in the
// file's notation.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <functional>
#include <locale>

#include "app/QtScheduler.hpp"
#include "app/SettingsFixture.hpp"
#include "app/settings/AppearanceSettingsTab.hpp"
#include "app/settings/ApplicationSettingsTab.hpp"
#include "app/settings/BoundControls.hpp"
#include "app/settings/ColorRow.hpp"
#include "app/settings/ConfigTextField.hpp"
#include "app/settings/GapSlider.hpp"
#include "app/settings/GeneralSettingsTab.hpp"

namespace mosaro::testing {
namespace {

using app::SettingsWindow;

// Checks how the settings window's controls write back to mosaro.conf by comparing the file text
// before and after each change with lineChange, so a change must remove and add exactly the
// expected lines and keep all other bytes. Controls are found by object name: pick selects a combo
// entry by its shown text, click presses a button, submit sets a field and emits returnPressed,
// and slider finds a QSlider by its own name or inside a named owner. Reloads are counted from log
// lines, and inode() tells a rewritten file from an untouched one. GapSliderGestureTest opens and
// shows the window in SetUp and records the text and reload count, and each gesture is measured
// against them.
class SettingsWriteBackTest : public SettingsFixture {
public:
    template <class Tab>
    Tab* tab() const {
        // Takes the first tab of the requested type at any index. If none matches, it adds a
        // failure and returns null.
        for (int i = 0; i < window->tabs()->count(); ++i)
            if (auto* t = dynamic_cast<Tab*>(window->tabs()->widget(i))) return t;
        ADD_FAILURE() << "no such tab";
        return nullptr;
    }
    // The ASSERT returns from this helper only, so the calling test goes on after a missing entry.
    void pick(const QString& name, const QString& entry) {
        auto* box = find<QComboBox>(name);
        const int index = box->findText(entry);
        ASSERT_GE(index, 0) << entry.toStdString();
        box->setCurrentIndex(index);
    }
    void click(const QString& name) { find<QAbstractButton>(name)->click(); }
    // Types into a field and ends the edit with Return.
    static void submit(QLineEdit* field, const QString& text) {
        field->setText(text);
        Q_EMIT field->returnPressed();
    }
    // Gives the named widget itself if it is a QSlider, otherwise the first QSlider below it. A
    // missing owner yields null after a failed expectation.
    QSlider* slider(const QString& name) const {
        auto* owner = window->findChild<QWidget*>(name);
        EXPECT_NE(owner, nullptr) << name.toStdString();
        if (auto* itself = qobject_cast<QSlider*>(owner)) return itself;
        return owner ? owner->findChild<QSlider*>() : nullptr;
    }
};

// One control at a time over the default file: the lines it removed and added.
TEST_F(SettingsWriteBackTest, EachControlRewritesExactlyItsOneLine) {
    // Each case runs on a fresh window over the default template, so its lines are the template's.
    struct Case {
        const char* what;
        std::function<void(SettingsWriteBackTest&)> change;
        std::vector<std::string> removed;
        std::vector<std::string> added;
    };
    // Removed lines keep the template's alignment spaces, while added lines have one space on each
    // side of '='. So "    master_badge          = true" becomes "    master_badge = false", and
    // only the touched line is normalised. Slider steps write the stepped value, for example
    // split_bias 1.0 plus one step becomes 1.10.
    const std::vector<Case> cases{
        {"layout picker", [](auto& t) { t.pick("general.layout", "Centered Master"); }, {"    layout = dwindle"}, {"    layout = centered"}},
        {"single window toggle", [](auto& t) { t.click("general.single_window_fullscreen"); },
         {"    single_window_fullscreen = false"}, {"    single_window_fullscreen = true"}},
        {"workspace stepper", [](auto& t) { t.template find<app::BoundStepper>("general.workspace_count")->plus()->click(); },
         {"    workspace_count = 10"}, {"    workspace_count = 11"}},
        {"hide strategy", [](auto& t) { t.pick("general.hide_strategy", "Minimieren"); },
         {"    hide_strategy = offscreen"}, {"    hide_strategy = minimize"}},
        {"focus follows mouse", [](auto& t) { t.click("general.focus_follows_mouse"); },
         {"    focus_follows_mouse = false"}, {"    focus_follows_mouse = true"}},
        {"main modifier Hyper", [](auto& t) { t.pick("input.mod_key", "Super+Strg+Alt (Hyper)"); }, {"    mod_key = alt"}, {"    mod_key = ctrl+alt+logo"}},
        {"main modifier Super + Alt", [](auto& t) { t.pick("input.mod_key", "Super+Alt"); },
         {"    mod_key = alt"}, {"    mod_key = alt+logo"}},
        {"mouse modifier", [](auto& t) { t.pick("input.mouse_mod_key", "Strg+Alt"); },
         {"    mouse_mod_key = alt"}, {"    mouse_mod_key = ctrl+alt"}},
        {"remote control off", [](auto& t) { t.click("general.remote_control"); },
         {"    remote_control = true"}, {"    remote_control = false"}},
        {"MCP server on", [](auto& t) { t.click("general.mcp_server"); }, {"    mcp_server = false"}, {"    mcp_server = true"}},
        {"preserve split", [](auto& t) { t.click("dwindle:preserve_split"); },
         {"    preserve_split = false"}, {"    preserve_split = true"}},
        {"split bias one step", [](auto& t) { t.slider("dwindle:split_bias")->triggerAction(QSlider::SliderSingleStepAdd); },
         {"    split_bias = 1.0"}, {"    split_bias = 1.10"}},
        {"new window picker", [](auto& t) { t.pick("master:new_status", "Neues Fenster wird Master"); },
         {"    new_status = slave"}, {"    new_status = master"}},
        {"master share one step", [](auto& t) { t.slider("master:mfact")->triggerAction(QSlider::SliderSingleStepAdd); },
         {"    mfact = 0.55"}, {"    mfact = 0.60"}},
        {"orientation top", [](auto& t) { t.pick("master:orientation", "Master oben"); }, {"    orientation = left"}, {"    orientation = top"}},
        {"pin toggle", [](auto& t) { t.click("master-left:pinned"); }, {"    pinned = false"}, {"    pinned = true"}},
        {"always centre", [](auto& t) { t.click("centered:always_center_master"); },
         {"    always_center_master = false"}, {"    always_center_master = true"}},
        {"column width", [](auto& t) { t.slider("scrolling:column_width")->triggerAction(QSlider::SliderSingleStepSub); },
         {"    column_width = 0.5"}, {"    column_width = 0.45"}},
        {"single column", [](auto& t) { t.click("scrolling:fullscreen_on_one_column"); },
         {"    fullscreen_on_one_column = true"}, {"    fullscreen_on_one_column = false"}},
        {"master badge", [](auto& t) { t.click("decoration.master_badge"); },
         {"    master_badge          = true"}, {"    master_badge = false"}},
        {"badge clicks", [](auto& t) { t.click("decoration.master_badge_interactive"); },
         {"    master_badge_interactive = true"}, {"    master_badge_interactive = false"}},
        {"badge text, one keystroke", [](auto& t) {
             // The cursor goes to the end and one key press follows, which is enough to rewrite
             // the line with an s appended.
             auto* field = t.template find<QLineEdit>("decoration.master_badge_text");
             field->setFocus();
             field->end(false);
             QTest::keyClick(field, Qt::Key_S);
         },
         {"    master_badge_text     = ★ Master"}, {"    master_badge_text = ★ Masters"}},
        {"focus ring", [](auto& t) { t.click("decoration.show_focus_ring"); },
         {"    show_focus_ring       = true"}, {"    show_focus_ring = false"}},
        {"border size", [](auto& t) { QTest::keyClick(t.slider("slider:Rahmenstärke"), Qt::Key_Right); },
         {"    border_size = 2"}, {"    border_size = 3"}},
        {"corner radius", [](auto& t) { QTest::keyClick(t.slider("slider:Eckenradius"), Qt::Key_Left); },
         {"    rounding              = 10"}, {"    rounding = 9"}},
        {"inactive colour pasted", [](auto& t) {
             // Selecting all and inserting replaces the text in one edit, as a paste would.
             auto* field = t.template find<QLineEdit>("hex:Inaktiv");
             field->selectAll();
             field->insert(QStringLiteral("#1E1E2E"));
         },
         {"    inactive_border_color = #494D64"}, {"    inactive_border_color = #1E1E2E"}},
        {"animations", [](auto& t) { t.click("animations.enabled"); }, {"    enabled = true"}, {"    enabled = false"}},
        {"duration one step", [](auto& t) { t.slider("animations.duration")->triggerAction(QSlider::SliderSingleStepAdd); },
         {"    duration = 0.16"}, {"    duration = 0.17"}},
        {"terminal command", [](auto& t) { submit(t.template tab<app::ApplicationSettingsTab>()->field("Terminal")->field(), "  kitty ~ "); },
         {"    terminal     = x-terminal-emulator"}, {"    terminal = kitty ~"}},
        {"music command", [](auto& t) { submit(t.template tab<app::ApplicationSettingsTab>()->field("Musik")->field(), "audacious"); },
         {"    music        = rhythmbox"}, {"    music = audacious"}},
        {"config editor", [](auto& t) { submit(t.template tab<app::ApplicationSettingsTab>()->field("Befehl")->field(), "gedit"); },
         {"    config_editor ="}, {"    config_editor = gedit"}},
        {"ignored application added", [](auto& t) {
             // Calls add() directly instead of pressing Return or the button.
             auto* section = t.template tab<app::ApplicationSettingsTab>()->ignoredApps();
             section->newEntry()->setText("Steam");
             section->add();
         },
         {"    ignore_apps ="}, {"    ignore_apps = Steam"}},
        {"ignored application removed", [](auto& t) {
             // The comma splits the input into two entries. Once the rows follow, removing one
             // leaves the other, so against the default the line goes from empty to just that one.
             auto* section = t.template tab<app::ApplicationSettingsTab>()->ignoredApps();
             section->newEntry()->setText("Steam, Xephyr");
             section->add();
             QCoreApplication::sendPostedEvents();  // the rows follow the reloaded list
             section->removeButton("Steam")->click();
         },
         {"    ignore_apps ="}, {"    ignore_apps = Xephyr"}},
    };
    // Each case opens anew and shows the window, so focus and key events reach its controls.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        window->show();
        const std::string before = text();
        c.change(*this);
        // Runs what was queued after the handler before the texts are compared.
        settle();
        const LineChange change = lineChange(before, text());
        EXPECT_EQ(change.removed, c.removed);
        EXPECT_EQ(change.added, c.added);
        // The window goes first because it holds a reference to the engine. Then open() builds
        // both again from the default text.
        window.reset();
        engine.reset();
    }
}

TEST_F(SettingsWriteBackTest, PickingAColourWritesItsSixDigitSpelling) {
    open();
    auto* appearance = dynamic_cast<app::AppearanceSettingsTab*>(window->tabs()->widget(1));
    ASSERT_NE(appearance, nullptr);
    const std::string before = text();
    // The green channel 0.5 of 255 is 127.5, which rounds to 0x80. The alpha of 0.3 is dropped,
    // and six digits are written.
    appearance->colorRow("Markierung")->pick(QColor::fromRgbF(0.5f, 1.0f, 0.0f, 0.3f));
    const LineChange change = lineChange(before, text());
    EXPECT_EQ(change.removed, (std::vector<std::string>{"    newest_border_color   = #A6DA95"}));
    EXPECT_EQ(change.added, (std::vector<std::string>{"    newest_border_color = #80FF00"}));
}

TEST_F(SettingsWriteBackTest, AKeyMissingFromItsSectionIsAddedToThatSection) {
    // A file with comments, a tab-indented key with a trailing comment, and a blank line.
    open("# mine\ngeneral {\n\tgaps_in = 4 # tight\n}\n\n# end\n");
    click("general.focus_follows_mouse");
    // The missing key goes at the end of its own section, just before the closing brace, with four
    // spaces. Comments, the tab and the blank line stay exactly as they were.
    EXPECT_EQ(text(), "# mine\ngeneral {\n\tgaps_in = 4 # tight\n    focus_follows_mouse = true\n}\n\n# end\n");
}

// A value that leaves the text as it is writes no file; the configuration still reloads.
TEST_F(SettingsWriteBackTest, AnUnchangedValueWritesNothing) {
    open();
    const std::string before = text();
    // An atomic write replaces the file and gives it a new inode, so an unchanged inode means no
    // write happened.
    const ino_t file = inode();

    // The text field compares the trimmed draft with the value: no commit, no reload.
    auto* programs = dynamic_cast<app::ApplicationSettingsTab*>(window->tabs()->widget(3));
    ASSERT_NE(programs, nullptr);
    std::size_t expectedReloads = reloads();
    // Trimmed, the draft equals the browser command the file already holds, so nothing is
    // committed.
    submit(programs->field("Browser")->field(), "\tx-www-browser  ");
    EXPECT_EQ(reloads(), expectedReloads);

    // A press on the gap slider's handle and its release write the configured value once:
    // the text stays as it is, so no file is written, but the configuration reloads.
    auto* gaps = slider("slider:Zwischen Fenstern");
    // A press and a release without moving end a gesture on the current value.
    gaps->setSliderDown(true);
    gaps->setSliderDown(false);
    EXPECT_EQ(reloads(), ++expectedReloads);
    // The reload plays the desktop sound.
    EXPECT_EQ(desktop.soundsPlayed().back(), "Tink");

    // Picking the colour the file already holds.
    auto* appearance = dynamic_cast<app::AppearanceSettingsTab*>(window->tabs()->widget(1));
    // The file already holds this colour in the same spelling, so the text stays as it is and only
    // a reload follows.
    appearance->colorRow("Aktiv")->pick(QColor(0x8a, 0xad, 0xf4));
    EXPECT_EQ(reloads(), ++expectedReloads);

    // Neither the text nor the file's identity changed over all three steps.
    EXPECT_EQ(text(), before);
    EXPECT_EQ(inode(), file);
}

// Showing the values of a reload (from the file, from a command) never writes.
TEST_F(SettingsWriteBackTest, AReloadFromOutsideRefreshesEveryControlWithoutWriting) {
    open();
    window->show();
    std::string edited = text();
    // The ASSERT returns from the lambda only. It guards against a template whose spelling of a
    // line differs.
    auto replace = [&edited](std::string_view from, std::string_view to) {
        const auto at = edited.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        edited.replace(at, from.size(), to);
    };
    replace("    layout = dwindle", "    layout = master");
    // The template aligns gaps_in with two spaces. The label cuts 17.9 to 17 rather than rounding
    // it.
    replace("gaps_in  = 6", "gaps_in  = 17.9");
    // 0.29 times 100 falls just below 29 in floating point and is shown as 28 %.
    replace("    mfact = 0.55", "    mfact = 0.29");
    replace("    mod_key = alt", "    mod_key = shift");
    replace("    duration = 0.16", "    duration = 1");
    replace("    terminal     = x-terminal-emulator", "    terminal = foot");
    writeText(edited);
    // Taken after writeText, so it is the edited file that must stay in place.
    const ino_t file = inode();
    engine->reload(OperationSource::configurationFile);
    settle();
    // Refreshing every control from the reload wrote nothing back: same inode, same bytes.
    EXPECT_EQ(inode(), file);
    EXPECT_EQ(text(), edited);

    EXPECT_EQ(find<QComboBox>("general.layout")->currentText(), QStringLiteral("Master"));
    auto* general = dynamic_cast<app::GeneralSettingsTab*>(window->tabs()->widget(0));
    EXPECT_EQ(general->gapsIn()->labelText(), QStringLiteral("Zwischen Fenstern: 17 pt"));
    EXPECT_EQ(general->layoutSummary()->text(), QStringLiteral("Ein großes Hauptfenster, alle weiteren als Stapel daneben."));
    EXPECT_EQ(general->signatureOption()->text(), QStringLiteral("new_status"));
    EXPECT_EQ(find<app::BoundSlider>("master:mfact")->labelText(), QStringLiteral("Master-Anteil: 28 %"));
    // A modifier set the picker does not offer leaves it without a selection.
    EXPECT_EQ(find<QComboBox>("input.mod_key")->currentIndex(), -1);
    // The decimal separator comes from the default QLocale, so the check holds under any locale.
    EXPECT_EQ(find<app::BoundSlider>("animations.duration")->labelText(),
              QStringLiteral("Dauer: 1") + QLocale().decimalPoint() + QStringLiteral("00 s"));
    EXPECT_EQ(find<app::BoundSlider>("animations.duration")->slider()->value(), 60);
    auto* programs = dynamic_cast<app::ApplicationSettingsTab*>(window->tabs()->widget(3));
    EXPECT_EQ(programs->field("Terminal")->field()->text(), QStringLiteral("foot"));
    EXPECT_EQ(inode(), file);
}

// A file the editor must not replace (it is not UTF-8): the write is abandoned and the
// switch shows the file's value again.
TEST_F(SettingsWriteBackTest, AFailedWriteLetsTheControlSpringBack) {
    // The \xff byte in the comment makes the text invalid UTF-8.
    open("general {\n    mcp_server = false   # \xff\n}\n");
    auto* box = find<QAbstractButton>("general.mcp_server");
    ASSERT_FALSE(box->isChecked());
    // The click flips the box, the write is refused, and the box goes back to unchecked.
    box->click();
    EXPECT_FALSE(box->isChecked());
    // The file keeps every byte, including the invalid one.
    EXPECT_EQ(text(), "general {\n    mcp_server = false   # \xff\n}\n");
}

// The gap slider keeps a draft during a gesture and writes once at its end.
class GapSliderGestureTest : public SettingsWriteBackTest {
protected:
    void SetUp() override {
        open();
        window->show();
        // Selecting the first tab makes the gap slider visible for the mouse, key and wheel tests.
        window->tabs()->setCurrentIndex(0);
        general = dynamic_cast<app::GeneralSettingsTab*>(window->tabs()->widget(0));
        gap = general->gapsIn();
        before = text();
        reloadsBefore = reloads();
    }
    // Lines added since SetUp's text.
    std::vector<std::string> added() const { return lineChange(before, text()).added; }

    app::GeneralSettingsTab* general = nullptr;
    app::GapSlider* gap = nullptr;
    std::string before;
    std::size_t reloadsBefore = 0;
};

TEST_F(GapSliderGestureTest, ADragWritesOnceWhenItEnds) {
    QSlider* s = gap->slider();
    // A held slider starts a gesture, and positions are kept as a draft.
    s->setSliderDown(true);
    // Each position updates the label at once but writes nothing.
    for (int v = 7; v <= 20; ++v) {
        s->setSliderPosition(v);
        EXPECT_EQ(gap->labelText(), QStringLiteral("Zwischen Fenstern: %1 pt").arg(v));
    }
    EXPECT_EQ(text(), before);
    EXPECT_EQ(reloads(), reloadsBefore);
    // The release writes the last position once, with one reload.
    s->setSliderDown(false);
    // The removed line keeps the template's two alignment spaces.
    EXPECT_EQ(lineChange(before, text()).removed, (std::vector<std::string>{"    gaps_in  = 6"}));
    EXPECT_EQ(added(), (std::vector<std::string>{"    gaps_in = 20"}));
    EXPECT_EQ(reloads(), reloadsBefore + 1);
    EXPECT_FALSE(gap->draft());
    EXPECT_EQ(gap->labelText(), QStringLiteral("Zwischen Fenstern: 20 pt"));
}

TEST_F(GapSliderGestureTest, TheMouseDragsTheHandleAndWritesOnRelease) {
    QSlider* s = gap->slider();
    // Fills the style option the way QSlider does, so the handle rectangle matches what is drawn.
    // The press then lands on the handle and starts a drag instead of a page step.
    QStyleOptionSlider option;
    option.initFrom(s);
    option.orientation = s->orientation();
    option.minimum = s->minimum();
    option.maximum = s->maximum();
    option.sliderPosition = s->sliderPosition();
    option.sliderValue = s->value();
    const QRect handle = s->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, s);
    QTest::mousePress(s, Qt::LeftButton, {}, handle.center());
    // Two moves to the right, 60 and 120 pixels from the handle's centre.
    QTest::mouseMove(s, handle.center() + QPoint(60, 0));
    QTest::mouseMove(s, handle.center() + QPoint(120, 0));
    EXPECT_EQ(reloads(), reloadsBefore);
    EXPECT_TRUE(gap->draft());
    const int dragged = s->value();
    // The value reached depends on the style and the width, so the test only requires that it grew
    // from 6.
    EXPECT_GT(dragged, 6);
    QTest::mouseRelease(s, Qt::LeftButton, {}, handle.center() + QPoint(120, 0));
    EXPECT_EQ(reloads(), reloadsBefore + 1);
    // The written value is whatever the drag ended on.
    EXPECT_EQ(lineChange(before, text()).added, (std::vector<std::string>{"    gaps_in = " + std::to_string(dragged)}));
}

TEST_F(GapSliderGestureTest, KeysWriteWhenTheLastKeyIsReleased) {
    QSlider* s = gap->slider();
    // Key events go to the widget with focus.
    s->setFocus();
    // Held: the auto-repeated presses and releases are one gesture.
    QTest::sendKeyEvent(QTest::KeyAction::Press, s, Qt::Key_Right, QString(), Qt::NoModifier);
    // Release and press pairs with the auto-repeat flag set do not end the gesture.
    for (int i = 0; i < 3; ++i) {
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(s, &release);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(s, &press);
    }
    // One real press and three repeated ones, one step each, take 6 to 10.
    EXPECT_EQ(gap->labelText(), QStringLiteral("Zwischen Fenstern: 10 pt"));
    EXPECT_EQ(reloads(), reloadsBefore);
    // The real release of the last key ends the gesture and writes.
    QTest::sendKeyEvent(QTest::KeyAction::Release, s, Qt::Key_Right, QString(), Qt::NoModifier);
    EXPECT_EQ(reloads(), reloadsBefore + 1);
    EXPECT_EQ(lineChange(before, text()).added, (std::vector<std::string>{"    gaps_in = 10"}));
}

TEST_F(GapSliderGestureTest, WheelTurnsWriteOnceAfterThePause) {
    QSlider* s = gap->slider();
    // The slider's centre, in its own coordinates.
    const QPointF at(s->width() / 2.0, s->height() / 2.0);
    auto turn = [&] {
        // An angle delta of 120 is one notch upwards.
        QWheelEvent wheel(at, s->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(s, &wheel);
    };
    // Without the focus the turn scrolls the page and leaves the slider alone.
    turn();
    // The value stays at the default 6, and no draft is started.
    EXPECT_EQ(s->value(), 6);
    EXPECT_FALSE(gap->draft());
    // The window is activated so that setFocus takes effect.
    QApplication::setActiveWindow(window.get());
    s->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(s->hasFocus());
    for (int i = 0; i < 3; ++i) {
        turn();
        clock.advance(platform::Duration(app::GapSlider::wheelPause / 4));  // (the file watcher looks once a second)
    }
    // Three quarters of the pause have passed since the first turn, and one quarter since the
    // last, so nothing has been written yet.
    EXPECT_EQ(reloads(), reloadsBefore);
    EXPECT_TRUE(gap->draft());
    // A full pause after the last turn, the draft is written once and cleared.
    clock.advance(platform::Duration(app::GapSlider::wheelPause));
    EXPECT_EQ(reloads(), reloadsBefore + 1);
    EXPECT_FALSE(gap->draft());
    EXPECT_EQ(lineChange(before, text()).removed, (std::vector<std::string>{"    gaps_in  = 6"}));
    EXPECT_EQ(lineChange(before, text()).added, (std::vector<std::string>{"    gaps_in = " + std::to_string(s->value())}));
    EXPECT_NE(s->value(), 6);
}

// The pause after the wheel on Qt's own timer, as the application runs it: the turns write
// once when it has passed.
TEST_F(GapSliderGestureTest, OnQtsTimerTheWheelPauseEndsTheEdit) {
    // Real Qt timers instead of the fixture's clock, as the application runs them.
    app::QtScheduler qt;
    // A standalone slider over general.gaps_in with a range of 0 to 40, besides the one in the
    // window.
    app::GapSlider slider(QStringLiteral("Zwischen Fenstern"),
                          numberBinding(*engine, [](const MosaroConfig& c) { return c.general.gapsIn; }, "gaps_in", "general"), 0, 40,
                          qt);
    slider.show();
    QApplication::setActiveWindow(&slider);
    QSlider* s = slider.slider();
    s->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(s->hasFocus());
    const QPointF at(s->width() / 2.0, s->height() / 2.0);
    for (int i = 0; i < 2; ++i) {
        QWheelEvent wheel(at, s->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(s, &wheel);
    }
    ASSERT_TRUE(slider.draft());
    EXPECT_EQ(reloads(), reloadsBefore);
    // Waits up to 30 seconds of real time for the pause to end the draft.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !slider.draft(); }, 30000));
    EXPECT_EQ(reloads(), reloadsBefore + 1);
    // Measured against SetUp's text, so the standalone slider writes the same single line.
    EXPECT_EQ(added(), (std::vector<std::string>{"    gaps_in = " + std::to_string(s->value())}));
    EXPECT_NE(s->value(), 6);
}

TEST_F(GapSliderGestureTest, DuringADragTheDraftWinsOverAReload) {
    QSlider* s = gap->slider();
    // The drag holds 30 as its draft.
    s->setSliderDown(true);
    s->setSliderPosition(30);
    engine->setSetting("9", "gaps_in", "general");  // another control, the file, a command
    // The engine now holds 9, but the label and the slider keep the draft.
    EXPECT_EQ(gap->labelText(), QStringLiteral("Zwischen Fenstern: 30 pt"));
    EXPECT_EQ(s->value(), 30);
    // The release writes the draft, so 30 wins over the 9.
    s->setSliderDown(false);
    EXPECT_EQ(gap->labelText(), QStringLiteral("Zwischen Fenstern: 30 pt"));
    EXPECT_NE(text().find("gaps_in = 30"), std::string::npos);
    // Idle: a new value shows at once; the end of an edit without a draft writes nothing.
    const std::size_t n = reloads();
    // 50 lies above the slider's maximum of 40. The label shows 50 pt while the slider's value
    // stops at 40.
    engine->setSetting("50", "gaps_in", "general");
    EXPECT_EQ(gap->labelText(), QStringLiteral("Zwischen Fenstern: 50 pt"));
    EXPECT_EQ(s->value(), 40);
    // n was taken before setSetting, whose own reload is the one counted, so editEnded adds no
    // reload.
    gap->editEnded();
    EXPECT_EQ(reloads(), n + 1);
}

// The program's locale on the screen, the C locale's point in the file, whatever the
// user's locale.
TEST_F(SettingsWriteBackTest, NumbersAreShownInTheProgramsLocaleAndWrittenWithAPoint) {
    // Both locales are saved here and restored at the end, so later tests see them as before.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The program's own number formatting under a German decimal comma and digit grouping.
    struct GermanPunctuation : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    // A global C++ locale with a comma for the decimal point and dot grouping in threes. It
    // returns the previous locale.
    const std::locale savedGlobal = std::locale::global(std::locale(std::locale::classic(), new GermanPunctuation));
    open();
    const std::size_t reloadsBefore = reloads();
    auto* duration = find<app::BoundSlider>("animations.duration");
    // The label uses the Qt default locale, so 0.16 shows with a comma.
    EXPECT_EQ(duration->labelText(), QStringLiteral("Dauer: 0,16 s"));
    // Four steps of 0.01 each take 0.16 to 0.20, and each step reloads once.
    for (int step = 0; step < 4; ++step) duration->slider()->triggerAction(QSlider::SliderSingleStepAdd);
    EXPECT_EQ(duration->labelText(), QStringLiteral("Dauer: 0,20 s"));
    // The file keeps the point and two decimals despite the global locale.
    EXPECT_NE(text().find("    duration = 0.20\n"), std::string::npos);
    EXPECT_EQ(reloads(), reloadsBefore + 4);  // one per step
    auto* bias = find<app::BoundSlider>("dwindle:split_bias");
    EXPECT_EQ(bias->labelText(), QStringLiteral("Teilungsneigung: 1,0"));
    // One step down takes the bias from 1.0 to 0.9, written as 0.90.
    bias->slider()->triggerAction(QSlider::SliderSingleStepSub);
    EXPECT_EQ(bias->labelText(), QStringLiteral("Teilungsneigung: 0,9"));
    EXPECT_NE(text().find("    split_bias = 0.90\n"), std::string::npos);
    // Whole numbers: no grouping, neither on the screen nor in the file.
    auto* general = dynamic_cast<app::GeneralSettingsTab*>(window->tabs()->widget(0));
    // A whole number shows without a thousands separator.
    engine->setSetting("1234", "gaps_out", "general");
    EXPECT_EQ(general->gapsOut()->labelText(), QStringLiteral("Zum Bildschirmrand: 1234 pt"));
    EXPECT_EQ(find<app::BoundSlider>("master:mfact")->labelText(), QStringLiteral("Master-Anteil: 55 %"));
    // 12.5 as a share is shown as 1250 %, again without grouping.
    engine->setSetting("12.5", "mfact", "master");
    EXPECT_EQ(find<app::BoundSlider>("master:mfact")->labelText(), QStringLiteral("Master-Anteil: 1250 %"));
    auto* slider = general->gapsOut()->slider();
    // Dragging gaps_out to 79 writes plain digits.
    slider->setSliderDown(true);
    slider->setSliderPosition(79);
    slider->setSliderDown(false);
    EXPECT_NE(text().find("    gaps_out = 79\n"), std::string::npos);
    // An English locale shows the values with a point; the file is written as before.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    duration->slider()->triggerAction(QSlider::SliderSingleStepAdd);
    EXPECT_EQ(duration->labelText(), QStringLiteral("Dauer: 0.21 s"));
    EXPECT_NE(text().find("    duration = 0.21\n"), std::string::npos);
    // 0.9 plus one step shows as 1.0 and is written as a bare 1.
    bias->slider()->triggerAction(QSlider::SliderSingleStepAdd);
    EXPECT_EQ(bias->labelText(), QStringLiteral("Teilungsneigung: 1.0"));
    EXPECT_NE(text().find("    split_bias = 1\n"), std::string::npos);
    // Restores the global C++ locale first and then Qt's default locale.
    std::locale::global(savedGlobal);
    QLocale::setDefault(saved);
}

}  // namespace
}  // namespace mosaro::testing
