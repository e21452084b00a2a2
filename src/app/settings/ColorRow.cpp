/*
 * Converts between colour texts and QColor, and builds the colour row widgets. colorFromHex trims
 * the text, parses it through hexNumber and hexDigit, and splits the number into bytes; hexString
 * goes the other way through byteOf. ColorWell paints the swatch and hands a chosen colour to its
 * picked callback. ColorRow wires that callback to pick, which writes through hex_, while its text
 * field writes hex_ on every change. Each change of hex_ comes back through the observer, and
 * refresh then repaints the well and resets the field from the stored text.
 */
#include "app/settings/ColorRow.hpp"

#include <QColorDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/settings/SettingsForm.hpp"
#include "core/support/Geometry.hpp"
#include "core/support/Text.hpp"

namespace mosaro::app {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // −1 marks a character that is no hexadecimal digit; hexNumber rejects the whole text on it.
    return -1;
}

// The text as one unsigned 32-bit number in base 16: digits only, after an optional "+"
// (or a "-" when the number is zero).
std::optional<std::uint32_t> hexNumber(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // The sum is kept in 64 bits and checked after each digit, so the check runs before the value
    // could wrap: the nine digits "1FFFFFFFF" exceed 0xFFFFFFFF and give none.
    std::uint64_t value = 0;
    for (const char c : text) {
        const int digit = hexDigit(c);
        if (digit < 0) return std::nullopt;
        value = value * 16 + static_cast<std::uint64_t>(digit);
        if (value > 0xFFFFFFFFu) return std::nullopt;
    }
    // A "-" passes only when every digit is zero, so "-000000" reads as 0.
    if (negative && value != 0) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

std::optional<int> byteOf(float component) {
    // Example: 0.5 scales to 127.5 and rounds to 128. An extended component of 1.2 scales to 306
    // and is held at 255. NaN or infinity gives none.
    const double scaled = static_cast<double>(component) * 255.0;
    if (!std::isfinite(scaled)) return std::nullopt;
    return static_cast<int>(std::clamp(roundHalfAwayFromZero(scaled), 0.0, 255.0));
}

}  // namespace

std::optional<QColor> colorFromHex(std::string_view text) {
    std::string_view rest = text::trimView(text);
    if (!rest.empty() && rest.front() == '#') rest.remove_prefix(1);
    // Any sign stays in rest, so it counts toward the length checked below.
    const auto number = hexNumber(rest);
    if (!number) return std::nullopt;
    // Example: "#1A2B3C" reads as 0x1A2B3C, giving red 26, green 43 and blue 60; "801A2B3C" also
    // gives an alpha of 0x80, which is 128.
    const int red = static_cast<int>((*number >> 16) & 0xFF);
    const int green = static_cast<int>((*number >> 8) & 0xFF);
    const int blue = static_cast<int>(*number & 0xFF);
    // The length decides the reading. Six characters are opaque RGB, eight put the top byte into
    // alpha, and any other length names no colour even when the number parsed.
    if (rest.size() == 6) return QColor::fromRgb(red, green, blue);
    if (rest.size() == 8) return QColor::fromRgb(red, green, blue, static_cast<int>((*number >> 24) & 0xFF));
    return std::nullopt;
}

std::optional<std::string> hexString(const QColor& colour) {
    if (!colour.isValid()) return std::nullopt;
    // Qt's colours are sRGB; the extended form keeps components beyond 0…1, the other
    // models are converted.
    const QColor rgb = (colour.spec() == QColor::Rgb || colour.spec() == QColor::ExtendedRgb) ? colour : colour.toRgb();
    std::string out = "#";
    static constexpr std::string_view digits = "0123456789ABCDEF";
    // Alpha is never read, so a translucent colour loses its opacity here.
    for (const float component : {rgb.redF(), rgb.greenF(), rgb.blueF()}) {
        const auto byte = byteOf(component);
        if (!byte) return std::nullopt;
        // The high nibble comes first, then the low one: byte 128 becomes "80".
        out += digits[static_cast<std::size_t>(*byte >> 4)];
        out += digits[static_cast<std::size_t>(*byte & 0xF)];
    }
    return out;
}

// ------------------------------------------------------------------ ColorWell

