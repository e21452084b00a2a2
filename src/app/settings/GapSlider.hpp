#pragma once
// A slider over a configuration value in whole points (window gaps, border width, corner
// radius) that writes its key once per gesture instead of once per step: while the user
// moves it, the value lives in a draft that only the label follows; the end of the gesture
// writes the draft through the binding (one write, one reload) and clears it.
//
// The end of a gesture: the mouse button released (a drag, or a click on the groove), the
// last key released (auto-repeat does not count), the pointer leaving or the focus going
// after wheel turns, or a pause of `wheelPause` after the last turn of the wheel. A press on
// the handle starts a draft at once, so a drag that ends where it started still writes once.
//
// The label: the title, ": ", the whole number of points (fraction cut off) and " pt"; it
// shows the configured value, also one outside the slider's range, and the draft while one
// exists. A reload while no draft exists shows the new value at once; during a gesture the
// draft wins.

#include <QSlider>
#include <QWidget>

#include <initializer_list>
#include <optional>

#include "engine/SettingsBinding.hpp"
#include "platform/Clock.hpp"
#include "platform/Subscription.hpp"

class QLabel;

namespace mosaro::app {

class GapSlider final : public QWidget {
    Q_OBJECT

public:
    // `scheduler` times the pause after the wheel.
    GapSlider(const QString& title, SettingBinding<double> value, int minimum, int maximum,
              platform::Scheduler& scheduler, QWidget* parent = nullptr);

    static constexpr double wheelPause = 0.4;  // seconds

    QString labelText() const;
    // Gives the sliders of one section labels of one width, so that their tracks line up.
    static void alignLabels(std::initializer_list<GapSlider*> sliders);
    QSlider* slider() const { return slider_; }
    const std::optional<double>& draft() const { return draft_; }

    // The slider's reports: a value the user moved it to, the start and the end of an edit.
    void moved(int value);
    void editBegan();
    void editEnded();
    // Shows the configured value (nothing happens to a draft).
    void refresh();

private:
    class Control;
    double shownValue() const;
    void showValue();
    void wheelTurned();

    QString title_;
    SettingBinding<double> value_;
    platform::Scheduler& scheduler_;
    QSlider* slider_ = nullptr;
    QLabel* label_ = nullptr;
    std::optional<double> draft_;
    platform::Subscription wheelPauseTask_;
    platform::Subscription observer_;
};

// The label of a value in whole units: the fraction cut off toward zero, "—" for a value
// that has no whole number (not finite, or beyond the 64-bit range).
QString wholeNumberText(double value);

}  // namespace mosaro::app
