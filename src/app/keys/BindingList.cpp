/*
 * Shows key bindings in a flat four-column tree and keeps the selection as a binding id rather
 * than as a row. setBindings stores the rows, rebuilds the items and reselects the stored id
 * through selectRow; setSelection reselects without a rebuild. refreshing_ is set around these
 * programmatic changes so the itemSelectionChanged handler reports only selections the user makes.
 * Double click, Return and the context menu entry all resolve an id to a stored binding through
 * row and hand a copy to onEdit.
 */
#include "app/keys/BindingList.hpp"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>

#include "app/SymbolIcon.hpp"
#include "app/keys/BindingRows.hpp"
#include "app/keys/TextStyle.hpp"

namespace mosaro::app {

namespace {
// Each item stores its binding id under this role in the shortcut column; idOf reads it back from
// the same column.
constexpr int idRole = Qt::UserRole + 1;
QString qs(const std::string& text) { return QString::fromStdString(text); }
}  // namespace

BindingList::BindingList(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("bindingList"));
    setColumnCount(4);
    setHeaderLabels({QStringLiteral("Kürzel"), QStringLiteral("Aktion"), QStringLiteral("Dispatcher"), QStringLiteral("Quelle")});
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAlternatingRowColors(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setContextMenuPolicy(Qt::CustomContextMenu);

    QHeaderView* head = header();
    head->setSectionsMovable(false);
    head->setStretchLastSection(false);
    head->setMinimumSectionSize(50);
    head->setSectionResizeMode(shortcutColumn, QHeaderView::Interactive);
    head->setSectionResizeMode(actionColumn, QHeaderView::Stretch);
    head->setSectionResizeMode(dispatcherColumn, QHeaderView::Stretch);
    head->setSectionResizeMode(sourceColumn, QHeaderView::Interactive);
    setColumnWidth(shortcutColumn, 110);
    setColumnWidth(sourceColumn, 60);

    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] {
        // Programmatic clears and reselections run with refreshing_ set and are not forwarded, so
        // selection_ and the host's callback change only on user input.
        if (refreshing_) return;
        const auto items = selectedItems();
        // With single selection there is at most one item; an empty list means the user cleared
        // the selection, and selection_ becomes empty.
        selection_ = items.isEmpty() ? std::nullopt : idOf(items.first());
        if (onSelectionChanged) onSelectionChanged(selection_);
    });
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) { activate(idOf(item)); });
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        QTreeWidgetItem* item = itemAt(position);
        // A click outside any row passes no id, which yields an empty menu that is never shown.
        // The menu is freed with deleteLater after exec returns.
        QMenu* menu = makeContextMenu(item ? idOf(item) : std::nullopt);
        if (!menu->isEmpty()) menu->exec(viewport()->mapToGlobal(position));
        menu->deleteLater();
    });
}

// Searches bindings_ linearly by id. The returned pointer points into bindings_ and is invalid
// once setBindings replaces the vector.
const ResolvedBinding* BindingList::row(const std::optional<std::string>& id) const {
    if (!id) return nullptr;
    for (const auto& binding : bindings_)
        if (binding.id() == *id) return &binding;
    return nullptr;
}

std::optional<std::string> BindingList::idOf(const QTreeWidgetItem* item) const {
    if (!item) return std::nullopt;
    return item->data(shortcutColumn, idRole).toString().toStdString();
}

