#pragma once
// The key-binding cheat sheet: every binding the engine resolves, with a search, the
// editor sheet, and the lookup mode. While this window is the active window, a pressed
// combination with a modifier does not fire its hot key: the row that holds it is
// selected and the status bar says what it does or that it is free. The hot keys are
// suspended exactly while lookup mode is on and given back on every way out: the window
// losing activation, being hidden or closed, and the application quitting.

#include <QPointer>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

#include "app/keys/KeybindingEditorSheet.hpp"
#include "app/windows/SceneWindow.hpp"
#include "core/keys/ShortcutLookup.hpp"
#include "platform/Subscription.hpp"

class QLabel;
class QLineEdit;
class QPushButton;

namespace mosaro {
class WindowManager;
}

namespace mosaro::app {

class BindingList;

// The bar at the bottom: icon, message and a tinted rounded background.
class LookupStatusBar final : public QWidget {
public:
    explicit LookupStatusBar(QWidget* parent = nullptr);
    void setState(bool isActive, const std::optional<ShortcutLookupResult>& lookup);
    QString message() const;
    QString symbol() const { return symbol_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* icon_ = nullptr;
    QLabel* message_ = nullptr;
    QString symbol_;
    QColor background_;
};

class CheatSheetWindow final : public SceneWindow {
public:
    explicit CheatSheetWindow(WindowManager& manager);
    ~CheatSheetWindow() override;
    static constexpr int minimumWidth = 560;
    static constexpr int minimumHeight = 520;

    // Lookup mode on or off; the engine's shortcut capture follows it.
    void setLookup(bool active);
    // A key press while the window is shown: true when it was taken as a lookup.
    bool handle(KeyModifiers modifiers, KeyCode keyCode);

    bool isLookupActive() const { return isLookupActive_; }
    const std::optional<ShortcutLookupResult>& lookup() const { return lookup_; }
    const std::optional<std::string>& selection() const { return selection_; }
    std::vector<ResolvedBinding> filtered() const;
    std::optional<ResolvedBinding> selected() const;
    void edit(const ResolvedBinding& binding);

    QLineEdit* searchField() const { return search_; }
    BindingList* list() const { return list_; }
    LookupStatusBar* statusBar() const { return status_; }
    QLabel* profileLine() const { return profileLine_; }
    QPushButton* editButton() const { return edit_; }
    KeybindingEditorSheet* editor() const { return sheet_.data(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void startMonitor();
    void stopLookup();
    void refreshHeader();
    void refreshRows();
    void refreshFooter();

    WindowManager& manager_;
    std::optional<std::string> selection_;
    std::optional<ResolvedBinding> editing_;
    std::optional<ShortcutLookupResult> lookup_;
    bool isLookupActive_ = false;
    bool monitoring_ = false;

    QLabel* profileLine_ = nullptr;
    QPushButton* edit_ = nullptr;
    QLineEdit* search_ = nullptr;
    BindingList* list_ = nullptr;
    LookupStatusBar* status_ = nullptr;
    QPointer<KeybindingEditorSheet> sheet_;

    platform::Subscription configObserver_;
    platform::Subscription bindingsObserver_;
    platform::Subscription unavailableObserver_;
};

}  // namespace mosaro::app
