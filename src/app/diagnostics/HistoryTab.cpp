/*
 * Shows the engine's window-operation history as a filterable, searchable table kept in step with
 * the log. HistoryModel keeps the shown records newest first. refresh resets it from the log's
 * filtered records whenever the filter, the search or the history itself is reset. follow, which
 * runs on each history notification, prepends only the records newer than lastSeen_ that pass the
 * filter, and drops rows older than the log's oldest record. The selection is held as record ids
 * in selection_. selectRows pushes it into the view and readSelection reads it back, with filling_
 * stopping selection changes made by code from overwriting it. Column widths are refitted whenever
 * the table's viewport is resized.
 */
#include "app/diagnostics/HistoryTab.hpp"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QStackedWidget>
#include <QAbstractTableModel>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <deque>
#include <limits>
#include <map>

#include "app/LocaleText.hpp"
#include "app/SymbolIcon.hpp"
#include "app/diagnostics/DiagnosticsWidgets.hpp"
#include "engine/WindowManager.hpp"

namespace mosaro::app::diagnostics {

namespace {

// Passing the length explicitly means the view need not be null-terminated.
QString q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Every cell answers idRole with its record's id, which readSelection uses to turn selected rows
// back into ids.
constexpr int idRole = Qt::UserRole + 1;

// Carries the source name that InitiatorDelegate draws as the cell's second line.
constexpr int sourceRole = Qt::UserRole + 2;

// The "Auslöser" cell: the initiator with its symbol, the source below it in a smaller,
// fainter font. Drawn by a delegate: the table may hold thousands of rows.
class InitiatorDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        background.text.clear();
        background.icon = QIcon();
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &background, painter);

        const bool selected = option.state & QStyle::State_Selected;
        // Insets the content 6 pixels horizontally and 3 vertically from the cell edges.
        const QRect area = option.rect.adjusted(6, 3, -6, -3);
        const QFontMetrics metrics(option.font);
        QFont small = option.font;
        small.setPointSizeF(small.pointSizeF() * 0.9);
        const QFontMetrics smallMetrics(small);
        const int top = area.top() + (area.height() - metrics.height() - 1 - smallMetrics.height()) / 2;

        const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
        // A 14x14 icon is centred on the first line, and that line's text starts 18 pixels in
        // (icon plus a 4-pixel gap).
        icon.paint(painter, QRect(area.left(), top + (metrics.height() - 14) / 2, 14, 14));
        // Saving and restoring the painter keeps the pen and font changes from reaching the cells
        // painted after this one.
        painter->save();
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setFont(option.font);
        painter->drawText(QRect(area.left() + 18, top, area.width() - 18, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          metrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, area.width() - 18));
        QColor faint = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        // The source line uses the normal text colour (or the highlighted-text colour when
        // selected) at 62% opacity.
        faint.setAlphaF(0.62f);
        painter->setPen(faint);
        painter->setFont(small);
        painter->drawText(QRect(area.left(), top + metrics.height() + 1, area.width(), smallMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          smallMetrics.elidedText(index.data(sourceRole).toString(), Qt::ElideRight, area.width()));
        painter->restore();
    }
};


}  // namespace

