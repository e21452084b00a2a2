#pragma once
// The field in which a new key combination is pressed. Its host owns the chord and the
// recording flag and pushes them with `setState`; the field reports a captured chord or a
// cancel through its callbacks and keeps no chord of its own.
//
// While recording, the field has the keyboard focus and grabs the keyboard, so that every
// press reaches it: chords the window system or other programs would take as shortcuts,
// the application's own shortcuts, Tab, Return and Escape. A modifier key alone does
// nothing; Escape without modifiers cancels; every other press is captured with the
// modifiers held (the host decides whether such a chord is acceptable). Every key has a
// code (see KeyEventMapping); one without a name is captured all the same and its label
// shows the code's number.

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include "core/keys/KeyCodeTable.hpp"
#include "core/keys/KeyModifiers.hpp"

namespace mosaro::app {

class ShortcutRecorder final : public QWidget {
public:
    explicit ShortcutRecorder(QWidget* parent = nullptr);
    ~ShortcutRecorder() override;

    std::function<void(KeyModifiers, KeyCode)> onCapture;
    std::function<void()> onCancel;

    // The host's values: the label follows them, and the field takes the focus and the
    // keyboard while recording and gives both up when recording ends.
    void setState(KeyModifiers modifiers, std::optional<KeyCode> keyCode, bool isRecording);

    QString label() const { return label_; }
    bool isRecording() const { return isRecording_; }

    // "Taste drücken …" while recording, "Kein Kürzel" without a key, else the chord's label.
    static std::string displayText(KeyModifiers modifiers, std::optional<KeyCode> keyCode, bool isRecording);

    QSize sizeHint() const override { return {180, 30}; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void takeKeyboard();
    void releaseKeyboardIfHeld();

    QString label_;
    bool isRecording_ = false;
};

}  // namespace mosaro::app
