/*
 * Provides the shared settings look and the pieces the tabs build from. Style helpers take a
 * widget's text colour and font and make lighter colours and smaller fonts from them. Small
 * factories make footnotes, link buttons and symbol buttons. SymbolLabel, LiveTextField,
 * FormSection with its painted FormBox, and the scrolling SettingsForm are defined here. A
 * SettingsForm keeps its sections in a column above a final stretch. Each FormSection stacks a
 * header, a FormBox whose layout holds the rows, and a footer layout. QueuedRebuild and guardWheel
 * are independent helpers for tabs that remove rows from inside handlers or contain
 * wheel-sensitive controls.
 */
#include "app/settings/SettingsForm.hpp"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "app/SymbolIcon.hpp"

namespace mosaro::app {

namespace settingsStyle {

namespace {
// Keeps the palette's hue and changes only the alpha. For example, black text at 0.62 becomes a
// grey that still follows dark and light palettes.
QColor textWithAlpha(const QWidget* widget, double alpha) {
    QColor c = widget->palette().color(QPalette::WindowText);
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

// Scales whichever size the font defines: points as a real number, pixels rounded down with a
// floor of 8. For example, 13 px × 0.82 = 10.66 gives 10, and 9 px × 0.82 = 7.38 gives 8. A font
// with neither size is returned unchanged.
QFont scaled(const QWidget* widget, double factor) {
    QFont font = widget->font();
    if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * factor);
    else if (font.pixelSize() > 0) font.setPixelSize(std::max(8, static_cast<int>(font.pixelSize() * factor)));
    return font;
}
}  // namespace

QColor secondary(const QWidget* widget) { return textWithAlpha(widget, 0.62); }
QColor tertiary(const QWidget* widget) { return textWithAlpha(widget, 0.45); }
QFont footnoteFont(const QWidget* widget) { return scaled(widget, 0.88); }
QFont captionFont(const QWidget* widget) { return scaled(widget, 0.82); }

// Both roles are set, so plain labels (WindowText) and text-entry widgets (Text) both take the
// colour.
void setTextColour(QWidget* widget, const QColor& colour) {
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::Text, colour);
    widget->setPalette(p);
}

}  // namespace settingsStyle

namespace {

class WheelGuard final : public QObject {
public:
    using QObject::QObject;

protected:
    // Only wheel events are filtered; a focused control gets them as usual. For an unfocused
    // control the filter returns true, so the control never turns. The event is still marked
    // ignored, so Qt keeps passing it up the parent chain to the scroll area.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Wheel) return false;
        auto* control = static_cast<QWidget*>(watched);
        if (control->hasFocus()) return false;
        event->ignore();  // handed on to the scrolling page
        return true;
    }
};

}  // namespace

void guardWheel(QWidget* control) {
    // StrongFocus lets a click or Tab give the focus, but not the wheel, so the first turn over an
    // unfocused control cannot focus it and then change it. The filter is parented to the control,
    // so it is deleted with it.
    control->setFocusPolicy(Qt::StrongFocus);
    control->installEventFilter(new WheelGuard(control));
}

// pending_ turns any number of requests into one queued call. It is cleared before rebuild_ runs,
// so a request made during the rebuild schedules another one instead of being lost. The call is
// queued on context_, so Qt drops it if context_ is destroyed first.
void QueuedRebuild::request() {
    if (pending_) return;
    pending_ = true;
    QMetaObject::invokeMethod(
        context_,
        [this] {
            pending_ = false;
            rebuild_();
        },
        Qt::QueuedConnection);
}

QLabel* makeFootnote(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    // Plain text keeps help strings from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(settingsStyle::footnoteFont(label));
    settingsStyle::setTextColour(label, settingsStyle::secondary(label));
    return label;
}

QPushButton* makeLinkButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0px 2px; color: palette(link); }"
                                         "QPushButton:hover { text-decoration: underline; }"));
    return button;
}

QPushButton* makeSymbolButton(std::string_view symbol, const QString& text, QWidget* parent) {
    auto* button = new QPushButton(SymbolIcon::icon(symbol), text, parent);
    return button;
}

void makeSelectable(QLabel* label) {
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setCursor(Qt::IBeamCursor);
}

// ------------------------------------------------------------------ SymbolLabel

SymbolLabel::SymbolLabel(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    icon_ = new QLabel(this);
    text_ = new QLabel(this);
    text_->setTextFormat(Qt::PlainText);
    row->addWidget(icon_, 0, Qt::AlignVCenter);
    row->addWidget(text_, 1, Qt::AlignVCenter);
}

// A colour that is not valid means the palette's text colour. The icon side is the text's line
// height minus 2, at least 12: a height of 16 gives 14, a height of 12 gives 12. The pixmap is
// drawn at the device pixel ratio so it stays sharp on high-density screens.
void SymbolLabel::set(std::string_view symbol, const QString& text, const QColor& colour) {
    symbol_ = std::string(symbol);
    text_->setText(text);
    const QColor tint = colour.isValid() ? colour : palette().color(QPalette::WindowText);
    const int side = std::max(12, text_->fontMetrics().height() - 2);
    icon_->setPixmap(SymbolIcon::drawn(symbol, tint).pixmap(QSize(side, side), devicePixelRatioF()));
    icon_->setFixedSize(side, side);
    settingsStyle::setTextColour(text_, tint);
}

QString SymbolLabel::text() const { return text_->text(); }

// ------------------------------------------------------------------ LiveTextField

LiveTextField::LiveTextField(std::function<void(const std::string&)> changed, QWidget* parent)
    : QLineEdit(parent), changed_(std::move(changed)) {
    // textEdited fires only for the user's typing, never for setText, so showing a stored value
    // never calls changed_.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) { changed_(utf8(text)); });
}

