#pragma once
// The tab "Darstellung": the master badge, the focus ring with its sizes and colours, the
// marker of the newest window, the animation keys, and what the tray icon shows.
// The notes name the chords as they are configured now, and say which keys change nothing
// under X11 (the inactive border colour, the animations).
// Rows that depend on a switch (the badge's text and clicks, the animation's duration) are
// there only while the configuration has the switch on; their keys keep their values.

#include <QWidget>

#include "app/settings/SettingsForm.hpp"
#include "platform/Subscription.hpp"

namespace mosaro {
class WindowManager;
}

namespace mosaro::app {

class BoundSlider;
class ColorRow;
class GapSlider;

class AppearanceSettingsTab final : public SettingsForm {
    Q_OBJECT

public:
    explicit AppearanceSettingsTab(WindowManager& manager, QWidget* parent = nullptr);

    QWidget* badgeTextRow() const { return badgeTextRow_; }
    LiveTextField* badgeText() const { return badgeText_; }
    QWidget* badgeClicks() const { return badgeClicks_; }
    GapSlider* borderSize() const { return borderSize_; }
    GapSlider* rounding() const { return rounding_; }
    ColorRow* colorRow(const QString& title) const;
    BoundSlider* duration() const { return duration_; }
    QLabel* trayIconLayout() const { return trayIconLayout_; }
    QLabel* ringNote() const { return ringNote_; }
    QLabel* newestNote() const { return newestNote_; }
    QLabel* inactiveNote() const { return inactiveNote_; }
    QLabel* animationsNote() const { return animationsNote_; }

private:
    void refresh();

    WindowManager& manager_;
    QWidget* badgeTextRow_ = nullptr;
    LiveTextField* badgeText_ = nullptr;
    QWidget* badgeClicks_ = nullptr;
    GapSlider* borderSize_ = nullptr;
    GapSlider* rounding_ = nullptr;
    ColorRow* colors_[3] = {};
    BoundSlider* duration_ = nullptr;
    QLabel* trayIconLayout_ = nullptr;
    QLabel* ringNote_ = nullptr;
    QLabel* newestNote_ = nullptr;
    QLabel* inactiveNote_ = nullptr;
    QLabel* animationsNote_ = nullptr;
    platform::Subscription observer_;
    platform::Subscription bindingsObserver_;
};

}  // namespace mosaro::app
