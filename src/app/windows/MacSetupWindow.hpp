#pragma once
// The window of the setup assistant: the eleven checks as a checklist. A pass gathers the
// facts once, evaluates every check and then reveals one row per tick (0.16 s on a precise
// timer), so the user sees the list being worked through; each reveal fades the row's
// result in and grows its mark from nothing (0.15 s, ease-out), and the banner's tint
// follows the overall status (0.2 s, ease-out). A pass runs when the window first shows,
// when the application becomes active again and on "Erneut prüfen" (which stays disabled
// while a pass runs); a new pass or closing the window cancels the running one. The list
// scrolls, so that the window works from its minimum size up on any screen.

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "app/windows/SceneWindow.hpp"
#include "core/setup/MacSetupFacts.hpp"
#include "core/setup/MacSetupRun.hpp"
#include "platform/Clock.hpp"
#include "platform/Subscription.hpp"

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace mosaro {
class WindowManager;
}

namespace mosaro::app {

class RoundedPanel;

namespace setup {
class CheckRow;
}

class MacSetupWindow final : public SceneWindow {
public:
    using FactsSource = std::function<MacSetupFacts()>;

    // `facts` gathers the facts of one pass; by default from the engine and /proc. `pace`
    // times the reveals; by default the engine's scheduler (in the application the precise
    // timers of Qt's event loop).
    explicit MacSetupWindow(WindowManager& manager, FactsSource facts = {}, platform::Scheduler* pace = nullptr);
    ~MacSetupWindow() override;

    static constexpr int minimumWidth = 560;
    static constexpr int minimumHeight = 620;
    static constexpr double revealInterval = 0.16;
    // Milliseconds of the reveal of a row and of the banner's change of tint.
    static constexpr int revealAnimation = 150;
    static constexpr int bannerAnimation = 200;

    // Starts a new pass from the first row (the application became active again).
    void applicationBecameActive() { startPass(); }

    const MacSetupRun& run() const { return run_; }
    const std::optional<platform::WallTime>& checkedAt() const { return checkedAt_; }
    // What the banner and the caption show now.
    QString headlineText() const;
    QString captionText() const;
    QPushButton* refreshButton() const { return refresh_; }
    QScrollArea* listArea() const { return scroll_; }
    // The row widgets in check order.
    QWidget* row(int index) const;
    int rowCount() const { return static_cast<int>(rows_.size()); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void startPass();
    void reveal();
    void scheduleReveal();
    void buildRows();
    void renderBanner();

    WindowManager& manager_;
    FactsSource facts_;
    platform::Scheduler* pace_;
    MacSetupRun run_;
    std::optional<platform::WallTime> checkedAt_;
    platform::Subscription pending_;  // the next reveal of the running pass
    bool shownOnce_ = false;
    bool leftApplication_ = false;  // the application was inactive since the window showed

    RoundedPanel* banner_ = nullptr;
    QPointer<QVariantAnimation> bannerTint_;
    std::optional<MacSetupStatus> shownOverall_;
    bool bannerShown_ = false;
    QWidget* spinner_ = nullptr;
    QWidget* bannerMark_ = nullptr;
    QLabel* headline_ = nullptr;
    QPushButton* refresh_ = nullptr;
    QLabel* caption_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* list_ = nullptr;
    std::vector<setup::CheckRow*> rows_;
};

}  // namespace mosaro::app
