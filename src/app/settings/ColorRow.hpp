#pragma once
// A colour setting of the appearance tab: a colour well and a hexadecimal text field side
// by side over one colour key. Colours stay text in the configuration: the field writes the
// text exactly as typed (every change), the well writes the "#RRGGBB" spelling of the
// colour picked (every pick); nothing normalises a stored value on its own.
//
// The well shows the colour the text names, or the accent colour when the text names none;
// an eight-digit text keeps its opacity in the well, but the well offers no opacity, so a
// pick always writes six digits.

#include <QColor>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/SettingsBinding.hpp"
#include "platform/Subscription.hpp"

class QLineEdit;

namespace mosaro::app {

// The colour a text names: blanks and tabs trimmed at both ends (line breaks stay), one "#"
// dropped, then six hexadecimal digits RRGGBB (opaque) or eight AARRGGBB, read as one
// unsigned 32-bit number (an optional "+", or "-" before zeros only, counts as a digit
// place). Anything else, the three- and four-digit shorthands among it, names no colour.
std::optional<QColor> colorFromHex(std::string_view text);
// "#RRGGBB" of a colour in sRGB: each component times 255, rounded half away from zero and
// held to 0…255, as two upper-case digits; the opacity is dropped. None for an invalid
// colour or a component that is not a number.
std::optional<std::string> hexString(const QColor& colour);

// The well: a swatch that opens the colour chooser (without opacity) when pressed.
class ColorWell final : public QToolButton {
    Q_OBJECT

public:
    explicit ColorWell(QWidget* parent = nullptr);
    void setColour(const QColor& colour);
    QColor colour() const { return colour_; }
    std::function<void(const QColor&)> picked;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void choose();
    QColor colour_;
};

class ColorRow final : public QWidget {
    Q_OBJECT

public:
    ColorRow(const QString& title, SettingBinding<std::string> hex, QWidget* parent = nullptr);

    QString title() const { return title_; }
    ColorWell* well() const { return well_; }
    QLineEdit* field() const { return field_; }
    // The colour the well shows: the stored text's colour, else the accent colour.
    QColor wellColour() const;
    // What picking `colour` with the well does: one write of its "#RRGGBB", none when the
    // colour has no such spelling.
    void pick(const QColor& colour);
    void refresh();

private:
    QString title_;
    SettingBinding<std::string> hex_;
    ColorWell* well_ = nullptr;
    QLineEdit* field_ = nullptr;
    platform::Subscription observer_;
};

}  // namespace mosaro::app
