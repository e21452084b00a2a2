// The diagnostics window over a fresh engine: the report's export on the clipboard, the
// applications search, the display tree's expansion, and the history tab's placeholder,
// footer and tab-separated copy. Texts follow a German locale.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QTabWidget>
#include <QToolButton>

#include <chrono>

#include "app/diagnostics/ApplicationsTab.hpp"
#include "app/diagnostics/DisplaysTab.hpp"
#include "app/diagnostics/HistoryTab.hpp"
#include "app/windows/DiagnosticsWindow.hpp"
#include "diagnostics/DiagnosticsExport.hpp"
#include "engine/EngineFixture.hpp"

namespace mosaro::testing {
namespace {

using app::DiagnosticsWindow;
using app::diagnostics::ApplicationsTab;
using app::diagnostics::DisplaysTab;
using app::diagnostics::HistoryTab;
using app::diagnostics::InitiatorFilter;
using namespace std::chrono;

WindowInventoryEntry window(std::string application, std::string title, pid_t pid) {
    WindowInventoryEntry entry;
    entry.id = WindowID(application + title);
    entry.application = std::move(application);
    entry.title = std::move(title);
    entry.frame = {-0.5, 35, 1279.9, 800};
    entry.displayNumber = 1;
    entry.workspace = 2;
    entry.isTiled = true;
    entry.processIdentifier = pid;
    return entry;
}

DiagnosticsReport sampleReport() {
    DiagnosticsReport report;
    report.capturedAt = system_clock::time_point(seconds(1'797'000'000));
    report.processes = {{.id = 812, .path = "/usr/bin/mosaro", .launchDate = std::nullopt, .residentBytes = 90'000'000,
                         .footprintBytes = 80'000'000, .cpuSeconds = 12.34, .isSelf = true}};
    report.application = {DiagnosticsReport::Row::make("Version", "0.1.0")};
    report.permissions = {DiagnosticsReport::Row::make("Bedienungshilfen", "nicht erteilt", true)};
    report.inventory = {window("Safari", "Startseite", 40), window("Safari", "Nachrichten", 40), window("Terminal", "", 41)};
    report.unmanaged = {{.id = 420, .name = "Finder", .reason = UnmanagedApplication::Reason::noWindows()},
                        {.id = 421, .name = "Notizen", .reason = UnmanagedApplication::Reason::ignoredByRule()}};
    return report;
}

class DiagnosticsWindowTest : public EngineFixture {
protected:
    DiagnosticsWindowTest() {
        saved_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        makeEngine();
    }
    ~DiagnosticsWindowTest() override { QLocale::setDefault(saved_); }

    // Appends one record at the given UTC second of 2026-12-16.
    void record(WindowOperation operation, OperationSource source, int second, std::string title,
                std::optional<std::string> detail = std::nullopt) {
        const auto date = system_clock::time_point(seconds(1'797'413'400 + second));  // 2026-12-16T09:30:00Z
        engine->history.modify([&](WindowOperationLog& log) {
            log.append(operation, source, {{WindowID("w" + std::to_string(second)), "Safari", title}}, detail, date);
        });
    }

    static QStringList lines(const QString& text) { return text.split(QLatin1Char('\n')); }

    QLocale saved_;
};

TEST_F(DiagnosticsWindowTest, ShowsProgressUntilTheFirstCaptureAndCopiesTheReportsText) {
    int captures = 0;
    DiagnosticsReport report = sampleReport();
    DiagnosticsWindow window(*engine, [&] {
        ++captures;
        return report;
    });
    EXPECT_TRUE(window.showsProgress());
    EXPECT_FALSE(window.report().has_value());

    window.capture();
    EXPECT_FALSE(window.showsProgress());
    EXPECT_EQ(window.tabs()->count(), 4);
    EXPECT_EQ(window.tabs()->tabText(3), QStringLiteral("Historie"));
    EXPECT_TRUE(window.capturedLabel()->text().startsWith(QStringLiteral("Aufgenommen ")));

    QApplication::clipboard()->setText(QStringLiteral("vorher"));
    window.copyButton()->click();
    const QString copied = QApplication::clipboard()->text();
    EXPECT_EQ(copied, QString::fromStdString(DiagnosticsExport::plainText(report)));
    EXPECT_TRUE(copied.startsWith(QStringLiteral("Mosaro — Diagnose\nAufgenommen: ")));

    // A recapture replaces the report and what the tabs built from it show.
    report.inventory.pop_back();
    window.capture();
    EXPECT_EQ(captures, 2);
    EXPECT_EQ(window.applicationsTab()->findChild<QLabel*>(QStringLiteral("managedHeading"))->text(),
              QStringLiteral("Verwaltete Fenster (2)"));
}

TEST_F(DiagnosticsWindowTest, TheApplicationsSearchFiltersBothListsIgnoringCase) {
    ApplicationsTab tab;
    tab.setReport(sampleReport());
    auto heading = [&](const char* name) { return tab.findChild<QLabel*>(QString::fromLatin1(name))->text(); };
    auto notes = [&] {
        QStringList out;
        for (QLabel* note : tab.findChildren<QLabel*>(QStringLiteral("emptyNote"))) out << note->text();
        return out;
    };
    EXPECT_EQ(heading("managedHeading"), QStringLiteral("Verwaltete Fenster (3)"));
    EXPECT_EQ(heading("unmanagedHeading"), QStringLiteral("Nicht verwaltet (2)"));
    EXPECT_EQ(tab.findChildren<QWidget*>(QStringLiteral("applicationGroup")).size(), 2);  // Safari, Terminal
    EXPECT_TRUE(tab.clearButton()->isHidden());

    struct Case {
        QString query;
        int windows;
        int unmanaged;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("safari"), 2, 0},
        {QStringLiteral("NACHRICHTEN"), 1, 0},
        {QStringLiteral("KEIN FENSTER geöffnet"), 0, 1},  // the reason is searched
        {QStringLiteral("— ohne Titel —"), 0, 0},         // the placeholder is not
        {QStringLiteral(" "), 0, 2},                      // only entries with a blank: both reasons
        {QStringLiteral("finder"), 0, 1},
    };
    for (const auto& c : cases) {
        tab.searchField()->setText(c.query);
        EXPECT_EQ(heading("managedHeading"), QStringLiteral("Verwaltete Fenster (%1)").arg(c.windows)) << c.query.toStdString();
        EXPECT_EQ(heading("unmanagedHeading"), QStringLiteral("Nicht verwaltet (%1)").arg(c.unmanaged)) << c.query.toStdString();
        EXPECT_FALSE(tab.clearButton()->isHidden());
    }
    tab.searchField()->setText(QStringLiteral("zzz"));
    EXPECT_EQ(notes(), (QStringList{QStringLiteral("Kein verwaltetes Fenster passt auf die Suche."),
                                    QStringLiteral("Kein nicht verwaltetes Programm passt auf die Suche.")}));
    tab.clearButton()->click();
    EXPECT_TRUE(tab.searchField()->text().isEmpty());
    EXPECT_TRUE(tab.clearButton()->isHidden());
    EXPECT_EQ(heading("managedHeading"), QStringLiteral("Verwaltete Fenster (3)"));

    // Frame values are cut toward zero.
    EXPECT_EQ(ApplicationsTab::position({-0.5, 35.9, 1, 1}), QStringLiteral("0, 35"));
    EXPECT_EQ(ApplicationsTab::size({0, 0, 1279.9, 800}), QStringLiteral("1279 × 800"));
}

TEST_F(DiagnosticsWindowTest, TheDisplayTreeRemembersDeviationsFromItsStartingState) {
    DisplaysTab tab;
    EXPECT_FALSE(tab.collapseAllButton()->isEnabled());
    EXPECT_NE(tab.findChild<QLabel*>(QStringLiteral("noDisplay")), nullptr);
    EXPECT_EQ(DisplaysTab::countText(0), QStringLiteral("0 Displays angeschlossen"));
    EXPECT_EQ(DisplaysTab::countText(1), QStringLiteral("1 Display angeschlossen"));

    DisplayDetails display;
    display.name = "HDMI-1";
    display.displayID = 7;
    display.isOnline = display.isActive = true;
    tab.setDisplays({display});
    const auto before = tab.findChildren<QLabel*>(QStringLiteral("detailValue")).size();
    tab.expandAllButton()->click();
    EXPECT_TRUE(tab.collapseAllButton()->isEnabled());
    EXPECT_GT(tab.findChildren<QLabel*>(QStringLiteral("detailValue")).size(), before);
    tab.collapseAllButton()->click();
    EXPECT_TRUE(tab.toggled().empty());
    EXPECT_FALSE(tab.collapseAllButton()->isEnabled());
    EXPECT_EQ(tab.findChildren<QLabel*>(QStringLiteral("detailValue")).size(), before);
}

TEST_F(DiagnosticsWindowTest, AnEmptyHistoryShowsThePlaceholderAndTheFooterCounts) {
    HistoryTab tab(*engine);
    EXPECT_TRUE(tab.showsPlaceholder());
    EXPECT_EQ(tab.placeholderTitle(), QStringLiteral("Noch keine Fensteroperation"));
    EXPECT_EQ(tab.placeholderDescription(),
              QStringLiteral("Sobald ein Fenster bewegt, aufgenommen oder weggeräumt wird, erscheint es hier."));
    EXPECT_EQ(tab.footer()->text(), QStringLiteral("0 von 0 Einträgen · höchstens 2000 · nur im Speicher"));
    EXPECT_FALSE(tab.clearButton()->isEnabled());

    // Records arrive while the tab is open; a search that matches none gives the other text.
    record(WindowOperation::adopted(), OperationSource::windowAppeared, 0, "Start");
    EXPECT_FALSE(tab.showsPlaceholder());
    tab.searchField()->setText(QStringLiteral("zzz"));
    EXPECT_TRUE(tab.showsPlaceholder());
    EXPECT_EQ(tab.placeholderTitle(), QStringLiteral("Kein Eintrag passt"));
    EXPECT_EQ(tab.placeholderDescription(), QStringLiteral("Filter oder Suchtext ändern."));
    EXPECT_EQ(tab.footer()->text(), QStringLiteral("0 von 1 Einträgen · höchstens 2000 · nur im Speicher"));
    EXPECT_TRUE(tab.clearButton()->isEnabled());

    tab.clearButton()->click();
    EXPECT_TRUE(engine->history->records().empty());
    EXPECT_EQ(tab.placeholderTitle(), QStringLiteral("Noch keine Fensteroperation"));
    EXPECT_FALSE(tab.clearButton()->isEnabled());
}

TEST_F(DiagnosticsWindowTest, CopyingTheHistoryGivesTheHeaderAndTheShownOrSelectedRecordsNewestFirst) {
    record(WindowOperation::adopted(), OperationSource::windowAppeared, 0, "Eins");
    record(WindowOperation::removed(), OperationSource::keyboard, 5, "Zwei", "von Hand");
    record(WindowOperation::adopted(), OperationSource::windowAppeared, 9, "Drei");
    HistoryTab tab(*engine);
    ASSERT_EQ(tab.table()->rowCount(), 3);
    EXPECT_EQ(tab.footer()->text(), QStringLiteral("3 von 3 Einträgen · höchstens 2000 · nur im Speicher"));

    const QString header = QStringLiteral("Zeit\tAuslöser\tKanal\tOperation\tFenster\tDetails");
    tab.copy();
    QStringList copied = lines(QApplication::clipboard()->text());
    ASSERT_EQ(copied.size(), 4);
    EXPECT_EQ(copied[0], header);
    EXPECT_TRUE(copied[1].startsWith(QStringLiteral("2026-12-16T09:30:09Z\tSystem\t"))) << copied[1].toStdString();
    EXPECT_TRUE(copied[2].startsWith(QStringLiteral("2026-12-16T09:30:05Z\tBenutzer\t"))) << copied[2].toStdString();
    EXPECT_TRUE(copied[2].endsWith(QStringLiteral("\tvon Hand")));
    EXPECT_TRUE(copied[3].startsWith(QStringLiteral("2026-12-16T09:30:00Z\t")));

    // Two rows selected in the table, the older one first: the header and those two, newest first.
    auto* selection = tab.table()->selectionModel();
    selection->select(tab.table()->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection->select(tab.table()->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(tab.selection().size(), 2u);
    tab.copy();
    copied = lines(QApplication::clipboard()->text());
    ASSERT_EQ(copied.size(), 3);
    EXPECT_EQ(copied[0], header);
    EXPECT_TRUE(copied[1].startsWith(QStringLiteral("2026-12-16T09:30:09Z")));
    EXPECT_TRUE(copied[2].startsWith(QStringLiteral("2026-12-16T09:30:00Z")));

    // A filter that hides every selected record copies the header alone, and keeps the selection.
    tab.setFilter(InitiatorFilter::user);
    EXPECT_EQ(tab.table()->rowCount(), 1);
    tab.copy();
    EXPECT_EQ(QApplication::clipboard()->text(), header);
    tab.setFilter(InitiatorFilter::all);
    EXPECT_EQ(tab.table()->selectionModel()->selectedRows().size(), 2);
}

TEST(InitiatorFilterTest, RawValuesRoundTripAndUnknownOnesGiveNothing) {
    using app::diagnostics::InitiatorFilters;
    for (auto filter : InitiatorFilters::allCases)
        EXPECT_EQ(InitiatorFilters::fromRawValue(InitiatorFilters::rawValue(filter)), filter);
    EXPECT_EQ(InitiatorFilters::fromRawValue("User"), std::nullopt);
    EXPECT_EQ(InitiatorFilters::label(InitiatorFilter::system), QStringLiteral("System"));
}

}  // namespace
}  // namespace mosaro::testing
