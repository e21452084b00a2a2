#pragma once
// The sheet in which one key binding gets a new chord: what the binding does and where it
// comes from, the recorder, the hint, and "Speichern" / "Auf Profilwert zurücksetzen",
// which change mosaro.conf through the engine and reload it.
//
// While recording, the engine's hot keys are suspended so that a bound chord reaches the
// recorder. They are given back whenever recording ends and whenever the sheet goes away,
// however it goes (its buttons, Escape, the host closing it, the application quitting),
// and when the sheet stops being the active window in the middle of a recording.

#include <QDialog>
#include <QPointer>

#include <functional>

#include "app/keys/KeybindingEditorModel.hpp"
#include "platform/Subscription.hpp"

class QLabel;
class QPushButton;

namespace mosaro {
class WindowManager;
}

namespace mosaro::app {

class ShortcutRecorder;

class KeybindingEditorSheet final : public QDialog {
public:
    KeybindingEditorSheet(WindowManager& manager, ResolvedBinding binding, QWidget* parent);
    ~KeybindingEditorSheet() override;

    static constexpr int sheetWidth = 480;

    // Opens a sheet for `binding` over `parent` into `host`'s `slot`, unless one is open there
    // already (one sheet at a time). When it closes while the host lives, the slot is cleared
    // at once and `closed` runs; the widget itself goes once its event has returned. False
    // when one was open.
    static bool openInto(QObject* host, QPointer<KeybindingEditorSheet>& slot, WindowManager& manager,
                         const ResolvedBinding& binding, QWidget* parent, std::function<void()> closed);

    const KeybindingEditorModel& model() const { return model_; }
    void setRecording(bool recording);

    ShortcutRecorder* recorder() const { return recorder_; }
    QLabel* hintLabel() const { return hint_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* recordButton() const { return record_; }
    QPushButton* resetButton() const { return reset_; }  // null for a binding of the profile

protected:
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void captured(KeyModifiers modifiers, KeyCode keyCode);
    // Ends recording and gives the hot keys back, once.
    void finish();

    WindowManager& manager_;
    KeybindingEditorModel model_;
    bool finished_ = false;

    QLabel* source_ = nullptr;
    ShortcutRecorder* recorder_ = nullptr;
    QPushButton* record_ = nullptr;
    QLabel* hint_ = nullptr;
    QPushButton* reset_ = nullptr;
    QPushButton* save_ = nullptr;

    platform::Subscription configObserver_;
    platform::Subscription bindingsObserver_;
};

}  // namespace mosaro::app