ColorWell::ColorWell(QWidget* parent) : QToolButton(parent) {
    setFixedSize(44, 24);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Farbe wählen"));
    connect(this, &QToolButton::clicked, this, [this] { choose(); });
}

void ColorWell::setColour(const QColor& colour) {
    colour_ = colour;
    update();
}

void ColorWell::choose() {
    auto* dialog = new QColorDialog(colour_, this);
    // The chooser hides alpha, matching hexString, which writes no opacity.
    dialog->setOption(QColorDialog::ShowAlphaChannel, false);
    // The dialog frees itself when it closes, so each press builds a fresh one.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QColorDialog::colorSelected, this, [this](const QColor& chosen) {
        // picked may be empty; then a choice does nothing.
        if (picked) picked(chosen);
    });
    dialog->open();
}

void ColorWell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The rectangle is inset by half a pixel, so the one-pixel pen lands on whole pixels.
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor edge = palette().color(QPalette::WindowText);
    // The border is drawn at a quarter opacity at rest and at half while the button is held down.
    edge.setAlphaF(isDown() ? 0.5f : 0.25f);
    painter.setPen(QPen(edge, 1));
    painter.setBrush(palette().color(QPalette::Button));
    painter.drawRoundedRect(outer, 5, 5);
    // At the fixed 44×24 size the swatch is 36×16, so the checkerboard below draws 8 columns and 4
    // rows of 5-pixel squares, and the clip trims the overhang.
    const QRectF swatch = outer.adjusted(3.5, 3.5, -3.5, -3.5);
    QPainterPath clip;
    clip.addRoundedRect(swatch, 3, 3);
    painter.setClipPath(clip);
    if (colour_.alpha() < 255) {  // a checkerboard shows the opacity
        for (int y = 0; y * 5 < swatch.height(); ++y)
            for (int x = 0; x * 5 < swatch.width(); ++x)
                painter.fillRect(QRectF(swatch.left() + x * 5, swatch.top() + y * 5, 5, 5),
                                 (x + y) % 2 ? QColor(0xcc, 0xcc, 0xcc) : QColor(Qt::white));
    }
    // Painted over the checkerboard, a translucent colour blends with it, while an opaque one
    // covers it.
    painter.fillRect(swatch, colour_);
}

// ------------------------------------------------------------------ ColorRow

ColorRow::ColorRow(const QString& title, SettingBinding<std::string> hex, QWidget* parent)
    : QWidget(parent), title_(title), hex_(std::move(hex)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* label = new QLabel(title_, this);
    label->setTextFormat(Qt::PlainText);
    well_ = new ColorWell(this);
    well_->setObjectName(QStringLiteral("well:") + title_);
    well_->picked = [this](const QColor& colour) { pick(colour); };
    // The field hands every text change straight to hex_ unchecked; only a pick from the well goes
    // through hexString.
    auto* field = new LiveTextField([this](const std::string& text) { hex_.set(text); }, this);
    field->setObjectName(QStringLiteral("hex:") + title_);
    field->setPlaceholderText(QStringLiteral("#RRGGBB"));
    field->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    field->setFixedWidth(100);
    field_ = field;
    row->addWidget(label);
    row->addStretch(1);
    row->addWidget(well_, 0, Qt::AlignVCenter);
    row->addWidget(field_, 0, Qt::AlignVCenter);
    // Writes from both the field and the well come back through this observer, so the well and the
    // field are updated by the same refresh.
    observer_ = hex_.observe([this](const std::string&) { refresh(); });
    refresh();
}

QColor ColorRow::wellColour() const {
    // Falls back on the palette's Highlight colour when the text names no colour, for example an
    // empty or a three-digit text.
    return colorFromHex(hex_.get()).value_or(palette().color(QPalette::Highlight));
}

void ColorRow::pick(const QColor& colour) {
    const auto text = hexString(colour);
    // hexString gives none for an invalid colour or a component that is not finite; then nothing
    // is written.
    if (!text) return;
    hex_.set(*text);
}

void ColorRow::refresh() {
    well_->setColour(wellColour());
    // field_ was created as a LiveTextField in the constructor, so the cast holds.
    static_cast<LiveTextField*>(field_)->setStoredText(hex_.get());
}

}  // namespace mosaro::app
