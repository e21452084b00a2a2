// The diagnostics window over a fresh engine: the report's export on the clipboard, the
// applications search and its cards, the display tree's expansion and symbols, and the
// history tab's placeholder, footer, columns, tab-separated copy and how it follows the
// engine's history. Texts follow a German locale, numbers and times the program's locale.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <chrono>
#include <ctime>

#include "app/LocaleText.hpp"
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
using app::diagnostics::InitiatorFilters;
using namespace std::chrono;

// Builds a tiled inventory entry on display 1, workspace 2. Its id is the application name
// followed by the title, so two windows of one application get distinct ids only when their titles
// differ. The frame's fractional values feed the tabs' truncation toward zero, and the pid decides
// which card the window lands on.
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

// A fixed report for the tab tests. Three managed windows, two of which share one application and
// pid 40, so the applications tab shows two groups under a heading of 3. There are two unmanaged
// programs with different reasons and one process marked as the program itself.
DiagnosticsReport sampleReport() {
    DiagnosticsReport report;
    // A fixed capture instant lets the locale test work out its expected "Aufgenommen" line with
    // localtime_r instead of reading the clock.
    report.capturedAt = system_clock::time_point(seconds(1'797'000'000));
    // The locale test expects "76,3 MB", which matches footprintBytes in binary megabytes:
    // 80'000'000 / 1'048'576 ≈ 76.29, rounded to 76.3. residentBytes would give 85.8. cpuSeconds
    // 12.34 is shown with one decimal as "12,3 s".
    report.processes = {{.id = 812, .path = "/usr/bin/mosaro", .launchDate = std::nullopt, .residentBytes = 90'000'000,
                         .footprintBytes = 80'000'000, .cpuSeconds = 12.34, .isSelf = true}};
    report.application = {DiagnosticsReport::Row::make("Version", "0.1.0")};
    report.state = {DiagnosticsReport::Row::make("Fenstermanager (EWMH)", "läuft nicht", true)};
    report.inventory = {window("Safari", "Startseite", 40), window("Safari", "Nachrichten", 40), window("Terminal", "", 41)};
    // Each reason has a text that the applications search matches. "KEIN FENSTER geöffnet" finds
    // only the noWindows entry, and a single blank finds both because both reason texts contain
    // one.
    report.unmanaged = {{.id = 420, .name = "Finder", .reason = UnmanagedApplication::Reason::noWindows()},
                        {.id = 421, .name = "Notizen", .reason = UnmanagedApplication::Reason::ignoredByRule()}};
    return report;
}

// Sets a German default locale before the engine and any widget are built, so every text under
// test is German. The destructor puts the saved locale back so later tests in the same process are
// not affected.
class DiagnosticsWindowTest : public EngineFixture {
protected:
    DiagnosticsWindowTest() {
        // This must come before setDefault, or the German locale would be saved and then restored.
        saved_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        makeEngine();
    }
    ~DiagnosticsWindowTest() override { QLocale::setDefault(saved_); }

    // Appends one record at the given UTC second of 2026-12-16.
    void record(WindowOperation operation, OperationSource source, int second, std::string title,
                std::optional<std::string> detail = std::nullopt) {
        // Each record gets its own window id "w<second>", so callers pass distinct seconds. Second
        // 9, for example, becomes the stamp ending in 09:30:09Z that the copy test checks.
        const auto date = system_clock::time_point(seconds(1'797'413'400 + second));  // 2026-12-16T09:30:00Z
        // Appends through the engine's history holder. The history tests expect a HistoryTab that
        // is already open to show such a record without any further call.
        engine->history.modify([&](WindowOperationLog& log) {
            log.append(operation, source, {{WindowID("w" + std::to_string(second)), "Safari", title}}, detail, date);
        });
    }

    // A trailing newline would add an empty last element. The size checks below therefore also
    // confirm that the copied text ends without one.
    static QStringList lines(const QString& text) { return text.split(QLatin1Char('\n')); }

    QLocale saved_;
};

// The capture closure counts its calls, and the window shows progress and no report until
// capture() has run once.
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

    // Seeds the clipboard with other text so that the equality check below can only pass if the
    // button wrote to it.
    QApplication::clipboard()->setText(QStringLiteral("vorher"));
    window.copyButton()->click();
    const QString copied = QApplication::clipboard()->text();
    // The copied text must equal DiagnosticsExport::plainText in the export locale, so the button
    // and the exporter agree character for character.
    EXPECT_EQ(copied, QString::fromStdString(DiagnosticsExport::plainText(report, app::LocaleText::exportLocale())));
    EXPECT_TRUE(copied.startsWith(QStringLiteral("Mosaro — Diagnose\nAufgenommen: ")));

    // A recapture replaces the report and what the tabs built from it show.
    report.inventory.pop_back();
    // The closure returns `report` by reference, so this second capture sees the shortened
    // inventory. The managed heading drops from 3 to 2.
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
    // The two windows with pid 40 form one group and the window with pid 41 forms another, giving
    // 2.
    EXPECT_EQ(tab.findChildren<QWidget*>(QStringLiteral("applicationGroup")).size(), 2);  // Safari, Terminal
    // The clear button stays hidden while the search field is empty and appears as soon as it
    // holds text.
    EXPECT_TRUE(tab.clearButton()->isHidden());

    struct Case {
        QString query;
        int windows;
        int unmanaged;
    };
    // Each case gives the expected managed and unmanaged counts. "safari" matches both windows of
    // that application despite the case, and "NACHRICHTEN" matches one title.
    const std::vector<Case> cases = {
        {QStringLiteral("safari"), 2, 0},
        {QStringLiteral("NACHRICHTEN"), 1, 0},
        {QStringLiteral("KEIN FENSTER geöffnet"), 0, 1},  // the reason is searched
        {QStringLiteral("— ohne Titel —"), 0, 0},         // the placeholder is not
        {QStringLiteral(" "), 0, 2},                      // only entries with a blank: both reasons
        {QStringLiteral("finder"), 0, 1},
    };
    // Every case replaces the field's whole text, so the queries do not combine.
    for (const auto& c : cases) {
        tab.searchField()->setText(c.query);
        EXPECT_EQ(heading("managedHeading"), QStringLiteral("Verwaltete Fenster (%1)").arg(c.windows)) << c.query.toStdString();
        EXPECT_EQ(heading("unmanagedHeading"), QStringLiteral("Nicht verwaltet (%1)").arg(c.unmanaged)) << c.query.toStdString();
        EXPECT_FALSE(tab.clearButton()->isHidden());
    }
    // A query matching nothing in either list puts one "emptyNote" label in each, with a text
    // specific to that list.
    tab.searchField()->setText(QStringLiteral("zzz"));
    EXPECT_EQ(notes(), (QStringList{QStringLiteral("Kein verwaltetes Fenster passt auf die Suche."),
                                    QStringLiteral("Kein nicht verwaltetes Programm passt auf die Suche.")}));
    // Clicking clear empties the field, hides the button again and restores the full count of 3.
    tab.clearButton()->click();
    EXPECT_TRUE(tab.searchField()->text().isEmpty());
    EXPECT_TRUE(tab.clearButton()->isHidden());
    EXPECT_EQ(heading("managedHeading"), QStringLiteral("Verwaltete Fenster (3)"));

    // Frame values are cut toward zero.
    EXPECT_EQ(ApplicationsTab::position({-0.5, 35.9, 1, 1}), QStringLiteral("0, 35"));
    // 1279.9 is cut to 1279, not rounded to 1280.
    EXPECT_EQ(ApplicationsTab::size({0, 0, 1279.9, 800}), QStringLiteral("1279 × 800"));
}

TEST_F(DiagnosticsWindowTest, TheDisplayTreeRemembersDeviationsFromItsStartingState) {
    DisplaysTab tab;
    // With no displays there is nothing to collapse, and a "noDisplay" label stands in for the
    // tree.
    EXPECT_FALSE(tab.collapseAllButton()->isEnabled());
    EXPECT_NE(tab.findChild<QLabel*>(QStringLiteral("noDisplay")), nullptr);
    // countText chooses the plural for 0 and the singular for 1.
    EXPECT_EQ(DisplaysTab::countText(0), QStringLiteral("0 Displays angeschlossen"));
    EXPECT_EQ(DisplaysTab::countText(1), QStringLiteral("1 Display angeschlossen"));

    DisplayDetails display;
    display.name = "HDMI-1";
    display.displayID = 7;
    display.isOnline = display.isActive = true;
    tab.setDisplays({display});
    // Counts the value labels while the tree is in its starting state. Expanding must add labels
    // and collapsing must return to exactly this count.
    const auto before = tab.findChildren<QLabel*>(QStringLiteral("detailValue")).size();
    tab.expandAllButton()->click();
    EXPECT_TRUE(tab.collapseAllButton()->isEnabled());
    EXPECT_GT(tab.findChildren<QLabel*>(QStringLiteral("detailValue")).size(), before);
    tab.collapseAllButton()->click();
    // toggled() holds only the branches that differ from their starting state. Since collapse-all
    // returns every branch to that state, it is left empty.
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
    // The footer reads shown count, total count and capacity, here "0 von 0".
    EXPECT_EQ(tab.footer()->text(), QStringLiteral("0 von 0 Einträgen · höchstens 2000 · nur im Speicher"));
    // Clear is disabled only while the engine's history holds no record.
    EXPECT_FALSE(tab.clearButton()->isEnabled());

    // Records arrive while the tab is open; a search that matches none gives the other text.
    record(WindowOperation::adopted(), OperationSource::windowAppeared, 0, "Start");
    EXPECT_FALSE(tab.showsPlaceholder());
    tab.searchField()->setText(QStringLiteral("zzz"));
    // With one record stored but none matching "zzz", the placeholder switches to the no-match
    // texts, and clear stays enabled because the log is not empty.
    EXPECT_TRUE(tab.showsPlaceholder());
    EXPECT_EQ(tab.placeholderTitle(), QStringLiteral("Kein Eintrag passt"));
    EXPECT_EQ(tab.placeholderDescription(), QStringLiteral("Filter oder Suchtext ändern."));
    EXPECT_EQ(tab.footer()->text(), QStringLiteral("0 von 1 Einträgen · höchstens 2000 · nur im Speicher"));
    EXPECT_TRUE(tab.clearButton()->isEnabled());

    // The search text "zzz" is still set, yet the empty-history title returns, so an empty log
    // takes precedence over a search without matches.
    tab.clearButton()->click();
    EXPECT_TRUE(engine->history->records().empty());
    EXPECT_EQ(tab.placeholderTitle(), QStringLiteral("Noch keine Fensteroperation"));
    EXPECT_FALSE(tab.clearButton()->isEnabled());
}

TEST_F(DiagnosticsWindowTest, CopyingTheHistoryGivesTheHeaderAndTheShownOrSelectedRecordsNewestFirst) {
    // Three records at seconds 0, 5 and 9. The keyboard record is labelled "Benutzer" and the
    // windowAppeared ones "System", and only the record at second 5 has a detail.
    record(WindowOperation::adopted(), OperationSource::windowAppeared, 0, "Eins");
    record(WindowOperation::removed(), OperationSource::keyboard, 5, "Zwei", "von Hand");
    record(WindowOperation::adopted(), OperationSource::windowAppeared, 9, "Drei");
    HistoryTab tab(*engine);
    ASSERT_EQ(tab.table()->model()->rowCount(), 3);
    EXPECT_EQ(tab.footer()->text(), QStringLiteral("3 von 3 Einträgen · höchstens 2000 · nur im Speicher"));

    const QString header = QStringLiteral("Zeit\tAuslöser\tKanal\tOperation\tFenster\tDetails");
    // With nothing selected, copy takes every shown row, giving the header plus three lines,
    // newest first.
    tab.copy();
    QStringList copied = lines(QApplication::clipboard()->text());
    ASSERT_EQ(copied.size(), 4);
    EXPECT_EQ(copied[0], header);
    EXPECT_TRUE(copied[1].startsWith(QStringLiteral("2026-12-16T09:30:09Z\tSystem\t"))) << copied[1].toStdString();
    EXPECT_TRUE(copied[2].startsWith(QStringLiteral("2026-12-16T09:30:05Z\tBenutzer\t"))) << copied[2].toStdString();
    // The detail is the last tab-separated field of its line.
    EXPECT_TRUE(copied[2].endsWith(QStringLiteral("\tvon Hand")));
    EXPECT_TRUE(copied[3].startsWith(QStringLiteral("2026-12-16T09:30:00Z\t")));

    // Two rows selected in the table, the older one first: the header and those two, newest first.
    auto* selection = tab.table()->selectionModel();
    // Row 2 is the oldest record and row 0 the newest. Selecting them in that order still yields a
    // copy ordered newest first.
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
    EXPECT_EQ(tab.table()->model()->rowCount(), 1);
    tab.copy();
    EXPECT_EQ(QApplication::clipboard()->text(), header);
    tab.setFilter(InitiatorFilter::all);
    // Returning to all shows the two earlier selected rows still selected, so the filter change
    // did not drop them.
    EXPECT_EQ(tab.table()->selectionModel()->selectedRows().size(), 2);
}

// The rectangle of a widget in the coordinates of `ancestor`.
QRect within(const QWidget* widget, const QWidget* ancestor) { return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size()); }

// Lays the tab out at a fixed size and flushes posted events so the labels have their final
// geometry before they are measured.
TEST_F(DiagnosticsWindowTest, NamesAndProcessIdentifiersStandApart) {
    ApplicationsTab tab;
    tab.resize(760, 500);
    tab.setReport(sampleReport());
    tab.show();
    QCoreApplication::sendPostedEvents();
    // Checks both the group cards and the unmanaged rows, and sampleReport has two of each.
    for (const auto& [nameLabel, pidLabel] : {std::pair{"groupName", "groupPid"}, std::pair{"unmanagedName", "unmanagedPid"}}) {
        const auto names = tab.findChildren<QLabel*>(QString::fromLatin1(nameLabel));
        const auto pids = tab.findChildren<QLabel*>(QString::fromLatin1(pidLabel));
        ASSERT_EQ(names.size(), 2);
        ASSERT_EQ(pids.size(), names.size());
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QRect name = within(names[i], &tab);
            const QRect pid = within(pids[i], &tab);
            // QRect::right() is left + width − 1, so a difference of at least 4 leaves at least 3
            // blank pixels between name and pid.
            EXPECT_GE(pid.left() - name.right(), 4) << names[i]->text().toStdString() << " / " << pids[i]->text().toStdString();
        }
    }
}

// Programs that run one process per window (xterm) show a card per process, and a window
// whose process is unknown says so instead of showing a made-up number.
TEST_F(DiagnosticsWindowTest, EachProcessHasItsOwnCard) {
    ApplicationsTab tab;
    DiagnosticsReport report = sampleReport();
    // The windows with pid 50 share one card, the window with pid 51 gets its own, and pid −1
    // gives a card reading "PID unbekannt".
    report.inventory = {window("xterm", "a", 50), window("xterm", "b", 51), window("xterm", "c", 50), window("Xephyr", "", -1)};
    // An unmanaged program with id 0 is also shown as "PID unbekannt".
    report.unmanaged = {{.id = 0, .name = "Dienst", .reason = UnmanagedApplication::Reason::noWindows()}};
    tab.setReport(report);
    QStringList pids;
    for (QLabel* pid : tab.findChildren<QLabel*>(QStringLiteral("groupPid"))) pids << pid->text();
    EXPECT_EQ(pids, (QStringList{QStringLiteral("PID 50"), QStringLiteral("PID 51"), QStringLiteral("PID unbekannt")}));
    EXPECT_EQ(tab.findChild<QLabel*>(QStringLiteral("unmanagedPid"))->text(), QStringLiteral("PID unbekannt"));
}

// Every group of a display's tree carries its symbol; none leaves an empty gap.
TEST_F(DiagnosticsWindowTest, EverySectionOfTheDisplayTreeHasItsSymbol) {
    DisplaysTab tab;
    DisplayDetails display;
    display.name = "HDMI-1";
    display.displayID = 7;
    display.index = 0;
    display.isOnline = display.isActive = true;
    // Sets bounds, mode, modes, color space and depth so that every group in the tree has
    // something to show.
    display.bounds = Rect{0, 0, 1920, 1080};
    display.currentMode = DisplayModeDescriptor{1920, 1080, 1920, 1080, 60};
    display.modes = {*display.currentMode};
    display.colorSpaceName = "sRGB";
    display.bitsPerPixel = 24;
    tab.setDisplays({display});
    tab.expandAllButton()->click();
    QStringList labels;
    for (QWidget* header : tab.findChildren<QWidget*>()) {
        // Branch headers are recognised by the "branch:" prefix of their object name; all other
        // widgets are skipped.
        if (!header->objectName().startsWith(QStringLiteral("branch:"))) continue;
        labels << header->accessibleName();
        const auto* symbol = header->findChild<QLabel*>(QStringLiteral("symbol"));
        ASSERT_NE(symbol, nullptr) << header->accessibleName().toStdString();
        EXPECT_FALSE(symbol->pixmap().toImage().isNull());
        // Something is drawn: not every pixel is transparent.
        const QImage image = symbol->pixmap().toImage();
        // Scans until the first pixel with non-zero alpha and stops there.
        bool drawn = false;
        for (int y = 0; y < image.height() && !drawn; ++y)
            for (int x = 0; x < image.width() && !drawn; ++x) drawn = qAlpha(image.pixel(x, y)) > 0;
        EXPECT_TRUE(drawn) << header->accessibleName().toStdString();
    }
    // Each of these seven group names must appear as the accessible name of some branch header.
    for (const char* group : {"Identität", "Zustand", "Geometrie", "Auflösung", "Farbe", "Mosaro", "Verfügbare Modi"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(group))) << group;
}

// Each opening captures afresh once the window has had its first paint, on Qt's own loop.
TEST_F(DiagnosticsWindowTest, OpeningTheWindowCapturesOnceFromTheEventLoop) {
    int captures = 0;
    DiagnosticsWindow window(*engine, [&] {
        ++captures;
        return sampleReport();
    });
    window.show();
    EXPECT_EQ(captures, 0);  // not inside the showing
    // The capture runs later on the event loop, so this spins the loop for up to 30 seconds until
    // the progress view is gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.showsProgress(); }, 30000));
    EXPECT_EQ(captures, 1);
    window.hide();
    // Hiding and showing again triggers a second capture; the report from the first opening is not
    // reused.
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return captures == 2; }, 30000));
}

