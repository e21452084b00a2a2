/*
 * Builds the overview page from a DiagnosticsReport. setReport assembles a fresh content widget: a
 * "Prozesse" block with one card per process, then five titled sections of label/value rows. It
 * then swaps this widget in for the previous content. processCard and section are stateless
 * builders that return unparented widgets, which the layouts adopt. The instances warning box
 * appears only when instancesWarning returns non-empty text. The vertical scroll position read
 * before the rebuild is written back after the swap.
 */
#include "app/diagnostics/OverviewTab.hpp"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app/LocaleText.hpp"
#include "app/SymbolIcon.hpp"
#include "app/diagnostics/DiagnosticsWidgets.hpp"
#include "core/support/MachTime.hpp"

namespace mosaro::app::diagnostics {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// Builds one card per process. The top line holds the pid in medium weight, a badge for the own
// process and the footprint at the right. Below come the path, then resident memory, CPU time with
// one decimal and, when known, the launch time.
QWidget* processCard(const ProcessSnapshot& process) {
    auto* card = new Card;
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(4);

    auto* top = new QHBoxLayout;
    auto* pid = text(q(DiagnosticsReport::pidText(process.id)));
    QFont font = pid->font();
    font.setWeight(QFont::Medium);
    pid->setFont(font);
    top->addWidget(pid);
    if (process.isSelf) top->addWidget(new Badge(QStringLiteral("dieser Prozess"), Tint::accent()));
    top->addStretch(1);
    top->addWidget(text(q(MemorySize::text(process.footprintBytes, LocaleText::decimalSeparator()))));
    column->addLayout(top);

    auto* path = text(q(process.path), FontSize::caption, TextStyle::secondary);
    path->setToolTip(q(process.path));
    // A zero minimum width and the Ignored horizontal policy keep a long path from widening the
    // card. The text is elided in the middle to at most 640 pixels so both its start and its file
    // name stay visible, while the tool tip keeps the full path.
    path->setMinimumWidth(0);
    path->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    path->setText(path->fontMetrics().elidedText(q(process.path), Qt::ElideMiddle, 640));
    column->addWidget(path);

    auto* details = new QHBoxLayout;
    details->setSpacing(14);
    details->addWidget(detail(QStringLiteral("Resident"), q(MemorySize::text(process.residentBytes, LocaleText::decimalSeparator()))));
    details->addWidget(detail(QStringLiteral("CPU-Zeit"), LocaleText::decimal(process.cpuSeconds, 1) + QStringLiteral(" s")));
    // launchDate is optional; without it the "Gestartet" detail is left out rather than shown
    // empty.
    if (process.launchDate) details->addWidget(detail(QStringLiteral("Gestartet"), LocaleText::time(*process.launchDate, "jms")));
    details->addStretch(1);
    column->addLayout(details);
    return card;
}

// Builds a titled block whose card lists each row as a fixed 170-pixel label column beside a
// wrapping, mouse-selectable value; warning rows get an orange value.
QWidget* section(const QString& title, const std::vector<DiagnosticsReport::Row>& rows, std::string_view symbol) {
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(heading(title, symbol));
    // A section without rows still shows its heading, but no card is added.
    if (rows.empty()) return block;
    auto* card = new Card;
    auto* list = new QVBoxLayout(card);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        auto* line = new QHBoxLayout;
        line->setContentsMargins(10, 5, 10, 5);
        auto* label = text(q(row.label), FontSize::callout, TextStyle::secondary);
        label->setFixedWidth(170);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        line->addWidget(label, 0, Qt::AlignTop);
        auto* value = text(q(row.value));
        value->setWordWrap(true);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        if (row.isWarning) {
            QPalette pal = value->palette();
            pal.setColor(QPalette::WindowText, Tint::orange());
            value->setPalette(pal);
        }
        line->addWidget(value, 1, Qt::AlignTop);
        list->addLayout(line);
        // A divider follows every row whose id differs from the last row's id, so the list ends
        // without one after its final line.
        if (row.id != rows.back().id) list->addWidget(divider());
    }
    column->addWidget(card);
    return block;
}

}  // namespace

// The content resizes with the viewport, so only vertical scrolling occurs. The scroll bar stays
// on, which keeps the viewport width the same whether or not the content overflows.
OverviewTab::OverviewTab(QWidget* parent) : QScrollArea(parent) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

// Zero or one process gives an empty string, which makes setReport skip the warning box. For
// example, 3 gives "3 Instanzen laufen gleichzeitig. …".
QString OverviewTab::instancesWarning(std::size_t processCount) {
    if (processCount < 2) return {};
    return QString::number(processCount) +
           QStringLiteral(" Instanzen laufen gleichzeitig. Sie streiten sich um dieselben Fenster — das erklärt "
                          "sprunghaftes Verhalten. Alle bis auf eine beenden.");
}

void OverviewTab::setReport(const DiagnosticsReport& report) {
    // The position is read before the content is replaced and set again after setWidget, so a
    // refreshed report keeps the reader's place.
    const int scrolled = verticalScrollBar() ? verticalScrollBar()->value() : 0;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(22);

    auto* processes = new QWidget;
    auto* processColumn = new QVBoxLayout(processes);
    processColumn->setContentsMargins(0, 0, 0, 0);
    processColumn->setSpacing(8);
    processColumn->addWidget(heading(QStringLiteral("Prozesse"), "cpu"));
    if (const QString warning = instancesWarning(report.processes.size()); !warning.isEmpty()) {
        auto* box = new QFrame;
        box->setObjectName(QStringLiteral("instancesWarning"));
        QColor fill = Tint::orange();
        // The rule is scoped by object name so the translucent orange fill (alpha 31 of 255) and
        // the rounded corners apply to the frame alone, not to the icon and label inside it.
        box->setStyleSheet(QStringLiteral("#instancesWarning { background: rgba(%1,%2,%3,31); border-radius: 8px; }")
                               .arg(fill.red())
                               .arg(fill.green())
                               .arg(fill.blue()));
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(10, 10, 10, 10);
        auto* icon = new QLabel;
        icon->setPixmap(SymbolIcon::drawn("exclamationmark.triangle.fill", Tint::orange()).pixmap(16, 16));
        row->addWidget(icon, 0, Qt::AlignTop);
        auto* label = text(warning);
        label->setWordWrap(true);
        row->addWidget(label, 1);
        processColumn->addWidget(box);
    }
    for (const auto& process : report.processes) processColumn->addWidget(processCard(process));
    column->addWidget(processes);

    column->addWidget(section(QStringLiteral("Anwendung"), report.application, "app.badge"));
    column->addWidget(section(QStringLiteral("Zustand"), report.state, "checkmark.shield"));
    column->addWidget(section(QStringLiteral("Konfiguration"), report.configuration, "slider.horizontal.3"));
    column->addWidget(section(QStringLiteral("Fenster"), report.windows, "macwindow"));
    column->addWidget(section(QStringLiteral("Bildschirme"), report.displays, "display"));
    column->addStretch(1);

    // takeWidget detaches the previous content without deleting it; deleteLater frees it once
    // control returns to the event loop.
    if (QWidget* old = takeWidget()) old->deleteLater();
    setWidget(content);
    verticalScrollBar()->setValue(scrolled);
}

}  // namespace mosaro::app::diagnostics