void BindingList::setBindings(std::vector<ResolvedBinding> bindings, const std::vector<UnavailableChord>& unavailable) {
    bindings_ = std::move(bindings);
    // clear() emits selection changes, and refreshing_ keeps them from overwriting selection_.
    // selectRow then uses that stored id to find the same binding among the new rows.
    refreshing_ = true;
    clear();
    QFont shortcutFont = TextStyle::monospaced(this);
    shortcutFont.setBold(true);
    const QFont dispatcherFont = TextStyle::monospaced(this, 0.8);
    const QFont sourceFont = TextStyle::caption(this);
    const QColor secondary = TextStyle::secondary(this);
    const QColor tertiary = TextStyle::tertiary(this);
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(bindings_.size()));
    for (const auto& binding : bindings_) {
        auto* item = new QTreeWidgetItem({qs(BindingRows::shortcut(binding)), qs(BindingRows::action(binding)),
                                          qs(BindingRows::dispatcher(binding)), qs(BindingRows::source(binding))});
        item->setData(shortcutColumn, idRole, qs(binding.id()));
        item->setFont(shortcutColumn, shortcutFont);
        if (BindingRows::isDimmed(binding)) item->setForeground(actionColumn, secondary);
        item->setToolTip(actionColumn, item->text(actionColumn));
        item->setFont(dispatcherColumn, dispatcherFont);
        item->setForeground(dispatcherColumn, secondary);
        item->setToolTip(dispatcherColumn, item->text(dispatcherColumn));
        item->setFont(sourceColumn, sourceFont);
        item->setForeground(sourceColumn, tertiary);
        // A chord found among the unavailable ones overrides the styling above. The shortcut is
        // struck through in orange, the action gets a suffix and turns orange, and every column's
        // tool tip becomes the refusal reason, including the action and dispatcher tips just set.
        if (const auto refused = UnavailableChord::find(unavailable, binding.modifiers, binding.keyCode)) {
            QFont struck = shortcutFont;
            struck.setStrikeOut(true);
            item->setFont(shortcutColumn, struck);
            item->setForeground(shortcutColumn, TextStyle::orange());
            item->setText(actionColumn, item->text(actionColumn) + QStringLiteral(" \u2014 nicht verf\u00FCgbar"));
            item->setForeground(actionColumn, TextStyle::orange());
            for (int column = 0; column < columnCount(); ++column) item->setToolTip(column, qs(refused->reasonText()));
        }
        items.append(item);
    }
    addTopLevelItems(items);
    // Chords are written out ("Alt+Umschalt+Herunter"): the column grows to the longest one.
    setColumnWidth(shortcutColumn, std::max(columnWidth(shortcutColumn), sizeHintForColumn(shortcutColumn)));
    // If no new row carries selection_, nothing is selected, but selection_ keeps the id, so
    // selection() still returns it.
    selectRow();
    refreshing_ = false;
}

void BindingList::setSelection(const std::optional<std::string>& id) {
    selection_ = id;
    refreshing_ = true;
    selectRow();
    refreshing_ = false;
}

// Clears first so no stale highlight survives. It then selects, makes current and scrolls to the
// first item whose id equals selection_; nothing is selected when selection_ is empty or matches
// no item.
void BindingList::selectRow() {
    clearSelection();
    if (!selection_) return;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = topLevelItem(i);
        if (idOf(item) == selection_) {
            setCurrentItem(item);
            item->setSelected(true);
            scrollToItem(item);
            return;
        }
    }
}

QMenu* BindingList::makeContextMenu(const std::optional<std::string>& id) {
    auto* menu = new QMenu(this);
    if (const ResolvedBinding* binding = row(id)) {
        // The binding is copied and captured by value, so the action still has its binding if the
        // rows are replaced before it fires.
        const ResolvedBinding target = *binding;
        menu->addAction(SymbolIcon::icon("pencil"), QStringLiteral("Bearbeiten \u2026"), this, [this, target] {
            if (onEdit) onEdit(target);
        });
    }
    return menu;
}

void BindingList::activate(const std::optional<std::string>& id) {
    if (const ResolvedBinding* binding = row(id); binding && onEdit) {
        const ResolvedBinding target = *binding;  // the callback may replace the rows
        onEdit(target);
    }
}

void BindingList::mousePressEvent(QMouseEvent* event) {
    // A right click opens the row's menu without selecting the row.
    if (event->button() == Qt::RightButton) {
        // The press is accepted and not passed on to QTreeWidget, whose handler is what would
        // change the selection and the current item.
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void BindingList::keyPressEvent(QKeyEvent* event) {
    // The keypad flag is masked out so the keypad's Enter counts like Return. Any other modifier,
    // such as Shift+Return, falls through to the tree's own handling. Activation uses the stored
    // selection_ id, not the current item.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        activate(selection_);
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

}  // namespace mosaro::app
