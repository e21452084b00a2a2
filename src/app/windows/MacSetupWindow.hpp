#pragma once
// The window of the setup assistant: the eleven checks as a checklist. A pass gathers the
// facts once, evaluates every check and then reveals one row per tick (0.16 s on the
// engine's scheduler), so the user sees the list being worked through. A pass runs when the
// window first shows, when the application becomes active again and on "Erneut prüfen"
// (which stays disabled while a pass runs); a new pass or closing the window cancels the
// running one.

#include <QTime>
#include <QWidget>

#include <functional>
#include <optional>

#include "app/windows/SceneWindow.hpp"
#include "core/setup/MacSetupFacts.hpp"
#include "core/setup/MacSetupRun.hpp"
#include "platform/Subscription.hpp"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace mosaro {
class WindowManager;
}

namespace mosaro::app {

class RoundedPanel;

class MacSetupWindow final : public SceneWindow {
public:
    using FactsSource = std::function<MacSetupFacts()>;

    // `facts` gathers the facts of one pass; by default from the engine and /proc.
    explicit MacSetupWindow(WindowManager& manager, FactsSource facts = {});
    static constexpr int minimumWidth = 560;
    static constexpr int minimumHeight = 620;
    static constexpr double revealInterval = 0.16;

    // Starts a new pass from the first row (the application became active again).
    void applicationBecameActive() { startPass(); }

    const MacSetupRun& run() const { return run_; }
    const std::optional<QTime>& checkedAt() const { return checkedAt_; }
    // What the banner and the caption show now.
    QString headlineText() const;
    QString captionText() const;
    QPushButton* refreshButton() const { return refresh_; }
    // The row widgets in check order.
    QWidget* row(int index) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void startPass();
    void reveal();
    void render();

    WindowManager& manager_;
    FactsSource facts_;
    MacSetupRun run_;
    std::optional<QTime> checkedAt_;
    platform::Subscription pending_;  // the next reveal of the running pass
    bool shownOnce_ = false;

    RoundedPanel* banner_ = nullptr;
    QWidget* spinner_ = nullptr;
    QWidget* bannerMark_ = nullptr;
    QLabel* headline_ = nullptr;
    QPushButton* refresh_ = nullptr;
    QLabel* caption_ = nullptr;
    QVBoxLayout* list_ = nullptr;
};

}  // namespace mosaro::app
