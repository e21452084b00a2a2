#pragma once
// The tab "Allgemein": the state of the permissions and of tiling, the layout with the
// options of the configured layout, the gaps, the workspaces and the hiding of inactive
// windows, the modifiers, the two remote entrances, starting at login and the configuration
// file. Configuration controls write their one key (see BoundControls); the tiling switch
// and the login switch do not touch the file.

#include <QWidget>

#include "app/settings/SettingsForm.hpp"
#include "platform/Subscription.hpp"

class QCheckBox;
class QLabel;
class QPushButton;

namespace mosaro {
class WindowManager;
}
namespace mosaro::platform {
class CaptureService;
class Opener;
}  // namespace mosaro::platform

namespace mosaro::app {

class GapSlider;

// "Bildschirmaufnahme": granted or missing; while missing, a button that asks for the
// permission and one that opens the system's settings page. Checked again each time the
// row is shown.
class ScreenRecordingRow final : public QWidget {
    Q_OBJECT

public:
    ScreenRecordingRow(platform::CaptureService& capture, platform::Opener& opener, QWidget* parent = nullptr);
    static constexpr const char* settingsAddress =
        "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture";

    bool isGranted() const { return granted_; }
    SymbolLabel* status() const { return status_; }
    QPushButton* requestButton() const { return request_; }
    QPushButton* settingsButton() const { return settings_; }
    void setGranted(bool granted);

protected:
    void showEvent(QShowEvent* event) override;

private:
    platform::CaptureService& capture_;
    bool granted_ = false;
    SymbolLabel* status_ = nullptr;
    QPushButton* request_ = nullptr;
    QPushButton* settings_ = nullptr;
};

// "Status": permissions, the tiling switch and what the engine holds now.
class StatusSection final : public FormSection {
    Q_OBJECT

public:
    explicit StatusSection(WindowManager& manager, QWidget* parent = nullptr);

    SymbolLabel* accessibility() const { return accessibility_; }
    ScreenRecordingRow* screenRecording() const { return screenRecording_; }
    QCheckBox* tiling() const { return tiling_; }
    QLabel* managedWindows() const { return managedWindows_; }
    QLabel* activeWorkspace() const { return activeWorkspace_; }
    QWidget* lastCommandRow() const { return lastCommandRow_; }
    QLabel* lastCommand() const { return lastCommand_; }

private:
    void setTiling(bool on);
    void refresh();

    WindowManager& manager_;
    SymbolLabel* accessibility_ = nullptr;
    ScreenRecordingRow* screenRecording_ = nullptr;
    QCheckBox* tiling_ = nullptr;
    QLabel* managedWindows_ = nullptr;
    QLabel* activeWorkspace_ = nullptr;
    QWidget* lastCommandRow_ = nullptr;
    QLabel* lastCommand_ = nullptr;
    platform::Subscription observers_[4];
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
    platform::Subscription observer_;
};

}  // namespace mosaro::app
