#pragma once
// The "Historie" tab: the engine's live history of window operations, newest first, with
// a filter by who caused them, a search, a table with multiple selection, copying as
// tab-separated text and clearing. Unlike the other tabs it follows the engine while open.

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
class QTableWidget;
class QToolButton;

namespace mosaro {
class WindowManager;
}

namespace mosaro::app::diagnostics {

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

    // The export: the header line, then the selected shown records (all shown ones when
    // nothing is selected), newest first, one line each, joined by line feeds.
    static std::string copyText(const std::vector<WindowOperationRecord>& shown, const std::set<std::int64_t>& selection);
    // "3 von 10 Einträgen · höchstens 2000 · nur im Speicher".
    static QString footerText(std::size_t shown, std::size_t total, std::int64_t capacity);
    static constexpr std::string_view copyHeader = "Zeit\tAuslöser\tKanal\tOperation\tFenster\tDetails";

    void setFilter(InitiatorFilter filter);
    void setSelection(std::set<std::int64_t> selection);
    // Puts the export of the shown records on the clipboard.
    void copy();
    // Empties the selection and the engine's history.
    void clear();

    const std::vector<WindowOperationRecord>& shown() const { return shown_; }
    const std::set<std::int64_t>& selection() const { return selection_; }
    QLineEdit* searchField() const { return search_; }
    QTableWidget* table() const { return table_; }
    QPushButton* clearButton() const { return clearHistory_; }
    QLabel* footer() const { return footer_; }
    // The placeholder's title and description while no record is shown.
    QString placeholderTitle() const;
    QString placeholderDescription() const;
    bool showsPlaceholder() const;

private:
    void refresh();
    void fillTable();
    void readSelection();

    WindowManager& manager_;
    InitiatorFilter filter_ = InitiatorFilter::all;
    std::set<std::int64_t> selection_;
    std::vector<WindowOperationRecord> shown_;
    bool filling_ = false;

    QButtonGroup* segments_;
    QLineEdit* search_;
    QToolButton* clearSearch_;
    QStackedWidget* stack_;
    QTableWidget* table_;
    QLabel* placeholderTitle_;
    QLabel* placeholderDescription_;
    QPushButton* copy_;
    QPushButton* clearHistory_;
    QLabel* footer_;
    platform::Subscription subscription_;
};

}  // namespace mosaro::app::diagnostics
