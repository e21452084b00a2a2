#pragma once
// The text styles and colours of the key-binding views: secondary and tertiary text,
// footnote, caption and callout sizes, monospaced fonts, and the warning colours.

#include <QColor>
#include <QFont>
#include <QWidget>

namespace mosaro::app {

struct TextStyle {
    static QColor primary(const QWidget* widget);
    static QColor secondary(const QWidget* widget);
    static QColor tertiary(const QWidget* widget);
    static QColor accent(const QWidget* widget);
    static QColor orange();
    static QColor green();
    static QColor grey();

    // The widget's font scaled (footnote 0.85, caption 0.8, callout 0.95, title 1.45).
    static QFont scaled(const QWidget* widget, double factor);
    static QFont footnote(const QWidget* widget) { return scaled(widget, 0.85); }
    static QFont caption(const QWidget* widget) { return scaled(widget, 0.8); }
    static QFont callout(const QWidget* widget) { return scaled(widget, 0.95); }
    static QFont title(const QWidget* widget);
    // The system's fixed-width font at the widget's size, or at `factor` of it.
    static QFont monospaced(const QWidget* widget, double factor = 1.0);

    // Sets the text colour of a label-like widget.
    static void setTextColour(QWidget* widget, const QColor& colour);
};

}  // namespace mosaro::app
