/*
 * Derives text colours and fonts from a widget's palette and font, so the key-binding views follow
 * light and dark palettes. secondary and tertiary are WindowText at reduced alpha, and orange,
 * green and grey are fixed. scaled multiplies the point size, and monospaced borrows that size.
 * setTextColour writes both text roles of the widget's palette.
 */
#include "app/keys/TextStyle.hpp"

#include <QFontDatabase>
#include <QPalette>

namespace mosaro::app {

namespace {

QColor withAlpha(QColor colour, double alpha) {
    colour.setAlphaF(static_cast<float>(alpha));
    return colour;
}

}  // namespace

QColor TextStyle::primary(const QWidget* widget) { return widget->palette().color(QPalette::WindowText); }
// Black WindowText, for example, becomes black at 0.62 alpha; white text on a dark palette becomes
// white at 0.62.
QColor TextStyle::secondary(const QWidget* widget) { return withAlpha(primary(widget), 0.62); }
QColor TextStyle::tertiary(const QWidget* widget) { return withAlpha(primary(widget), 0.42); }
QColor TextStyle::accent(const QWidget* widget) { return widget->palette().color(QPalette::Highlight); }
QColor TextStyle::orange() { return {0xe6, 0x7e, 0x00}; }
QColor TextStyle::green() { return {0x28, 0xa7, 0x45}; }
QColor TextStyle::grey() { return {0x8e, 0x8e, 0x93}; }

QFont TextStyle::scaled(const QWidget* widget, double factor) {
    QFont font = widget->font();
    // Fonts set in pixels keep their size.
    if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * factor);
    return font;
}

QFont TextStyle::title(const QWidget* widget) {
    QFont font = scaled(widget, 1.45);
    font.setBold(true);
    return font;
}

QFont TextStyle::monospaced(const QWidget* widget, double factor) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QFont base = scaled(widget, factor);
    // If the widget's font is sized in pixels, the fixed-width font keeps the system's own size.
    if (base.pointSizeF() > 0) font.setPointSizeF(base.pointSizeF());
    return font;
}

void TextStyle::setTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    // Both roles are set because labels paint with WindowText while text-editing widgets paint
    // with Text.
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

}  // namespace mosaro::app
