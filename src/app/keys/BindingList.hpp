#pragma once
// The table of key bindings shared by the settings' key-bindings tab and the cheat sheet:
// one row per binding in the given order, columns "Kürzel", "Aktion", "Dispatcher" and
// "Quelle", single selection by the binding's row identity, and "Bearbeiten …" from a
// row's context menu, a double click or the Return key.
//
// The host owns the rows and the selection: it pushes them in (which reports nothing
// back) and hears about the user's selection and edit requests through the callbacks.

#include <QTreeWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/keys/ResolvedBinding.hpp"
#include "core/keys/UnavailableChord.hpp"

class QMenu;

namespace mosaro::app {

class BindingList final : public QTreeWidget {
public:
    explicit BindingList(QWidget* parent = nullptr);

    enum Column { shortcutColumn, actionColumn, dispatcherColumn, sourceColumn };

    // The rows; the row of the current selection is selected again when it is among them.
    // A row whose chord is among `unavailable` shows its chord struck through in orange, says
    // "nicht verfügbar" after its action and the reason in its tool tips.
    void setBindings(std::vector<ResolvedBinding> bindings, const std::vector<UnavailableChord>& unavailable = {});
    const std::vector<ResolvedBinding>& bindings() const { return bindings_; }
    // Selects the row of `id` (none, or an id no row has: nothing selected) and scrolls to it.
    void setSelection(const std::optional<std::string>& id);
    const std::optional<std::string>& selection() const { return selection_; }

    // The user selected a row or cleared the selection.
    std::function<void(const std::optional<std::string>&)> onSelectionChanged;
    // Asked to edit a row; unset: rows cannot be opened.
    std::function<void(const ResolvedBinding&)> onEdit;

    // The context menu for the row of `id`: "Bearbeiten …" when a row has that id, else
    // empty. The caller owns the menu.
    QMenu* makeContextMenu(const std::optional<std::string>& id);
    // The primary action (double click, Return) on the row of `id`.
    void activate(const std::optional<std::string>& id);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    const ResolvedBinding* row(const std::optional<std::string>& id) const;
    std::optional<std::string> idOf(const QTreeWidgetItem* item) const;
    void selectRow();

    std::vector<ResolvedBinding> bindings_;
    std::optional<std::string> selection_;
    bool refreshing_ = false;
};

}  // namespace mosaro::app
