#pragma once
// The settings window's key-bindings tab ("Tastenkürzel"): the binding profile, its
// summary, the live binding table with a search, the number of chords, and the editor
// sheet for one binding. It keeps no model of its own: the rows, the count, the profile
// and the summary follow the engine's configuration and binding table after every reload.

#include <QPointer>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

#include "app/keys/KeybindingEditorSheet.hpp"
#include "core/keys/ResolvedBinding.hpp"
#include "platform/Subscription.hpp"

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;

namespace mosaro {
class WindowManager;
}

namespace mosaro::app {

class BindingList;

class KeyBindingsTab final : public QWidget {
public:
    explicit KeyBindingsTab(WindowManager& manager, QWidget* parent = nullptr);
    ~KeyBindingsTab() override;

    // The tab's title in the settings window.
    static constexpr const char* title = "Tastenkürzel";

    // The rows the table shows and the selected binding among them.
    std::vector<ResolvedBinding> filteredBindings() const;
    std::optional<ResolvedBinding> selected() const;
    // Opens the editor sheet for a binding (the table's and the footer's edit actions).
    void edit(const ResolvedBinding& binding);

    QLineEdit* searchField() const { return search_; }
    BindingList* list() const { return list_; }
    QLabel* countLabel() const { return count_; }
    QLabel* summaryLabel() const { return summary_; }
    QPushButton* editButton() const { return edit_; }
    QAbstractButton* profileButton(int index) const;
    KeybindingEditorSheet* editor() const { return sheet_.data(); }

private:
    void refreshProfile();
    void refreshRows();
    void updateFooter();

    WindowManager& manager_;
    std::optional<std::string> selection_;
    std::optional<ResolvedBinding> editing_;

    QButtonGroup* profiles_ = nullptr;
    QLabel* summary_ = nullptr;
    QLineEdit* search_ = nullptr;
    BindingList* list_ = nullptr;
    QLabel* count_ = nullptr;
    QPushButton* edit_ = nullptr;
    QPointer<KeybindingEditorSheet> sheet_;

    platform::Subscription configObserver_;
    platform::Subscription bindingsObserver_;
    platform::Subscription unavailableObserver_;
};

}  // namespace mosaro::app
