#pragma once
// The first-steps window shown when the platform reports that Mosaro may not control other
// windows yet: three steps, a live status row that follows the engine's permission flag,
// and buttons to open the system's settings page, the guide, or to close. It closes itself
// as soon as the permission is there, also when it already is when the window appears.

#include <QWidget>

#include "app/windows/SceneWindow.hpp"
#include "platform/Subscription.hpp"

class QLabel;
class QProgressBar;

namespace mosaro {
class WindowManager;
}

namespace mosaro::app {

// One numbered step; text between double asterisks is shown bold.
class StepRow final : public QWidget {
public:
    StepRow(int number, const QString& text, QWidget* parent = nullptr);
    // The step's text as rich text: escaped, with **…** turned bold.
    static QString richText(const QString& markdown);
};

// Waiting (orange hourglass, spinner) or granted (green seal), on a tinted rounded field.
class StatusRow final : public QWidget {
public:
    explicit StatusRow(bool granted, QWidget* parent = nullptr);
    void setGranted(bool granted);
    bool granted() const { return granted_; }
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool granted_ = false;
    QLabel* symbol_ = nullptr;
    QLabel* text_ = nullptr;
    QProgressBar* spinner_ = nullptr;
};

class OnboardingWindow final : public SceneWindow {
public:
    explicit OnboardingWindow(WindowManager& manager);
    static constexpr int contentWidth = 520;
    // The system settings page that lists the applications allowed to control the computer.
    static constexpr const char* settingsAddress =
        "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";

    StatusRow* statusRow() const { return status_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    WindowManager& manager_;
    StatusRow* status_ = nullptr;
    platform::Subscription grantedObserver_;
};

}  // namespace mosaro::app