// The table's rows: the shown records, newest first. A new record goes in at the top and
// dropped old ones leave at the bottom, each as one change of the model, so that the view
// touches only what changed.
class HistoryModel final : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Only the invisible root has rows, which keeps the model a flat table.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : static_cast<int>(records_.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 5; }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        // Only horizontal titles are provided, since the vertical header is hidden.
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        static const char* const titles[] = {"Zeit", "Auslöser", "Operation", "Fenster", "Details"};
        return section >= 0 && section < 5 ? QString::fromUtf8(titles[section]) : QVariant();
    }

    QVariant data(const QModelIndex& index, int role) const override {
        // Guards against indexes left over from before a removal.
        if (!index.isValid() || index.row() >= rowCount()) return {};
        const WindowOperationRecord& record = records_[static_cast<std::size_t>(index.row())];
        // idRole is answered for every column before the column switch, so selectedRows(0) can
        // read ids from column 0.
        if (role == idRole) return QVariant::fromValue<qint64>(record.id);
        switch (index.column()) {
            case 0:
                if (role == Qt::DisplayRole) return LocaleText::time(record.date, "dMMMjms");
                break;
            case 1: {
                const bool byUser = record.initiator() == OperationInitiator::user;
                if (role == Qt::DisplayRole) return q(displayName(record.initiator()));
                // Both icons are built once per model and reused for every row.
                if (role == Qt::DecorationRole) return byUser ? userIcon_ : systemIcon_;
                if (role == sourceRole) return q(displayName(record.source));
                break;
            }
            case 2:
                if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return QString::fromStdString(record.operation.displayName());
                // Icons are cached by symbol name, so thousands of rows do not each build a new
                // icon.
                if (role == Qt::DecorationRole) return operationIcon(std::string(record.operation.symbolName()));
                break;
            case 3:
                if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return QString::fromStdString(record.windowSummary());
                break;
            case 4:
                if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
                    return record.detail ? QString::fromStdString(*record.detail) : QString();
                // Dims the details column.
                if (role == Qt::ForegroundRole) return Tint::secondary();
                break;
            default: break;
        }
        return {};
    }

    const std::deque<WindowOperationRecord>& records() const { return records_; }

    void reset(std::deque<WindowOperationRecord> records) {
        beginResetModel();
        records_ = std::move(records);
        endResetModel();
    }

    // Puts records in at the top; `newestFirst` in the order they are shown.
    void prepend(std::vector<const WindowOperationRecord*> newestFirst) {
        // Returning early avoids announcing an insert whose last row comes before its first.
        if (newestFirst.empty()) return;
        beginInsertRows({}, 0, static_cast<int>(newestFirst.size()) - 1);
        // Iterating in reverse leaves the newest record at row 0. For example, newest-first c, b,
        // a pushes a, then b, then c to the front, giving c, b, a.
        for (auto it = newestFirst.rbegin(); it != newestFirst.rend(); ++it) records_.push_front(**it);
        endInsertRows();
    }

    // Takes out the rows at the bottom whose records are older than `oldestKept`.
    void dropOlderThan(std::int64_t oldestKept) {
        // Rows are newest first and ids grow over time, so older records sit at the bottom. For
        // example, ids 9, 7, 5, 3 with oldestKept 6 stop at keep = 2, and rows 2 to 3 are removed.
        std::size_t keep = records_.size();
        while (keep > 0 && records_[keep - 1].id < oldestKept) --keep;
        if (keep == records_.size()) return;
        beginRemoveRows({}, static_cast<int>(keep), static_cast<int>(records_.size()) - 1);
        records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(keep), records_.end());
        endRemoveRows();
    }

private:
    // The map is mutable because data() is const and fills it lazily.
    QIcon operationIcon(const std::string& symbol) const {
        auto it = operationIcons_.find(symbol);
        if (it == operationIcons_.end()) it = operationIcons_.emplace(symbol, SymbolIcon::icon(symbol)).first;
        return it->second;
    }

    std::deque<WindowOperationRecord> records_;
    const QIcon userIcon_ = SymbolIcon::drawn("person.fill", Tint::accent());
    const QIcon systemIcon_ = SymbolIcon::drawn("gearshape.2", Tint::secondary());
    mutable std::map<std::string, QIcon> operationIcons_;
};

std::string_view InitiatorFilters::rawValue(InitiatorFilter filter) {
    switch (filter) {
        case InitiatorFilter::all: return "all";
        case InitiatorFilter::user: return "user";
        case InitiatorFilter::system: return "system";
    }
    // This fallback applies only to values outside the enumerators.
    return "all";
}

std::optional<InitiatorFilter> InitiatorFilters::fromRawValue(std::string_view raw) {
    // Searches allCases in order, so "user" yields user and any unknown text yields nullopt.
    for (auto filter : allCases)
        if (rawValue(filter) == raw) return filter;
    return std::nullopt;
}

