/*
 * Implements the gap slider's cycle of draft, then write. Control, a QSlider subclass, forwards
 * the ends of mouse, key, wheel, leave and focus gestures to the owner, while the slider's own
 * signals report moves, presses and releases. moved and editBegan fill draft_, editEnded writes it
 * once through value_ and clears it, and refresh places the handle only while no draft exists.
 * wheelPauseTask_ is shared by the wheel path, the leave check and editEnded, which clears it.
 */
#include "app/settings/GapSlider.hpp"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>

#include <algorithm>

#include "app/settings/SettingsForm.hpp"
#include "core/support/Geometry.hpp"

namespace mosaro::app {

// Example: 12.9 shows "12", −0.5 shows "0", and NaN shows "—".
QString wholeNumberText(double value) {
    const auto whole = truncatedInt64(value);
    return whole ? QString::number(*whole) : QStringLiteral("—");
}

// The slider itself, reporting the ends of the user's gestures to its owner.
class GapSlider::Control final : public QSlider {
public:
    explicit Control(GapSlider& owner) : QSlider(Qt::Horizontal, &owner), owner_(owner) {}

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        QSlider::mouseReleaseEvent(event);
        owner_.editEnded();
    }
    void keyReleaseEvent(QKeyEvent* event) override {
        QSlider::keyReleaseEvent(event);
        // Holding a key sends repeated releases; only the final release, which is not a repeat,
        // ends the edit.
        if (!event->isAutoRepeat()) owner_.editEnded();
    }
    void wheelEvent(QWheelEvent* event) override {
        QSlider::wheelEvent(event);
        // The base handler runs first, so any step it took has already set the draft through
        // valueChanged when wheelTurned checks it.
        owner_.wheelTurned();
    }
    void leaveEvent(QEvent* event) override {
        QSlider::leaveEvent(event);
        // A pending wheel pause marks a wheel gesture in progress, and leaving the slider ends
        // that gesture at once; otherwise leaving does nothing.
        if (owner_.wheelPauseTask_) owner_.editEnded();
    }
    void focusOutEvent(QFocusEvent* event) override {
        QSlider::focusOutEvent(event);
        if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason) owner_.editEnded();
    }

private:
    GapSlider& owner_;
};

GapSlider::GapSlider(const QString& title, SettingBinding<double> value, int minimum, int maximum,
                     platform::Scheduler& scheduler, QWidget* parent)
    : QWidget(parent), title_(title), value_(std::move(value)), scheduler_(scheduler) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    label_ = new QLabel(this);
    label_->setTextFormat(Qt::PlainText);
    // Wide enough for every value of the range, so that the slider does not move.
    label_->setMinimumWidth(label_->fontMetrics().horizontalAdvance(title_ + QStringLiteral(": 888 pt")) + 4);
    slider_ = new Control(*this);
    slider_->setRange(minimum, maximum);
    slider_->setSingleStep(1);
    // The page step is an eighth of the range, at least one: a range of 0…40 steps by 5.
    slider_->setPageStep(std::max(1, (maximum - minimum) / 8));
    slider_->setObjectName(QStringLiteral("slider:") + title_);
    guardWheel(slider_);
    row->addWidget(label_);
    row->addWidget(slider_, 1);

    connect(slider_, &QSlider::valueChanged, this, [this](int v) { moved(v); });
    connect(slider_, &QSlider::sliderPressed, this, [this] { editBegan(); });
    connect(slider_, &QSlider::sliderReleased, this, [this] { editEnded(); });
    observer_ = value_.observe([this](const double&) { refresh(); });
    refresh();
}

// Every label gets the widest minimum width of the group, so the longest title sets the width for
// all of them.
void GapSlider::alignLabels(std::initializer_list<GapSlider*> sliders) {
    int widest = 0;
    for (const GapSlider* s : sliders) widest = std::max(widest, s->label_->minimumWidth());
    for (GapSlider* s : sliders) s->label_->setMinimumWidth(widest);
}

double GapSlider::shownValue() const { return draft_ ? *draft_ : value_.get(); }

QString GapSlider::labelText() const { return label_->text(); }

void GapSlider::showValue() { label_->setText(title_ + QStringLiteral(": ") + wholeNumberText(shownValue()) + QStringLiteral(" pt")); }

void GapSlider::refresh() {
    if (!draft_) {
        const double v = value_.get();
        // A value beyond the range puts the handle at that end; NaN at the start.
        int position = slider_->minimum();
        // Example with a range of 0…40: 55 puts the handle at 40, 12.6 rounds to 13, and −3 and
        // NaN stay at 0, while the label still shows the stored value.
        if (v > slider_->maximum()) position = slider_->maximum();
        else if (v >= slider_->minimum()) position = static_cast<int>(roundedInt64(v).value_or(slider_->minimum()));
        quietly(slider_, [position](QSlider* s) { s->setValue(position); });
    }
    showValue();
}

void GapSlider::moved(int value) {
    draft_ = value;
    // Any drag, key or wheel step stores the slider's integer position as the draft: position 12
    // shows "12 pt" while nothing is written yet.
    showValue();
}

void GapSlider::editBegan() {
    // Seeding the draft from the stored value lets a press without a move still write once; a
    // draft already made by moves is kept.
    if (!draft_) draft_ = value_.get();
    showValue();
}

void GapSlider::wheelTurned() {
    if (!draft_) return;  // the wheel did not move it (already at an end)
    // Each turn schedules editEnded wheelPause seconds later and keeps the task in
    // wheelPauseTask_, which leaveEvent checks.
    wheelPauseTask_ = scheduler_.schedule(platform::Duration(wheelPause), [this] { editEnded(); });
}

void GapSlider::editEnded() {
    // During a drag, the reports from release, key, leave and focus are ignored; sliderReleased
    // ends the edit once the handle is let go.
    if (slider_->isSliderDown()) return;  // the drag goes on
    // Clearing the pending pause means a later exit of the pointer no longer counts as the end of
    // a wheel gesture.
    wheelPauseTask_.reset();
    if (!draft_) return;
    const double value = *draft_;
    // The draft is cleared before the write, so the refresh triggered by the reload moves the
    // handle to the stored value instead of skipping it.
    draft_.reset();
    value_.set(value);  // one write and one reload; the reload refreshes the slider
    refresh();
}

}  // namespace mosaro::app
