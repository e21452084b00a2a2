/*
 * A painted field that shows the chord label its host pushes through setState and, while
 * recording, turns each key press into onCapture or onCancel. setState switches the focus policy,
 * the focus and, on X, a keyboard grab with the recording state. event intercepts shortcut
 * overrides and key presses before Qt can route them elsewhere. paintEvent draws the label in a
 * rounded box whose colours follow the recording state. The destructor releases a grab that is
 * still held.
 */
#include "app/keys/ShortcutRecorder.hpp"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include "app/keys/KeyEventMapping.hpp"
#include "app/keys/TextStyle.hpp"
#include "core/keys/KeyCodeTable.hpp"
#include "core/keys/ShortcutLookup.hpp"

namespace mosaro::app {

namespace {
}

ShortcutRecorder::ShortcutRecorder(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);  // it takes the focus only while recording
    // With the input method off, presses arrive as raw keys and not as composed text.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    // Starts with the label for no key and no recording.
    label_ = QString::fromStdString(displayText({}, std::nullopt, false));
}

ShortcutRecorder::~ShortcutRecorder() { releaseKeyboardIfHeld(); }

std::string ShortcutRecorder::displayText(KeyModifiers modifiers, std::optional<KeyCode> keyCode, bool isRecording) {
    if (isRecording) return "Taste drücken \u2026";
    if (!keyCode) return "Kein Kürzel";
    return ShortcutLookup::label(modifiers, *keyCode);
}

void ShortcutRecorder::setState(KeyModifiers modifiers, std::optional<KeyCode> keyCode, bool isRecording) {
    label_ = QString::fromStdString(displayText(modifiers, keyCode, isRecording));
    isRecording_ = isRecording;
    update();
    if (isRecording_) {
        // The focus policy must allow focus before setFocus, because a NoFocus widget does not
        // take it.
        setFocusPolicy(Qt::StrongFocus);
        setFocus(Qt::OtherFocusReason);
        takeKeyboard();
    } else {
        releaseKeyboardIfHeld();
        if (hasFocus()) clearFocus();
        // Going back to NoFocus keeps Tab and clicks from focusing the field between recordings.
        setFocusPolicy(Qt::NoFocus);
    }
}

void ShortcutRecorder::takeKeyboard() {
    // On X an active grab also takes the chords the window manager and other programs
    // grabbed for themselves; other platforms cannot grab (and say so on every try).
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    // Grabs only while visible, and only if this widget is not already the grabber, so repeated
    // setState calls do not grab twice.
    if (isVisible() && QWidget::keyboardGrabber() != this) grabKeyboard();
}

void ShortcutRecorder::releaseKeyboardIfHeld() {
    // Releases only its own grab, leaving any other widget's grab alone.
    if (QWidget::keyboardGrabber() == this) releaseKeyboard();
}

bool ShortcutRecorder::event(QEvent* event) {
    if (isRecording_) {
        switch (event->type()) {
            // Every chord is recorded, none runs a shortcut of the application.
            case QEvent::ShortcutOverride:
                event->accept();
                // Accepting ShortcutOverride makes Qt deliver the press as a key event instead of
                // firing a shortcut.
                return true;
            // Tab and Backtab would move the focus before a key handler sees them.
            case QEvent::KeyPress:
                keyPressEvent(static_cast<QKeyEvent*>(event));
                return true;
            default:
                break;
        }
    }
    return QWidget::event(event);
}

void ShortcutRecorder::keyPressEvent(QKeyEvent* event) {
    event->accept();
    // A modifier pressed on its own is ignored, so holding Ctrl waits for the real key.
    if (KeyEventMapping::isModifierKey(*event)) return;
    const auto code = KeyEventMapping::keyCode(*event);
    if (!code) return;
    const KeyModifiers modifiers = KeyEventMapping::modifiers(event->modifiers());
    // Only a bare Escape cancels; Ctrl+Escape, for example, is captured as a chord.
    if (*code == keycodes::escape && modifiers.isEmpty()) {
        if (onCancel) onCancel();
        return;
    }
    if (onCapture) onCapture(modifiers, *code);
}

void ShortcutRecorder::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = QRectF(rect()).adjusted(1, 1, -1, -1);
    const QColor accent = TextStyle::accent(this);
    QColor fill = accent;
    // The recording fill is the accent colour at 0.14 alpha, with a 2-pixel accent border; when
    // idle, the base colour and a faint border at 0.22 are used.
    fill.setAlphaF(0.14f);
    QColor border = TextStyle::primary(this);
    border.setAlphaF(0.22f);
    painter.setBrush(isRecording_ ? fill : palette().color(QPalette::Base));
    painter.setPen(isRecording_ ? QPen(accent, 2) : QPen(border, 1));
    painter.drawRoundedRect(shape, 6, 6);

    QFont font = this->font();
    font.setWeight(isRecording_ ? QFont::Normal : QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(isRecording_ ? TextStyle::secondary(this) : palette().color(QPalette::Text));
    painter.drawText(rect(), Qt::AlignCenter, label_);
}

}  // namespace mosaro::app