QString InitiatorFilters::label(InitiatorFilter filter) {
    switch (filter) {
        case InitiatorFilter::all: return QStringLiteral("Alle");
        case InitiatorFilter::user: return QStringLiteral("Benutzer");
        case InitiatorFilter::system: return QStringLiteral("System");
    }
    return {};
}

std::optional<OperationInitiator> InitiatorFilters::initiator(InitiatorFilter filter) {
    switch (filter) {
        // No value means no restriction by initiator.
        case InitiatorFilter::all: return std::nullopt;
        case InitiatorFilter::user: return OperationInitiator::user;
        case InitiatorFilter::system: return OperationInitiator::system;
    }
    return std::nullopt;
}

HistoryTab::HistoryTab(WindowManager& manager, QWidget* parent) : QWidget(parent), manager_(manager) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Toolbar: the initiator segments and the search.
    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(20, 10, 20, 10);
    toolbar->setSpacing(12);
    auto* segmentBox = new QWidget;
    segmentBox->setAccessibleName(QStringLiteral("Auslöser"));
    auto* segmentRow = new QHBoxLayout(segmentBox);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    segments_ = new QButtonGroup(this);
    segments_->setExclusive(true);
    // Button ids are the indexes into allCases; the idClicked handler and setFilter both depend on
    // this.
    int index = 0;
    for (auto filter : InitiatorFilters::allCases) {
        auto* segment = new QPushButton(InitiatorFilters::label(filter));
        segment->setCheckable(true);
        // filter_ starts as all, so "Alle" starts checked.
        segment->setChecked(filter == filter_);
        // The raw value becomes the object name, so each segment can be found by it.
        segment->setObjectName(q(InitiatorFilters::rawValue(filter)));
        segmentRow->addWidget(segment);
        segments_->addButton(segment, index++);
    }
    toolbar->addWidget(segmentBox);

    auto* searchRow = new QHBoxLayout;
    searchRow->setSpacing(6);
    auto* glass = new QLabel;
    glass->setPixmap(SymbolIcon::drawn("magnifyingglass", Tint::secondary()).pixmap(16, 16));
    searchRow->addWidget(glass);
    search_ = new QLineEdit;
    search_->setPlaceholderText(QStringLiteral("Fenster, Operation oder Auslöser"));
    search_->setFrame(false);
    searchRow->addWidget(search_, 1);
    clearSearch_ = new QToolButton;
    clearSearch_->setIcon(SymbolIcon::drawn("xmark.circle.fill", Tint::secondary()));
    clearSearch_->setAutoRaise(true);
    // The clear button stays hidden until the field holds text, and the textChanged handler keeps
    // it that way.
    clearSearch_->setVisible(false);
    searchRow->addWidget(clearSearch_);
    toolbar->addLayout(searchRow, 1);
    column->addLayout(toolbar);
    column->addWidget(divider());

    // The table, or the placeholder when no record is shown.
    stack_ = new QStackedWidget;
    // The stack's page order matters: the table is added as page 0 and the placeholder as page 1,
    // and showsPlaceholder and updateTexts rely on those indexes.
    model_ = new HistoryModel(this);
    table_ = new QTableView;
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(true);
    table_->setTextElideMode(Qt::ElideRight);
    table_->setShowGrid(false);
    table_->setAlternatingRowColors(true);
    table_->setFrameShape(QFrame::NoFrame);
    table_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    table_->verticalHeader()->setVisible(false);
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed 40-pixel rows give InitiatorDelegate room for its two lines, and every row stays the
    // same height however many there are.
    table_->verticalHeader()->setDefaultSectionSize(40);
    table_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The smallest column minimum (80) becomes the floor for every section.
    table_->horizontalHeader()->setMinimumSectionSize(minimumWidths[4]);
    table_->setItemDelegateForColumn(1, new InitiatorDelegate(table_));
    for (int c = 0; c < 5; ++c) table_->setColumnWidth(c, idealWidths[c]);
    // The filter on the viewport lets eventFilter refit the columns whenever the visible width
    // changes.
    table_->viewport()->installEventFilter(this);
    stack_->addWidget(table_);

    auto* placeholder = new QWidget;
    auto* placeholderColumn = new QVBoxLayout(placeholder);
    placeholderColumn->addStretch(1);
    auto* image = new QLabel;
    image->setPixmap(SymbolIcon::drawn("clock.arrow.circlepath", Tint::secondary()).pixmap(40, 40));
    image->setAlignment(Qt::AlignCenter);
    placeholderColumn->addWidget(image);
    placeholderTitle_ = text({}, FontSize::headline);
    QFont titleFont = placeholderTitle_->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    placeholderTitle_->setFont(titleFont);
    placeholderTitle_->setAlignment(Qt::AlignCenter);
    placeholderColumn->addWidget(placeholderTitle_);
    placeholderDescription_ = text({}, FontSize::callout, TextStyle::secondary);
    placeholderDescription_->setAlignment(Qt::AlignCenter);
    placeholderDescription_->setWordWrap(true);
    placeholderColumn->addWidget(placeholderDescription_);
    placeholderColumn->addStretch(1);
    stack_->addWidget(placeholder);
    column->addWidget(stack_, 1);
    column->addWidget(divider());

    // Footer.
    auto* footerRow = new QHBoxLayout;
    footerRow->setContentsMargins(16, 10, 16, 10);
    copy_ = new QPushButton(SymbolIcon::icon("doc.on.clipboard"), QStringLiteral("Kopieren"));
    copy_->setToolTip(
        QStringLiteral("Die Auswahl — oder, ohne Auswahl, alle angezeigten Einträge — tabulatorgetrennt kopieren."));
    footerRow->addWidget(copy_);
    clearHistory_ = new QPushButton(SymbolIcon::icon("trash"), QStringLiteral("Leeren"));
    {
        QPalette pal = clearHistory_->palette();
        // Destructive: red while it can be pressed, the usual grey while disabled.
        pal.setColor(QPalette::Active, QPalette::ButtonText, QColor(200, 40, 40));
        pal.setColor(QPalette::Inactive, QPalette::ButtonText, QColor(200, 40, 40));
        clearHistory_->setPalette(pal);
    }
    footerRow->addWidget(clearHistory_);
    footerRow->addStretch(1);
    footer_ = text({}, FontSize::caption, TextStyle::tertiary);
    footerRow->addWidget(footer_);
    column->addLayout(footerRow);

    connect(segments_, &QButtonGroup::idClicked, this, [this](int id) {
        // The range check ignores any id outside the three segments.
        if (id >= 0 && id < 3) setFilter(InitiatorFilters::allCases[id]);
    });
    // Every edit of the search field rebuilds the shown records in full through refresh.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& query) {
        clearSearch_->setVisible(!query.isEmpty());
        query_ = query.toStdString();
        refresh();
    });
    // Clearing the field emits textChanged, which hides the clear button and refreshes.
    connect(clearSearch_, &QToolButton::clicked, search_, &QLineEdit::clear);
    // selectionChanged also fires when code changes the selection; readSelection ignores those
    // changes while filling_ is set.
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { readSelection(); });
    connect(copy_, &QPushButton::clicked, this, [this] { copy(); });
    connect(clearHistory_, &QPushButton::clicked, this, [this] { clear(); });

    // Each history notification runs follow, which applies only the difference, rather than
    // refresh.
    subscription_ = manager_.history.observe([this](const WindowOperationLog&) { follow(); });
    // The first fill, and it also sets lastSeen_ so that follow starts after the existing records.
    refresh();
}

