/*
 * Builds the diagnostics window as a two-page stack: page 0 holds a busy bar, and page 1 holds the
 * header, the four tabs and the copy footer. The production constructor delegates to the
 * capture-taking one with an empty Capture, so build() runs first; only afterwards does it create
 * sources_ and install a capture over them. capture() replaces report_, hands it to the overview,
 * applications and displays tabs, and switches to page 1. The history tab only ever receives the
 * manager. copyReport() turns whatever report_ holds into plain text for the clipboard.
 */
#include "app/windows/DiagnosticsWindow.hpp"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/LocaleText.hpp"
#include "app/SymbolIcon.hpp"
#include "app/diagnostics/ApplicationsTab.hpp"
#include "app/diagnostics/DiagnosticsWidgets.hpp"
#include "app/diagnostics/DisplaysTab.hpp"
#include "app/diagnostics/HistoryTab.hpp"
#include "app/diagnostics/OverviewTab.hpp"
#include "diagnostics/DiagnosticsCollector.hpp"
#include "diagnostics/DiagnosticsExport.hpp"
#include "diagnostics/ProcProcessSource.hpp"
#include "diagnostics/RandRDisplayHardware.hpp"
#include "diagnostics/SystemFacts.hpp"

namespace mosaro::app {

using namespace diagnostics;

// Holds the three concrete sources that the production capture reads. The capture lambda reaches
// them through sources_ on each call, so they live exactly as long as the window.
struct DiagnosticsWindow::Sources {
    ProcProcessSource processes;
    RandRDisplayHardware displays;
    LinuxSystemFacts system;
};

// The delegated constructor receives an empty Capture, so capture_ is still empty while build()
// runs and is only assigned in this body.
DiagnosticsWindow::DiagnosticsWindow(WindowManager& manager) : DiagnosticsWindow(manager, Capture{}) {
    // sources_ must exist before the first call of capture_, because the lambda dereferences it on
    // every capture.
    sources_ = std::make_unique<Sources>();
    capture_ = [this] {
        return DiagnosticsCollector::diagnosticsReport(
            manager_, DiagnosticsSources{sources_->processes, sources_->displays, sources_->system});
    };
}

DiagnosticsWindow::DiagnosticsWindow(WindowManager& manager, Capture capture)
    : SceneWindow(WindowPresenter::Scene::diagnostics, QStringLiteral("Mosaro — Diagnose")),
      manager_(manager),
      capture_(std::move(capture)) {
    setMinimumSize(minimumWidth, minimumHeight);
    // The window opens at exactly its minimum size.
    resize(minimumWidth, minimumHeight);
    build();
}

DiagnosticsWindow::~DiagnosticsWindow() = default;

void DiagnosticsWindow::build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    pages_ = new QStackedWidget;
    outer->addWidget(pages_);

    // Until the first capture: a busy indicator in the middle.
    auto* waiting = new QWidget;
    auto* waitingColumn = new QVBoxLayout(waiting);
    auto* busy = new QProgressBar;
    // A range of 0 to 0 turns the Qt progress bar into an indeterminate busy indicator.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedWidth(160);
    waitingColumn->addStretch(1);
    waitingColumn->addWidget(busy, 0, Qt::AlignCenter);
    waitingColumn->addStretch(1);
    // The waiting page is index 0; showsProgress() depends on that index.
    pages_->addWidget(waiting);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 20, 20, 20);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* title = new QLabel(QStringLiteral("Diagnose"));
    QFont titleFont = title->font();
    // The title is half again the default size: a 10-point default font gives 15 points.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    titles->addWidget(title);
    // captured_ starts empty and capture() fills it with the capture time.
    captured_ = text({}, FontSize::caption, TextStyle::secondary);
    titles->addWidget(captured_);
    header->addLayout(titles);
    header->addStretch(1);
    auto* recapture = new QPushButton(SymbolIcon::icon("arrow.clockwise"), QStringLiteral("Neu aufnehmen"));
    header->addWidget(recapture, 0, Qt::AlignTop);
    column->addLayout(header);
    column->addWidget(divider());

    tabs_ = new QTabWidget;
    tabs_->setDocumentMode(true);
    overview_ = new OverviewTab;
    applications_ = new ApplicationsTab;
    displays_ = new DisplaysTab;
    // The history tab gets the manager and is never handed a report.
    history_ = new HistoryTab(manager_);
    tabs_->addTab(overview_, SymbolIcon::icon("gauge.with.dots.needle.bottom.50percent"), QStringLiteral("Übersicht"));
    tabs_->addTab(applications_, SymbolIcon::icon("square.stack.3d.up"), QStringLiteral("Anwendungen"));
    tabs_->addTab(displays_, SymbolIcon::icon("display.2"), QStringLiteral("Displays"));
    tabs_->addTab(history_, SymbolIcon::icon("clock.arrow.circlepath"), QStringLiteral("Historie"));
    tabs_->setCurrentIndex(0);
    column->addWidget(tabs_, 1);
    column->addWidget(divider());

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(16, 16, 16, 16);
    copy_ = new QPushButton(SymbolIcon::icon("doc.on.clipboard"), QStringLiteral("In die Zwischenablage"));
    footer->addWidget(copy_);
    footer->addStretch(1);
    footer->addWidget(
        text(QStringLiteral("Nur zur Fehlersuche — nichts hiervon wird irgendwohin gesendet."), FontSize::caption, TextStyle::tertiary));
    column->addLayout(footer);
    // The content page is index 1, which capture() switches to.
    pages_->addWidget(content);
    pages_->setCurrentIndex(0);

    connect(recapture, &QPushButton::clicked, this, [this] { capture(); });
    connect(copy_, &QPushButton::clicked, this, [this] { copyReport(); });
}

// Nothing switches back to page 0, so after the first capture this stays false, even across
// recaptures.
bool DiagnosticsWindow::showsProgress() const { return pages_->currentIndex() == 0; }

void DiagnosticsWindow::showEvent(QShowEvent* event) {
    SceneWindow::showEvent(event);
    // Every opening captures afresh; the progress shows until the capture is in. The
    // capture runs after the window had its first paint.
    if (!event->spontaneous()) QTimer::singleShot(0, this, [this] { capture(); });
}

void DiagnosticsWindow::capture() {
    // With an empty capture function nothing changes, and the progress page stays up.
    if (!capture_) return;
    // The capture runs synchronously on the GUI thread, so the window does not respond until it
    // returns.
    report_ = capture_();
    captured_->setText(QStringLiteral("Aufgenommen ") + localeTime(report_->capturedAt, "jms"));
    overview_->setReport(*report_);
    applications_->setReport(*report_);
    // The displays tab receives only the display details, not the whole report.
    displays_->setDisplays(report_->displayDetails);
    pages_->setCurrentIndex(1);
}

void DiagnosticsWindow::copyReport() {
    // Before the first capture, nothing is copied and the clipboard is left untouched.
    if (!report_) return;
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    // The export uses LocaleText's export locale rather than the window's locale.
    clipboard->setText(QString::fromStdString(DiagnosticsExport::plainText(*report_, LocaleText::exportLocale())));
}

}  // namespace mosaro::app
