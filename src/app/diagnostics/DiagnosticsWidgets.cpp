/*
 * Implements the building blocks shared by the diagnostics tabs: palette-based tints, painted
 * cards and badges, and factory functions that return new labels and rows for the caller to put
 * into a layout. Colours are read from the application palette at the moment of the call. The
 * label factories all go through style(), which scales the application font and, except for
 * primary text, recolours the label's palette.
 */
#include "app/diagnostics/DiagnosticsWidgets.hpp"

#include <QApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include <chrono>
#include <map>
#include <memory>

#include "app/LocaleText.hpp"
#include "app/SymbolIcon.hpp"

namespace mosaro::app::diagnostics {

QColor Tint::accent() { return QApplication::palette().color(QPalette::Highlight); }
// Secondary and tertiary are the window text colour at 62% and 42% opacity, so they follow light
// and dark palettes.
QColor Tint::secondary() {
    QColor c = QApplication::palette().color(QPalette::WindowText);
    c.setAlphaF(0.62f);
    return c;
}
QColor Tint::tertiary() {
    QColor c = QApplication::palette().color(QPalette::WindowText);
    c.setAlphaF(0.42f);
    return c;
}

Card::Card(QWidget* parent, double opacity) : QFrame(parent), opacity_(opacity) {}

// The fill is 18% of the text colour scaled by the opacity: the default 0.4 gives 7.2%, and
// emptyNote's 0.25 gives 4.5%. The half-pixel inset keeps the antialiased edge inside the widget.
// No frame is drawn.
void Card::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette().color(QPalette::WindowText);
    fill.setAlphaF(static_cast<float>(0.18 * opacity_));
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.fillPath(path, fill);
}

Badge::Badge(const QString& content, const QColor& colour, QWidget* parent) : QLabel(content, parent), colour_(colour) {
    // With primary, style() leaves the palette alone, so the badge colour set below decides the
    // text colour.
    diagnostics::style(this, FontSize::caption2, TextStyle::primary);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, colour);
    setPalette(pal);
    setContentsMargins(6, 2, 6, 2);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Badge::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = colour_;
    fill.setAlphaF(0.18f);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    // A radius of half the height turns the rectangle into a capsule.
    const qreal radius = height() / 2.0;
    p.drawRoundedRect(QRectF(rect()), radius, radius);
    // The painter is ended before QLabel paints, because only one painter may be active on a
    // widget at a time.
    p.end();
    QLabel::paintEvent(event);
}

void style(QLabel* label, FontSize size, TextStyle textStyle) {
    QFont font = QApplication::font();
    // pointSizeF is -1 when the font size is set in pixels, so 10 points is used instead. With a
    // base of 13, headline is 14.3, caption 11.7 and caption2 about 10.7.
    const qreal base = font.pointSizeF() > 0 ? font.pointSizeF() : 10.0;
    switch (size) {
        case FontSize::headline:
            font.setPointSizeF(base * 1.1);
            font.setWeight(QFont::DemiBold);
            break;
        case FontSize::callout: break;
        case FontSize::caption: font.setPointSizeF(base * 0.9); break;
        case FontSize::caption2: font.setPointSizeF(base * 0.82); break;
    }
    label->setFont(font);
    if (textStyle != TextStyle::primary) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, textStyle == TextStyle::secondary ? Tint::secondary() : Tint::tertiary());
        label->setPalette(pal);
    }
}

QLabel* text(const QString& content, FontSize size, TextStyle textStyle, QWidget* parent) {
    auto* label = new QLabel(content, parent);
    // Plain text keeps titles or names that contain markup from being rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    style(label, size, textStyle);
    return label;
}

QWidget* heading(const QString& title, std::string_view symbol, QLabel** titleLabel) {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* icon = new QLabel;
    icon->setPixmap(SymbolIcon::icon(symbol).pixmap(18, 18));
    row->addWidget(icon);
    auto* label = text(title, FontSize::headline);
    row->addWidget(label);
    row->addStretch(1);
    if (titleLabel) *titleLabel = label;
    return box;
}

QFrame* divider() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    QPalette pal = line->palette();
    QColor c = pal.color(QPalette::WindowText);
    c.setAlphaF(0.15f);
    pal.setColor(QPalette::WindowText, c);
    line->setPalette(pal);
    // The fixed height of 1 keeps layouts from stretching the line.
    line->setFixedHeight(1);
    return line;
}

QWidget* detail(const QString& label, const QString& value) {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(text(label, FontSize::caption, TextStyle::tertiary));
    row->addWidget(text(value, FontSize::caption));
    return box;
}

QWidget* emptyNote(const QString& content) {
    auto* card = new Card(nullptr, 0.25);
    auto* layout = new QHBoxLayout(card);
    layout->setContentsMargins(10, 10, 10, 10);
    auto* label = text(content, FontSize::callout, TextStyle::secondary);
    label->setObjectName(QStringLiteral("emptyNote"));
    label->setWordWrap(true);
    layout->addWidget(label, 1);
    return card;
}

QString localeTime(platform::WallTime time, const char* skeleton) { return LocaleText::time(time, skeleton); }

}  // namespace mosaro::app::diagnostics