HistoryTab::~HistoryTab() = default;

const std::vector<WindowOperationRecord>& HistoryTab::shown() const {
    // Copies the model's deque into a vector on every call; the returned reference stays valid
    // only until the next call.
    shownCopy_.assign(model_->records().begin(), model_->records().end());
    return shownCopy_;
}

std::string HistoryTab::copyText(const std::vector<WindowOperationRecord>& shown, const std::set<std::int64_t>& selection) {
    std::string out(copyHeader);
    for (const auto& record : shown) {
        // An empty selection exports every shown record. Selected ids that are not shown produce
        // no line: with shown 5, 4, 3 and selection {4, 9}, only record 4 follows the header.
        if (!selection.empty() && !selection.contains(record.id)) continue;
        out += '\n';
        out += record.plainTextLine();
    }
    return out;
}

QString HistoryTab::footerText(std::size_t shown, std::size_t total, std::int64_t capacity) {
    // The three numbers are put in as shown, total and capacity, in that order.
    return QStringLiteral("%1 von %2 Einträgen · höchstens %3 · nur im Speicher").arg(shown).arg(total).arg(capacity);
}

void HistoryTab::setFilter(InitiatorFilter filter) {
    filter_ = filter;
    for (int i = 0; i < 3; ++i)
        if (InitiatorFilters::allCases[i] == filter) segments_->button(i)->setChecked(true);
    refresh();
}

