#pragma once
// The tab "Allgemein": the state of the desktop and of tiling, the layout with the
// options of the configured layout, the gaps, the workspaces and the hiding of inactive
// windows, the modifiers, the two remote entrances, starting at login and the configuration
// file. Configuration controls write their one key (see BoundControls); the tiling switch
// and the login switch do not touch the file.

#include <QWidget>

#include <cstdint>
#include <optional>

#include "app/settings/SettingsForm.hpp"
#include "platform/Subscription.hpp"

class QCheckBox;
class QLabel;
class QPushButton;

namespace mosaro {
class WindowManager;
}
namespace mosaro::app {

class GapSlider;

// "Status": what the desktop gives Mosaro (the window manager that carries out its moves, a
// compositor for whole thumbnails), the tiling switch and what the engine holds now. The
// desktop's rows are read again each time the section is shown; the window manager's also
// when the engine's state changes and another one (or none) runs.
class StatusSection final : public FormSection {
    Q_OBJECT

public:
    explicit StatusSection(WindowManager& manager, QWidget* parent = nullptr);

    SymbolLabel* windowManager() const { return windowManager_; }
    SymbolLabel* compositor() const { return compositor_; }
    QCheckBox* tiling() const { return tiling_; }
    QLabel* managedWindows() const { return managedWindows_; }
    QLabel* activeWorkspace() const { return activeWorkspace_; }
    QWidget* lastCommandRow() const { return lastCommandRow_; }
    QLabel* lastCommand() const { return lastCommand_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setTiling(bool on);
    void refresh();
    void refreshDesktop(bool readAfresh);

    WindowManager& manager_;
    SymbolLabel* windowManager_ = nullptr;
    SymbolLabel* compositor_ = nullptr;
    // The window manager the row shows (absent: none ran); unset before the first reading.
    std::optional<std::optional<std::uint64_t>> shownWindowManager_;
    QCheckBox* tiling_ = nullptr;
    QLabel* managedWindows_ = nullptr;
    QLabel* activeWorkspace_ = nullptr;
    QWidget* lastCommandRow_ = nullptr;
    QLabel* lastCommand_ = nullptr;
    platform::Subscription observers_[3];
};

class GeneralSettingsTab final : public SettingsForm {
    Q_OBJECT

public:
    explicit GeneralSettingsTab(WindowManager& manager, QWidget* parent = nullptr);

    StatusSection* statusSection() const { return status_; }
    QLabel* layoutSummary() const { return summary_; }
    QLabel* signatureOption() const { return signature_; }
    GapSlider* gapsIn() const { return gapsIn_; }
    GapSlider* gapsOut() const { return gapsOut_; }
    QCheckBox* launchAtLogin() const { return launchAtLogin_; }
    SymbolLabel* approvalHint() const { return approvalHint_; }
    QLabel* focusNote() const { return focusNote_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshLayoutTexts();
    void refreshApprovalHint();

    WindowManager& manager_;
    StatusSection* status_ = nullptr;
    QLabel* summary_ = nullptr;
    QLabel* signature_ = nullptr;
    GapSlider* gapsIn_ = nullptr;
    GapSlider* gapsOut_ = nullptr;
    QCheckBox* launchAtLogin_ = nullptr;
    SymbolLabel* approvalHint_ = nullptr;
    QLabel* focusNote_ = nullptr;
    platform::Subscription observer_;
};

}  // namespace mosaro::app
