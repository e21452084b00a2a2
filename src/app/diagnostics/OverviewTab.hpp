#pragma once
// The "Übersicht" tab: the running instances and the five sections of labelled rows of one
// captured report.

#include <QScrollArea>

#include "diagnostics/DiagnosticsReport.hpp"

namespace mosaro::app::diagnostics {

class OverviewTab final : public QScrollArea {
public:
    explicit OverviewTab(QWidget* parent = nullptr);
    void setReport(const DiagnosticsReport& report);

    // "2 Instanzen laufen gleichzeitig. …" for two or more processes, else empty.
    static QString instancesWarning(std::size_t processCount);
};

}  // namespace mosaro::app::diagnostics