// The stored value is kept even while the field has the focus, so that focusOutEvent can put it
// back later.
void LiveTextField::setStoredText(const std::string& text) {
    stored_ = text;
    if (!hasFocus()) quietly(this, [&](QLineEdit* field) { field->setText(qs(stored_)); });
}

// The base handler runs first. A popup (such as the context menu) or a switch of the active window
// keeps the typed text. Any other loss of focus puts the last stored value back if the text
// differs from it, with signals blocked.
void LiveTextField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    const bool left = event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason;
    if (left && text() != qs(stored_))
        quietly(this, [&](QLineEdit* field) { field->setText(qs(stored_)); });
}

// ------------------------------------------------------------------ FormSection

namespace {

// The rounded box of a section, with a thin line between two visible rows.
class FormBox final : public QWidget {
public:
    explicit FormBox(QWidget* parent) : QWidget(parent) {}

protected:
    // The frame is inset by half a pixel so the 1-pixel pen lands on pixel centres. The separator
    // alpha, 0.10, replaces the edge colour's 0.14. A line is drawn above every visible row except
    // the first, in the middle of the spacing gap: with spacing 12 and a row top at 50, the line
    // is at y = 44. The cast relies on FormSection giving the box a QVBoxLayout.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPalette& p = palette();
        QColor fill = p.color(QPalette::Base);
        QColor edge = p.color(QPalette::WindowText);
        edge.setAlphaF(0.14f);
        painter.setPen(QPen(edge, 1));
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        QColor line = edge;
        line.setAlphaF(0.10f);
        painter.setPen(QPen(line, 1));
        bool first = true;
        auto* column = static_cast<QVBoxLayout*>(layout());
        for (int i = 0; i < column->count(); ++i) {
            QWidget* row = column->itemAt(i)->widget();
            if (!row || row->isHidden()) continue;
            if (!first) {
                const double y = row->geometry().top() - column->spacing() / 2.0;
                painter.drawLine(QPointF(12, y), QPointF(width() - 12, y));
            }
            first = false;
        }
    }
};

// The stretch between the two widgets pushes the field to the trailing edge, whatever the label's
// width.
QWidget* rowOf(QWidget* parent, QWidget* leading, QWidget* trailing) {
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    line->addWidget(leading, 0, Qt::AlignVCenter);
    line->addStretch(1);
    line->addWidget(trailing, 0, Qt::AlignVCenter);
    return row;
}

}  // namespace

FormSection::FormSection(const QString& header, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    header_ = new QLabel(header, this);
    QFont font = header_->font();
    font.setBold(true);
    header_->setFont(font);
    header_->setContentsMargins(4, 0, 0, 0);
    // An empty header is hidden, so a section without a title takes no space above its box.
    header_->setVisible(!header.isEmpty());
    column->addWidget(header_);

    box_ = new FormBox(this);
    rows_ = new QVBoxLayout(box_);
    rows_->setContentsMargins(12, 8, 12, 8);
    rows_->setSpacing(12);
    column->addWidget(box_);

    footer_ = new QVBoxLayout;
    footer_->setContentsMargins(4, 0, 4, 0);
    footer_->setSpacing(3);
    column->addLayout(footer_);
}

void FormSection::setHeader(const QString& text) {
    header_->setText(text);
    header_->setVisible(!text.isEmpty());
}

QString FormSection::header() const { return header_->text(); }

// The row is parented to the box so that FormBox draws a separator above it. Its object name is
// "row:" plus the label.
QWidget* FormSection::addRow(const QString& label, QWidget* field) {
    auto* title = new QLabel(label, box_);
    title->setTextFormat(Qt::PlainText);
    QWidget* row = rowOf(box_, title, field);
    row->setObjectName(QStringLiteral("row:") + label);
    rows_->addWidget(row);
    return row;
}

QWidget* FormSection::addWidget(QWidget* widget) {
    // Reparenting to the box puts the widget inside the rounded frame and under the separator
    // logic, wherever it was created.
    widget->setParent(box_);
    rows_->addWidget(widget);
    return widget;
}

QLabel* FormSection::addNote(const QString& text) {
    auto* note = makeFootnote(text, box_);
    rows_->addWidget(note);
    return note;
}

QLabel* FormSection::addFooter(const QString& text) {
    // Parented to the section, not the box, so the note stands under the frame without a
    // separator.
    auto* note = makeFootnote(text, this);
    footer_->addWidget(note);
    return note;
}

// ------------------------------------------------------------------ SettingsForm

SettingsForm::SettingsForm(QWidget* parent) : QScrollArea(parent) {
    // Because the widget is resizable, the content's width follows the viewport; together with the
    // hidden horizontal bar, long texts wrap instead of scrolling sideways.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    content_ = new QWidget;
    content_->setBackgroundRole(QPalette::Window);
    column_ = new QVBoxLayout(content_);
    column_->setContentsMargins(20, 16, 20, 20);
    column_->setSpacing(20);
    // This stretch stays last. addWidget inserts above it, so the sections stay at the top when
    // the page is shorter than the window.
    column_->addStretch(1);
    setWidget(content_);
    viewport()->setBackgroundRole(QPalette::Window);
}

// The section is created without a parent; addWidget then moves it into the content widget.
FormSection* SettingsForm::addSection(const QString& header) { return addSection(new FormSection(header)); }

FormSection* SettingsForm::addSection(FormSection* section) {
    addWidget(section);
    return section;
}

void SettingsForm::addWidget(QWidget* widget) {
    widget->setParent(content_);
    column_->insertWidget(column_->count() - 1, widget);  // above the final stretch
}

}  // namespace mosaro::app
