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
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/SymbolIcon.hpp"
#include "app/diagnostics/DiagnosticsWidgets.hpp"
#include "engine/WindowManager.hpp"

namespace mosaro::app::diagnostics {

namespace {

QString q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

constexpr int idRole = Qt::UserRole + 1;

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
        const QRect area = option.rect.adjusted(6, 3, -6, -3);
        const QFontMetrics metrics(option.font);
        QFont small = option.font;
        small.setPointSizeF(small.pointSizeF() * 0.9);
        const QFontMetrics smallMetrics(small);
        const int top = area.top() + (area.height() - metrics.height() - 1 - smallMetrics.height()) / 2;

        const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
        icon.paint(painter, QRect(area.left(), top + (metrics.height() - 14) / 2, 14, 14));
        painter->save();
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setFont(option.font);
        painter->drawText(QRect(area.left() + 18, top, area.width() - 18, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          metrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, area.width() - 18));
        QColor faint = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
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

std::string_view InitiatorFilters::rawValue(InitiatorFilter filter) {
    switch (filter) {
        case InitiatorFilter::all: return "all";
        case InitiatorFilter::user: return "user";
        case InitiatorFilter::system: return "system";
    }
    return "all";
}

std::optional<InitiatorFilter> InitiatorFilters::fromRawValue(std::string_view raw) {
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
    int index = 0;
    for (auto filter : InitiatorFilters::allCases) {
        auto* segment = new QPushButton(InitiatorFilters::label(filter));
        segment->setCheckable(true);
        segment->setChecked(filter == filter_);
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
    clearSearch_->setVisible(false);
    searchRow->addWidget(clearSearch_);
    toolbar->addLayout(searchRow, 1);
    column->addLayout(toolbar);
    column->addWidget(divider());

    // The table, or the placeholder when no record is shown.
    stack_ = new QStackedWidget;
    table_ = new QTableWidget(0, 5);
    table_->setHorizontalHeaderLabels({QStringLiteral("Zeit"), QStringLiteral("Auslöser"), QStringLiteral("Operation"),
                                       QStringLiteral("Fenster"), QStringLiteral("Details")});
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(true);
    table_->setShowGrid(false);
    table_->setAlternatingRowColors(true);
    table_->setFrameShape(QFrame::NoFrame);
    table_->verticalHeader()->setVisible(false);
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(40);
    table_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table_->horizontalHeader()->setMinimumSectionSize(80);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setItemDelegateForColumn(1, new InitiatorDelegate(table_));
    const int widths[] = {120, 160, 190, 240, 160};
    for (int c = 0; c < 5; ++c) table_->setColumnWidth(c, widths[c]);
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
        if (id >= 0 && id < 3) setFilter(InitiatorFilters::allCases[id]);
    });
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& query) {
        clearSearch_->setVisible(!query.isEmpty());
        refresh();
    });
    connect(clearSearch_, &QToolButton::clicked, search_, &QLineEdit::clear);
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { readSelection(); });
    connect(copy_, &QPushButton::clicked, this, [this] { copy(); });
    connect(clearHistory_, &QPushButton::clicked, this, [this] { clear(); });

    subscription_ = manager_.history.observe([this](const WindowOperationLog&) { refresh(); });
    refresh();
}

std::string HistoryTab::copyText(const std::vector<WindowOperationRecord>& shown, const std::set<std::int64_t>& selection) {
    std::string out(copyHeader);
    for (const auto& record : shown) {
        if (!selection.empty() && !selection.contains(record.id)) continue;
        out += '\n';
        out += record.plainTextLine();
    }
    return out;
}

QString HistoryTab::footerText(std::size_t shown, std::size_t total, std::int64_t capacity) {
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
    fillTable();
}

void HistoryTab::copy() {
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(QString::fromStdString(copyText(shown_, selection_)));
}

void HistoryTab::clear() {
    selection_.clear();
    manager_.clearHistory();
    refresh();
}

QString HistoryTab::placeholderTitle() const { return placeholderTitle_->text(); }
QString HistoryTab::placeholderDescription() const { return placeholderDescription_->text(); }
bool HistoryTab::showsPlaceholder() const { return stack_->currentIndex() == 1; }

void HistoryTab::refresh() {
    const auto& log = manager_.history.get();
    shown_ = log.filtered(InitiatorFilters::initiator(filter_), search_->text().toStdString());
    const std::size_t total = log.records().size();
    footer_->setText(footerText(shown_.size(), total, log.capacity()));
    clearHistory_->setEnabled(total > 0);
    if (total > 0) {
        placeholderTitle_->setText(QStringLiteral("Kein Eintrag passt"));
        placeholderDescription_->setText(QStringLiteral("Filter oder Suchtext ändern."));
    } else {
        placeholderTitle_->setText(QStringLiteral("Noch keine Fensteroperation"));
        placeholderDescription_->setText(
            QStringLiteral("Sobald ein Fenster bewegt, aufgenommen oder weggeräumt wird, erscheint es hier."));
    }
    stack_->setCurrentIndex(shown_.empty() ? 1 : 0);
    fillTable();
}

void HistoryTab::fillTable() {
    filling_ = true;
    table_->setUpdatesEnabled(false);
    table_->clearSelection();
    table_->setRowCount(static_cast<int>(shown_.size()));
    for (int row = 0; row < static_cast<int>(shown_.size()); ++row) {
        const auto& record = shown_[static_cast<std::size_t>(row)];
        auto* time = new QTableWidgetItem(localeTime(record.date, "dMMMjms"));
        time->setData(idRole, QVariant::fromValue<qint64>(record.id));
        table_->setItem(row, 0, time);
        const bool byUser = record.initiator() == OperationInitiator::user;
        auto* initiator = new QTableWidgetItem(
            SymbolIcon::drawn(byUser ? "person.fill" : "gearshape.2", byUser ? Tint::accent() : Tint::secondary()),
            q(displayName(record.initiator())));
        initiator->setData(sourceRole, q(displayName(record.source)));
        table_->setItem(row, 1, initiator);
        const QString operation = QString::fromStdString(record.operation.displayName());
        auto* operationItem = new QTableWidgetItem(SymbolIcon::icon(record.operation.symbolName()), operation);
        operationItem->setToolTip(operation);
        table_->setItem(row, 2, operationItem);
        const QString windows = QString::fromStdString(record.windowSummary());
        auto* windowItem = new QTableWidgetItem(windows);
        windowItem->setToolTip(windows);
        table_->setItem(row, 3, windowItem);
        const QString detailText = record.detail ? QString::fromStdString(*record.detail) : QString();
        auto* detailItem = new QTableWidgetItem(detailText);
        detailItem->setToolTip(detailText);
        detailItem->setForeground(Tint::secondary());
        table_->setItem(row, 4, detailItem);
        if (selection_.contains(record.id))
            table_->selectionModel()->select(table_->model()->index(row, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    table_->setUpdatesEnabled(true);
    filling_ = false;
}

void HistoryTab::readSelection() {
    if (filling_) return;
    std::set<std::int64_t> selected;
    for (const QModelIndex& index : table_->selectionModel()->selectedRows(0))
        selected.insert(index.data(idRole).toLongLong());
    selection_ = std::move(selected);
}

}  // namespace mosaro::app::diagnostics
