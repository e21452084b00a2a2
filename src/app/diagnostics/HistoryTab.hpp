#pragma once
// The "Historie" tab: the engine's live history of window operations, newest first, with
// a filter by who caused them, a search, a table with multiple selection, copying as
// tab-separated text and clearing. Unlike the other tabs it follows the engine while open:
// a new record is inserted at the top and the records the history drops are removed at the
// bottom, so that a full history of 2000 records costs no rebuild per window operation.

#include <QWidget>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/history/WindowOperationRecord.hpp"
#include "platform/Subscription.hpp"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class QToolButton;

namespace mosaro {
class WindowManager;
}

namespace mosaro::app::diagnostics {

class HistoryModel;

enum class InitiatorFilter { all, user, system };

struct InitiatorFilters {
    static constexpr InitiatorFilter allCases[] = {InitiatorFilter::all, InitiatorFilter::user, InitiatorFilter::system};
    static std::string_view rawValue(InitiatorFilter filter);
    static std::optional<InitiatorFilter> fromRawValue(std::string_view raw);
    static QString label(InitiatorFilter filter);
    static std::optional<OperationInitiator> initiator(InitiatorFilter filter);
};

class HistoryTab final : public QWidget {
public:
    explicit HistoryTab(WindowManager& manager, QWidget* parent = nullptr);
    ~HistoryTab() override;

    // The export: the header line, then the selected shown records (all shown ones when
    // nothing is selected), newest first, one line each, joined by line feeds.
    static std::string copyText(const std::vector<WindowOperationRecord>& shown, const std::set<std::int64_t>& selection);
    // "3 von 10 Einträgen · höchstens 2000 · nur im Speicher".
    static QString footerText(std::size_t shown, std::size_t total, std::int64_t capacity);
    static constexpr std::string_view copyHeader = "Zeit\tAuslöser\tKanal\tOperation\tFenster\tDetails";

    void setFilter(InitiatorFilter filter);
    InitiatorFilter filter() const { return filter_; }
    void setSelection(std::set<std::int64_t> selection);
    // Puts the export of the shown records on the clipboard.
    void copy();
    // Empties the selection and the engine's history.
    void clear();

    // The shown records, newest first.
    const std::vector<WindowOperationRecord>& shown() const;
    const std::set<std::int64_t>& selection() const { return selection_; }
    QLineEdit* searchField() const { return search_; }
    QTableView* table() const { return table_; }
    QPushButton* clearButton() const { return clearHistory_; }
    QLabel* footer() const { return footer_; }
    // The placeholder's title and description while no record is shown.
    QString placeholderTitle() const;
    QString placeholderDescription() const;
    bool showsPlaceholder() const;

    // The columns' widths, left to right.
    static constexpr int minimumWidths[5] = {110, 130, 140, 160, 80};
    static constexpr int idealWidths[5] = {120, 160, 190, 240, 160};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Takes the shown records afresh from the history (a new filter or search, a cleared
    // history), or only what changed since the last look (a new record, dropped old ones).
    void refresh();
    void follow();
    void updateTexts();
    void selectRows();
    void readSelection();
    void fitColumns();
    bool passes(const WindowOperationRecord& record) const;

    WindowManager& manager_;
    InitiatorFilter filter_ = InitiatorFilter::all;
    std::set<std::int64_t> selection_;
    HistoryModel* model_;
    std::string query_;
    // The identity of the newest record already looked at.
    std::int64_t lastSeen_ = 0;
    mutable std::vector<WindowOperationRecord> shownCopy_;
    bool filling_ = false;

    QButtonGroup* segments_;
    QLineEdit* search_;
    QToolButton* clearSearch_;
    QStackedWidget* stack_;
    QTableView* table_;
    QLabel* placeholderTitle_;
    QLabel* placeholderDescription_;
    QPushButton* copy_;
    QPushButton* clearHistory_;
    QLabel* footer_;
    platform::Subscription subscription_;
};

}  // namespace mosaro::app::diagnostics