void HistoryTab::setSelection(std::set<std::int64_t> selection) {
    selection_ = std::move(selection);
    // Ids that are not currently shown stay in selection_ but mark no row; the next user selection
    // change replaces the set with the rows actually selected.
    selectRows();
}

void HistoryTab::copy() {
    QClipboard* clipboard = QApplication::clipboard();
    // The clipboard is cleared before the new text is set.
    clipboard->clear();
    clipboard->setText(QString::fromStdString(copyText(shown(), selection_)));
}

void HistoryTab::clear() {
    // The selection is emptied first, because the records it named are about to go.
    selection_.clear();
    manager_.clearHistory();
    refresh();
}

QString HistoryTab::placeholderTitle() const { return placeholderTitle_->text(); }
QString HistoryTab::placeholderDescription() const { return placeholderDescription_->text(); }
bool HistoryTab::showsPlaceholder() const { return stack_->currentIndex() == 1; }

bool HistoryTab::passes(const WindowOperationRecord& record) const {
    const auto initiator = InitiatorFilters::initiator(filter_);
    // follow uses this to admit new records under the current filter and search; an empty
    // initiator lets every initiator through.
    return (!initiator || record.initiator() == *initiator) && record.matches(query_);
}

void HistoryTab::refresh() {
    const auto& log = manager_.history.get();
    // The log keeps its records oldest first (follow reads newest from the back), while filtered
    // supplies the rows newest first, as the model expects.
    const auto shown = log.filtered(InitiatorFilters::initiator(filter_), query_);
    // filling_ stays set while the model reset and selectRows change the view's selection, so
    // those changes cannot overwrite selection_.
    filling_ = true;
    model_->reset({shown.begin(), shown.end()});
    // lastSeen_ is set to the newest record overall, filtered or not, so follow never adds an
    // existing record a second time.
    if (!log.records().empty()) lastSeen_ = log.records().back().id;
    selectRows();
    filling_ = false;
    updateTexts();
}

void HistoryTab::follow() {
    // Goes through the history's arrow operator; refresh and updateTexts call get() on it instead.
    const auto& records = manager_.history->records();
    // The records since the last look, newest first; identities only ever grow.
    std::vector<const WindowOperationRecord*> fresh;
    // Walks back from the newest record and stops at the first one already seen. For example, with
    // lastSeen_ 10 and ids 8 to 13, it visits 13, 12 and 11.
    for (auto it = records.rbegin(); it != records.rend() && it->id > lastSeen_; ++it) {
        if (passes(*it)) fresh.push_back(&*it);
    }
    filling_ = true;
    // Rows older than the log's oldest record are removed. When the log is empty the maximum value
    // is used, so every row goes.
    model_->dropOlderThan(records.empty() ? std::numeric_limits<std::int64_t>::max() : records.front().id);
    model_->prepend(std::move(fresh));
    filling_ = false;
    // lastSeen_ advances past new records that failed the filter too, so they are not checked
    // again.
    if (!records.empty()) lastSeen_ = records.back().id;
    updateTexts();
}

