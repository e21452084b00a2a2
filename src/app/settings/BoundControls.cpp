/*
 * Implements the three bound controls and percentText. Each control writes through its ValueAccess
 * as soon as the user changes it, then calls refresh, which reads the value back and sets the
 * widget inside quietly. The same refresh runs from the configuration observer kept in observer_
 * and once at construction. The slider maps between its integer positions and the value through
 * divisor_, the stepper moves by one inside minimum_…maximum_, and both show their label
 * function's text for the value read, not for the widget's position.
 */
#include "app/settings/BoundControls.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include <algorithm>

#include "app/settings/GapSlider.hpp"
#include "core/support/Geometry.hpp"

namespace mosaro::app {

// Example: 0.456 becomes 45.6, and the label shows "45".
QString percentText(double ratio) { return wholeNumberText(ratio * 100); }

// ------------------------------------------------------------------ BoundToggle

BoundToggle::BoundToggle(const QString& text, WindowManager& manager, ValueAccess<bool> value, QWidget* parent)
    : QCheckBox(text, parent), value_(std::move(value)) {
    // Refreshing right after the write puts the box back on the value read after the write,
    // whatever the write did.
    connect(this, &QCheckBox::toggled, this, [this](bool on) {
        value_.write(on);
        refresh();
    });
    // The subscription lives in observer_, so the box follows every configuration the manager
    // loads for as long as the widget exists.
    observer_ = manager.config.observe([this](const MosaroConfig&) { refresh(); });
    refresh();
}

void BoundToggle::refresh() {
    const bool on = value_.read();
    quietly(this, [on](QCheckBox* box) { box->setChecked(on); });
}

// ------------------------------------------------------------------ BoundSlider

BoundSlider::BoundSlider(WindowManager& manager, ValueAccess<double> value, int minimum, int maximum, double divisor,
                         Label label, QWidget* parent)
    : QWidget(parent), value_(std::move(value)), divisor_(divisor), label_(std::move(label)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    text_ = new QLabel(this);
    text_->setTextFormat(Qt::PlainText);
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setRange(minimum, maximum);
    slider_->setSingleStep(1);
    // The page step is a sixth of the range, at least one: a range of 0…20 steps by 3.
    slider_->setPageStep(std::max(1, (maximum - minimum) / 6));
    guardWheel(slider_);
    row->addWidget(text_);
    row->addWidget(slider_, 1);
    connect(slider_, &QSlider::valueChanged, this, [this](int position) {
        // Position to value: position 7 with divisor 20 writes 0.35.
        value_.write(position / divisor_);
        refresh();
    });
    observer_ = manager.config.observe([this](const MosaroConfig&) { refresh(); });
    refresh();
    // Wide enough for the longest value of the range, so that the slider does not move.
    int widest = 0;
    // Only the labels of the two ends are measured: a range of 0…20 with divisor 20 measures
    // label_(0) and label_(1).
    for (const int end : {minimum, maximum})
        widest = std::max(widest, text_->fontMetrics().horizontalAdvance(label_(end / divisor_)));
    text_->setMinimumWidth(widest + 4);
}

QString BoundSlider::labelText() const { return text_->text(); }

void BoundSlider::refresh() {
    const double v = value_.read();
    // Value to position: 0.35 times 20 is 7. A scaled value above the maximum pins the handle
    // there. A value below the minimum, or NaN (every comparison is false), leaves it at the
    // minimum.
    const double scaled = v * divisor_;
    int position = slider_->minimum();
    if (scaled > slider_->maximum()) position = slider_->maximum();
    else if (scaled >= slider_->minimum()) position = static_cast<int>(roundedInt64(scaled).value_or(slider_->minimum()));
    quietly(slider_, [position](QSlider* s) { s->setValue(position); });
    text_->setText(label_(v));
}

// ------------------------------------------------------------------ BoundStepper

BoundStepper::BoundStepper(WindowManager& manager, ValueAccess<std::int64_t> value, std::int64_t minimum,
                           std::int64_t maximum, Label label, QWidget* parent)
    : QWidget(parent), value_(std::move(value)), minimum_(minimum), maximum_(maximum), label_(std::move(label)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    text_ = new QLabel(this);
    text_->setTextFormat(Qt::PlainText);
    minus_ = new QToolButton(this);
    minus_->setText(QStringLiteral("−"));
    minus_->setAccessibleName(QStringLiteral("Weniger"));
    plus_ = new QToolButton(this);
    plus_->setText(QStringLiteral("+"));
    plus_->setAccessibleName(QStringLiteral("Mehr"));
    for (QToolButton* button : {minus_, plus_}) {
        button->setFixedSize(26, 22);
        button->setAutoRepeat(false);
    }
    row->addWidget(text_);
    row->addStretch(1);
    row->addWidget(minus_);
    row->addWidget(plus_);
    connect(minus_, &QToolButton::clicked, this, [this] { step(-1); });
    connect(plus_, &QToolButton::clicked, this, [this] { step(+1); });
    observer_ = manager.config.observe([this](const MosaroConfig&) { refresh(); });
    refresh();
}

QString BoundStepper::labelText() const { return text_->text(); }

void BoundStepper::step(std::int64_t by) {
    const std::int64_t current = value_.read();
    // A value beyond the range (the file may hold one) steps back into it.
    const std::int64_t next = std::clamp(by < 0 ? std::min(current, maximum_ + 1) - 1 : std::max(current, minimum_ - 1) + 1,
                                         minimum_, maximum_);
    value_.write(next);
    refresh();
}

void BoundStepper::refresh() {
    const std::int64_t current = value_.read();
    text_->setText(label_(current));
    // The buttons are disabled at the ends, so a value outside the range still offers only the
    // step that leads back in: 15 in 1…10 enables minus and not plus.
    minus_->setEnabled(current > minimum_);
    plus_->setEnabled(current < maximum_);
}

}  // namespace mosaro::app
