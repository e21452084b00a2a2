#pragma once
// The diagnostics window: one captured report in four tabs (overview, applications,
// displays, history) and its plain text for the clipboard. The report is captured when the
// window opens and again on "Neu aufnehmen"; until the first capture a progress indicator
// fills the window. The history tab follows the engine's live history instead.

#include <functional>
#include <memory>
#include <optional>

#include "app/windows/SceneWindow.hpp"
#include "diagnostics/DiagnosticsReport.hpp"

class QLabel;
class QPushButton;
class QStackedWidget;
class QTabWidget;

namespace mosaro {
class WindowManager;
class ProcessSource;
class DisplayHardwareProvider;
class SystemFacts;
}  // namespace mosaro

namespace mosaro::app {

namespace diagnostics {
class OverviewTab;
class ApplicationsTab;
class DisplaysTab;
class HistoryTab;
}  // namespace diagnostics

class DiagnosticsWindow final : public SceneWindow {
public:
    using Capture = std::function<DiagnosticsReport()>;

    // Captures from /proc, the X server's displays and the system's facts.
    explicit DiagnosticsWindow(WindowManager& manager);
    // Captures with the given function (tests).
    DiagnosticsWindow(WindowManager& manager, Capture capture);
    ~DiagnosticsWindow() override;

    static constexpr int minimumWidth = 760;
    static constexpr int minimumHeight = 620;

    // Takes a new report and shows it.
    void capture();
    // Puts the report's plain text on the clipboard.
    void copyReport();

    const std::optional<DiagnosticsReport>& report() const { return report_; }
    QTabWidget* tabs() const { return tabs_; }
    bool showsProgress() const;
    QLabel* capturedLabel() const { return captured_; }
    QPushButton* copyButton() const { return copy_; }
    diagnostics::ApplicationsTab* applicationsTab() const { return applications_; }
    diagnostics::DisplaysTab* displaysTab() const { return displays_; }
    diagnostics::HistoryTab* historyTab() const { return history_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();

    WindowManager& manager_;
    struct Sources;
    std::unique_ptr<Sources> sources_;
    Capture capture_;
    std::optional<DiagnosticsReport> report_;

    QStackedWidget* pages_ = nullptr;
    QLabel* captured_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QPushButton* copy_ = nullptr;
    diagnostics::OverviewTab* overview_ = nullptr;
    diagnostics::ApplicationsTab* applications_ = nullptr;
    diagnostics::DisplaysTab* displays_ = nullptr;
    diagnostics::HistoryTab* history_ = nullptr;
};

}  // namespace mosaro::app