void HistoryTab::updateTexts() {
    const auto& log = manager_.history.get();
    const std::size_t total = log.records().size();
    // The footer counts shown rows against all records in the log.
    footer_->setText(footerText(model_->records().size(), total, log.capacity()));
    clearHistory_->setEnabled(total > 0);
    // With records in the log, an empty table can only mean the filter or search matched nothing,
    // so the placeholder suggests changing them; otherwise it says no operation has happened yet.
    if (total > 0) {
        placeholderTitle_->setText(QStringLiteral("Kein Eintrag passt"));
        placeholderDescription_->setText(QStringLiteral("Filter oder Suchtext ändern."));
    } else {
        placeholderTitle_->setText(QStringLiteral("Noch keine Fensteroperation"));
        placeholderDescription_->setText(
            QStringLiteral("Sobald ein Fenster bewegt, aufgenommen oder weggeräumt wird, erscheint es hier."));
    }
    // Page 1 is the placeholder and is shown whenever the model has no rows.
    stack_->setCurrentIndex(model_->records().empty() ? 1 : 0);
}

void HistoryTab::selectRows() {
    // The previous value is restored rather than cleared, so a call from inside refresh does not
    // end refresh's own guard early.
    const bool wasFilling = filling_;
    filling_ = true;
    table_->clearSelection();
    QItemSelection rows;
    const auto& records = model_->records();
    for (std::size_t row = 0; row < records.size(); ++row) {
        if (!selection_.contains(records[row].id)) continue;
        const QModelIndex index = model_->index(static_cast<int>(row), 0);
        rows.select(index, index);
    }
    // All matching rows are collected and selected in one call, which emits a single selection
    // change.
    table_->selectionModel()->select(rows, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    filling_ = wasFilling;
}

void HistoryTab::readSelection() {
    // Only a selection change made by the user rewrites selection_.
    if (filling_) return;
    std::set<std::int64_t> selected;
    // Ids are read from column 0 through idRole, one per selected row.
    for (const QModelIndex& index : table_->selectionModel()->selectedRows(0))
        selected.insert(index.data(idRole).toLongLong());
    selection_ = std::move(selected);
}

}  // namespace mosaro::app::diagnostics

namespace mosaro::app::diagnostics {

bool HistoryTab::eventFilter(QObject* watched, QEvent* event) {
    // Only resizes of the table's viewport are handled; the event is still passed on, so the
    // resize takes effect normally.
    if (watched == table_->viewport() && event->type() == QEvent::Resize) fitColumns();
    return QWidget::eventFilter(watched, event);
}

void HistoryTab::fitColumns() {
    // The columns share the width between their minimum and their ideal widths, so that all
    // five, "Details" too, stay in view as long as the minimums fit.
    const int available = table_->viewport()->width();
    int ideal = 0;
    int minimum = 0;
    for (int c = 0; c < 5; ++c) {
        ideal += idealWidths[c];
        minimum += minimumWidths[c];
    }
    // shrink runs from 0 at the ideal widths to 1 at the minimums; the division happens only
    // strictly between the two totals (870 and 620), so its denominator is never zero.
    const double shrink = available >= ideal ? 0.0 : available <= minimum ? 1.0 : double(ideal - available) / (ideal - minimum);
    int used = 0;
    for (int c = 0; c < 4; ++c) {
        // For example, with 745 pixels available, shrink = (870 - 745) / 250 = 0.5, so the first
        // four columns get 115, 145, 165 and 200 pixels (625 in all), and Details gets max(80,
        // 120) = 120.
        const int width = static_cast<int>(idealWidths[c] - shrink * (idealWidths[c] - minimumWidths[c]));
        table_->setColumnWidth(c, width);
        used += width;
    }
    // "Details" takes what is left, and any room beyond the ideal widths.
    table_->setColumnWidth(4, std::max(minimumWidths[4], available - used));
}

}  // namespace mosaro::app::diagnostics
