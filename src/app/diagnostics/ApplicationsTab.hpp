#pragma once
// The "Anwendungen" tab: the managed windows of one report grouped by application, with
// their state badges and places, and the programs the engine leaves alone, with the
// reason; one search field filters both lists.

#include <QWidget>

#include <vector>

#include "diagnostics/DiagnosticsReport.hpp"

class QLineEdit;
class QScrollArea;
class QToolButton;

namespace mosaro::app::diagnostics {

class ApplicationsTab final : public QWidget {
public:
    explicit ApplicationsTab(QWidget* parent = nullptr);
    // Shows a newly captured report; the search text stays.
    void setReport(const DiagnosticsReport& report);

    QLineEdit* searchField() const { return search_; }
    QToolButton* clearButton() const { return clear_; }

    // The entries that pass the search, in the report's order: the text as typed, found in
    // the application or title (windows), the name or reason (unmanaged), ignoring case.
    static std::vector<WindowInventoryEntry> visibleWindows(const DiagnosticsReport& report, const QString& filter);
    static std::vector<UnmanagedApplication> visibleUnmanaged(const DiagnosticsReport& report, const QString& filter);
    // "Position" and "Größe" values: each number cut toward zero.
    static QString position(const Rect& frame);
    static QString size(const Rect& frame);

private:
    void rebuild();

    DiagnosticsReport report_;
    QLineEdit* search_;
    QToolButton* clear_;
    QScrollArea* scroll_;
};

}  // namespace mosaro::app::diagnostics
