#pragma once
// The small building blocks the diagnostics tabs share: rounded cards, capsule badges,
// headings with a symbol, label and value pairs, notes, and the locale's date texts.

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QString>

#include "platform/Clock.hpp"

namespace mosaro::app::diagnostics {

// The tints of the diagnostics views.
struct Tint {
    static QColor orange() { return {232, 126, 30}; }
    static QColor green() { return {46, 160, 67}; }
    static QColor accent();
    static QColor secondary();
    static QColor tertiary();
};

// A rounded rectangle in a faint fill behind its children.
class Card : public QFrame {
public:
    explicit Card(QWidget* parent = nullptr, double opacity = 0.4);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double opacity_;
};

// A text on a capsule of its colour.
class Badge : public QLabel {
public:
    Badge(const QString& text, const QColor& colour, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor colour_;
};

enum class TextStyle { primary, secondary, tertiary };
enum class FontSize { headline, callout, caption, caption2 };

// A label in one of the sizes and colours of the views.
QLabel* text(const QString& content, FontSize size = FontSize::callout, TextStyle style = TextStyle::primary,
             QWidget* parent = nullptr);
void style(QLabel* label, FontSize size, TextStyle style);
// A heading: the symbol's icon and the title in the headline font.
QWidget* heading(const QString& title, std::string_view symbol, QLabel** titleLabel = nullptr);
// A horizontal line between rows.
QFrame* divider();
// A label and its value, four points apart, in the caption font.
QWidget* detail(const QString& label, const QString& value);
// A note in a faint card across the whole width.
QWidget* emptyNote(const QString& content);

// A time in the user's locale, as the locale writes the fields of the skeleton (the date
// field letters of Unicode's date patterns: "jms" hours, minutes and seconds; "dMMMjms"
// with the day and the abbreviated month).
QString localeTime(platform::WallTime time, const char* skeleton);

}  // namespace mosaro::app::diagnostics