// At the window's default width all five history columns, "Details" among them, are in view.
TEST_F(DiagnosticsWindowTest, TheHistoryColumnsFitTheDefaultWidth) {
    // A long detail makes the Details column ask for more width than the others.
    record(WindowOperation::adopted(), OperationSource::windowAppeared, 0, "Eins", "ein recht langes Detail zum Lesen");
    DiagnosticsWindow window(*engine, [] { return sampleReport(); });
    window.show();
    window.capture();
    window.tabs()->setCurrentWidget(window.historyTab());
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(window.width(), DiagnosticsWindow::minimumWidth);
    QTableView* table = window.historyTab()->table();
    const int visible = table->viewport()->width();
    int right = 0;
    // After the loop, `right` is the right edge of the last column in viewport coordinates. It
    // must not exceed the viewport width.
    for (int c = 0; c < 5; ++c) {
        EXPECT_GE(table->columnWidth(c), HistoryTab::minimumWidths[c]) << c;
        right = table->horizontalHeader()->sectionViewportPosition(c) + table->columnWidth(c);
    }
    EXPECT_LE(right, visible);
    // A scroll bar maximum of 0 means the table cannot be scrolled sideways at all.
    EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0);
}

// The tab follows the history one record at a time, also when the full history drops its
// oldest, under a filter and after clearing: it always shows what a fresh look would show.
TEST_F(DiagnosticsWindowTest, TheHistoryTabFollowsAppendsDropsAndClearing) {
    const std::int64_t capacity = engine->history->capacity();
    // Fills the log to capacity − 2. The five appends below then go three past capacity: with
    // capacity C, C − 2 + 5 forces three drops of the oldest records and leaves C.
    for (int i = 0; i < capacity - 2; ++i) record(WindowOperation::adopted(), OperationSource::windowAppeared, i, "alt");
    HistoryTab tab(*engine);
    // Recomputes what a freshly opened tab would show, using the tab's current filter and search
    // text. It then compares the shown records, the row count and the footer against that.
    const auto expectFresh = [&](const char* when) {
        const auto& log = engine->history.get();
        const auto expected = log.filtered(InitiatorFilters::initiator(tab.filter()), tab.searchField()->text().toStdString());
        ASSERT_EQ(tab.shown().size(), expected.size()) << when;
        EXPECT_TRUE(tab.shown() == expected) << when;
        EXPECT_EQ(tab.table()->model()->rowCount(), static_cast<int>(expected.size())) << when;
        EXPECT_EQ(tab.footer()->text(), HistoryTab::footerText(expected.size(), log.records().size(), log.capacity())) << when;
    };
    expectFresh("opened");
    auto* selection = tab.table()->selectionModel();
    // Row 0 is the newest record. Its id is kept to find the same row again after the appends.
    selection->select(tab.table()->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const std::int64_t selected = tab.shown().front().id;
    for (int i = 0; i < 5; ++i) {
        // Even i records come from windowDisappeared and odd i from keyboard, so both initiators
        // are appended.
        record(WindowOperation::removed(), i % 2 ? OperationSource::keyboard : OperationSource::windowDisappeared, 5000 + i, "neu");
        expectFresh("appended at capacity");
    }
    EXPECT_EQ(static_cast<std::int64_t>(tab.shown().size()), capacity);
    // The selected record moved down with the new ones above it and is still selected.
    ASSERT_EQ(selection->selectedRows().size(), 1);
    // The model stores each record's id under Qt::UserRole + 1. The selected row is followed by
    // that id, not by its position.
    EXPECT_EQ(selection->selectedRows().front().data(Qt::UserRole + 1).toLongLong(), selected);

    tab.setFilter(InitiatorFilter::user);
    expectFresh("filtered");
    // Under the user filter only the keyboard record of this pair may appear.
    record(WindowOperation::removed(), OperationSource::windowDisappeared, 6000, "System");
    record(WindowOperation::removed(), OperationSource::keyboard, 6001, "Benutzer");
    expectFresh("appended under a filter");
    tab.searchField()->setText(QStringLiteral("neu"));
    // With the user filter and the search "neu" both active, only the first of these two records
    // matches.
    record(WindowOperation::removed(), OperationSource::keyboard, 6002, "neu");
    record(WindowOperation::removed(), OperationSource::keyboard, 6003, "anders");
    expectFresh("appended under a search");

    // Clearing the search first makes the comparison after clearing run against the unfiltered,
    // empty log.
    tab.searchField()->clear();
    // Clears through the engine rather than the button, so the tab must follow a change made
    // elsewhere.
    engine->clearHistory();
    expectFresh("cleared");
    record(WindowOperation::adopted(), OperationSource::keyboard, 7000, "danach");
    expectFresh("appended after clearing");
}

// Numbers and times of the window and of the copied text in the program's locale.
TEST_F(DiagnosticsWindowTest, NumbersAndTimesFollowTheProgramsLocale) {
    // The capture time in local time, spelled by hand for both locales.
    const std::time_t captured = system_clock::to_time_t(sampleReport().capturedAt);
    std::tm local{};
    ::localtime_r(&captured, &local);
    // Converts to a 12-hour clock: hour 0 gives 12 and hour 13 gives 1.
    const int hour12 = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
    // The German form is day.month.two-digit year with a 24-hour time. The English one is
    // month/day/two-digit year with a 12-hour time and AM or PM.
    const QString german = QString::asprintf("Aufgenommen: %02d.%02d.%02d, %02d:%02d", local.tm_mday, local.tm_mon + 1,
                                             local.tm_year % 100, local.tm_hour, local.tm_min);
    const QString english = QString::asprintf("Aufgenommen: %d/%d/%02d, %d:%02d %s", local.tm_mon + 1, local.tm_mday,
                                              local.tm_year % 100, hour12, local.tm_min, local.tm_hour < 12 ? "AM" : "PM");
    struct Case {
        QLocale locale;
        QString memory, cpu, processLine, captured;
    };
    for (const Case& c : {Case{QLocale(QLocale::German, QLocale::Germany), QStringLiteral("76,3 MB"), QStringLiteral("12,3 s"),
                               QStringLiteral("  PID 812 (dieser) · 76,3 MB · 12,3 s CPU"), german},
                          Case{QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral("76.3 MB"), QStringLiteral("12.3 s"),
                               QStringLiteral("  PID 812 (dieser) · 76.3 MB · 12.3 s CPU"), english}}) {
        // Changes the default locale for each case before the window is built, because the window
        // reads it when formatting.
        QLocale::setDefault(c.locale);
        DiagnosticsWindow window(*engine, [] { return sampleReport(); });
        window.capture();
        QStringList texts;
        // Tab 0 is searched for the memory and CPU labels.
        for (QLabel* label : window.tabs()->widget(0)->findChildren<QLabel*>()) texts << label->text();
        EXPECT_TRUE(texts.contains(c.memory)) << texts.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(texts.contains(c.cpu)) << texts.join(QLatin1Char('|')).toStdString();
        window.copyReport();
        // Replaces narrow no-break spaces with plain blanks so the comparison does not depend on
        // which space the locale data puts into the time text.
        const QStringList copied = lines(QApplication::clipboard()->text().replace(QChar(0x202F), QLatin1Char(' ')));
        ASSERT_GT(copied.size(), 5);
        EXPECT_EQ(copied[1], c.captured);
        EXPECT_EQ(copied[4], c.processLine);
    }
}

TEST(InitiatorFilterTest, RawValuesRoundTripAndUnknownOnesGiveNothing) {
    using app::diagnostics::InitiatorFilters;
    // Every filter must survive a round trip through its raw value.
    for (auto filter : InitiatorFilters::allCases)
        EXPECT_EQ(InitiatorFilters::fromRawValue(InitiatorFilters::rawValue(filter)), filter);
    // An unknown raw value gives no filter at all rather than a default one.
    EXPECT_EQ(InitiatorFilters::fromRawValue("User"), std::nullopt);
    EXPECT_EQ(InitiatorFilters::label(InitiatorFilter::system), QStringLiteral("System"));
}

}  // namespace
}  // namespace mosaro::testing
