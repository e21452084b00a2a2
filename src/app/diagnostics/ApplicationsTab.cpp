/*
 * Builds the diagnostics tab that lists a report's managed windows, one card per application
 * process, and the applications left unmanaged, with both lists filtered by one search field. Any
 * change to the search text or the report rebuilds the whole scroll content: visibleWindows and
 * visibleUnmanaged filter the stored report, rebuild turns the result into cards and rows, and the
 * new content widget replaces the old one in the scroll area. Window titles keep their full text
 * in the tooltip so that ElidingCard can elide them again on each resize. The constructor builds
 * the search field and the scroll area before its first rebuild, because rebuild reads both.
 */
#include "app/diagnostics/ApplicationsTab.hpp"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

#include "app/SymbolIcon.hpp"
#include "app/diagnostics/DiagnosticsWidgets.hpp"
#include "core/workspace/WindowStateBadges.hpp"

namespace mosaro::app::diagnostics {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// Case-insensitive substring match. An empty needle would match everything, but both callers
// return early on an empty filter.
bool contains(const std::string& haystack, const QString& needle) {
    return q(haystack).contains(needle, Qt::CaseInsensitive);
}

// A frame value cut toward zero; "—" for one that is not finite or outside the integer range.
QString whole(double value) {
    // The range check keeps the cast to qint64 defined, because converting a double outside that
    // range is undefined behaviour; the limits themselves count as outside. Examples: 12.9 gives
    // "12", -3.7 gives "-3", and NaN gives "—".
    if (!std::isfinite(value) || value <= static_cast<double>(std::numeric_limits<qint64>::min()) ||
        value >= static_cast<double>(std::numeric_limits<qint64>::max()))
        return QStringLiteral("—");
    return QString::number(static_cast<qint64>(std::trunc(value)));
}

// Badges not named here fall back to the secondary tint.
QColor badgeColour(std::string_view badge) {
    if (badge == WindowStateBadges::master) return Tint::accent();
    if (badge == WindowStateBadges::minimized || badge == WindowStateBadges::untiled) return Tint::orange();
    if (badge == WindowStateBadges::newest) return Tint::green();
    return Tint::secondary();
}

// Uses the same dash as whole() for a value that is absent.
QString optionalNumber(const std::optional<std::int64_t>& value) {
    return value ? QString::number(*value) : QStringLiteral("—");
}

// A row has a title line followed by the badges, and below it a line of details. The title label
// has an Ignored horizontal policy so that a long title cannot widen the card. Its object name and
// its tooltip are what ElidingCard searches for and elides from.
QWidget* windowRow(const WindowInventoryEntry& entry) {
    auto* row = new QWidget;
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(10, 7, 10, 7);
    column->setSpacing(4);

    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(8);
    // The placeholder also becomes the tooltip, so ElidingCard elides it like any other title.
    const QString title = entry.title.empty() ? QStringLiteral("— ohne Titel —") : q(entry.title);
    auto* titleLabel = text(title);
    titleLabel->setToolTip(title);
    titleLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titleLabel->setMinimumWidth(40);
    titleLabel->setObjectName(QStringLiteral("windowTitle"));
    titleLine->addWidget(titleLabel, 1);
    titleLine->addSpacing(8);
    // The badges come as string_views, which need not end in a null, so they are converted with an
    // explicit length.
    for (const auto badge : WindowStateBadges::badges(entry.isMaster, entry.isFocused, entry.isNewest, entry.isTiled,
                                                      entry.isFloating, entry.isMinimized))
        titleLine->addWidget(new Badge(QString::fromUtf8(badge.data(), static_cast<qsizetype>(badge.size())), badgeColour(badge)));
    column->addLayout(titleLine);

    auto* details = new QHBoxLayout;
    details->setSpacing(14);
    details->addWidget(detail(QStringLiteral("Position"), ApplicationsTab::position(entry.frame)));
    details->addWidget(detail(QStringLiteral("Größe"), ApplicationsTab::size(entry.frame)));
    details->addWidget(detail(QStringLiteral("Bildschirm"), optionalNumber(entry.displayNumber)));
    details->addWidget(detail(QStringLiteral("Arbeitsfläche"), optionalNumber(entry.workspace)));
    details->addStretch(1);
    column->addLayout(details);
    return row;
}

// Middle-elides the window titles to the width they get (the label cannot do it itself).
class ElidingCard final : public Card {
public:
    using Card::Card;

protected:
    // The full title is read from the tooltip, not from the label text: that text may already be
    // elided, and eliding it again would lose characters for good once the card grows. The floor
    // of 20 pixels keeps a narrow label from getting a width of zero.
    void resizeEvent(QResizeEvent* event) override {
        Card::resizeEvent(event);
        for (QLabel* label : findChildren<QLabel*>(QStringLiteral("windowTitle"))) {
            const QString full = label->toolTip();
            label->setText(label->fontMetrics().elidedText(full, Qt::ElideMiddle, std::max(20, label->width())));
        }
    }
};

}  // namespace

ApplicationsTab::ApplicationsTab(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(20, 10, 20, 10);
    searchRow->setSpacing(8);
    auto* glass = new QLabel;
    glass->setPixmap(SymbolIcon::drawn("magnifyingglass", Tint::secondary()).pixmap(16, 16));
    searchRow->addWidget(glass);
    search_ = new QLineEdit;
    search_->setPlaceholderText(QStringLiteral("Programm oder Fenstertitel"));
    search_->setFrame(false);
    searchRow->addWidget(search_, 1);
    clear_ = new QToolButton;
    clear_->setIcon(SymbolIcon::drawn("xmark.circle.fill", Tint::secondary()));
    clear_->setAutoRaise(true);
    clear_->setToolTip(QStringLiteral("Suche leeren"));
    // Hidden at first because the field starts empty; the textChanged handler then shows it
    // whenever the field has text.
    clear_->setVisible(false);
    searchRow->addWidget(clear_);
    column->addLayout(searchRow);
    column->addWidget(divider());

    scroll_ = new QScrollArea;
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    column->addWidget(scroll_, 1);

    connect(search_, &QLineEdit::textChanged, this, [this](const QString& filter) {
        clear_->setVisible(!filter.isEmpty());
        rebuild();
    });
    // Clearing fires textChanged, so this click also hides the button and triggers a rebuild.
    connect(clear_, &QToolButton::clicked, search_, &QLineEdit::clear);
    // At this point report_ is still default-constructed, so the tab shows the two empty notes
    // until setReport is called.
    rebuild();
}

void ApplicationsTab::setReport(const DiagnosticsReport& report) {
    // The search text stays because rebuild reads it again from the field.
    report_ = report;
    rebuild();
}

std::vector<WindowInventoryEntry> ApplicationsTab::visibleWindows(const DiagnosticsReport& report, const QString& filter) {
    // With no filter, the whole inventory is returned as a copy.
    if (filter.isEmpty()) return report.inventory;
    std::vector<WindowInventoryEntry> out;
    for (const auto& entry : report.inventory)
        if (contains(entry.application, filter) || contains(entry.title, filter)) out.push_back(entry);
    return out;
}

std::vector<UnmanagedApplication> ApplicationsTab::visibleUnmanaged(const DiagnosticsReport& report,
                                                                    const QString& filter) {
    if (filter.isEmpty()) return report.unmanaged;
    std::vector<UnmanagedApplication> out;
    for (const auto& application : report.unmanaged)
        if (contains(application.name, filter) || contains(application.reason.text(), filter)) out.push_back(application);
    return out;
}

// Example: a frame at x 100.6, y -20.2 with a size of 800.9 by 600 reads "100, -20" and "800 ×
// 600".
QString ApplicationsTab::position(const Rect& frame) { return whole(frame.x) + QStringLiteral(", ") + whole(frame.y); }
QString ApplicationsTab::size(const Rect& frame) {
    return whole(frame.width) + QStringLiteral(" × ") + whole(frame.height);
}

void ApplicationsTab::rebuild() {
    const QString filter = search_->text();
    const auto windows = visibleWindows(report_, filter);
    const auto unmanaged = visibleUnmanaged(report_, filter);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(22);

    // Managed windows, one card per application name.
    auto* managed = new QWidget;
    auto* managedColumn = new QVBoxLayout(managed);
    managedColumn->setContentsMargins(0, 0, 0, 0);
    managedColumn->setSpacing(8);
    QLabel* managedTitle = nullptr;
    // The count in the heading is the number of filtered windows, not the size of the report.
    managedColumn->addWidget(heading(QStringLiteral("Verwaltete Fenster (%1)").arg(windows.size()), "macwindow", &managedTitle));
    managedTitle->setObjectName(QStringLiteral("managedHeading"));
    if (windows.empty()) {
        managedColumn->addWidget(emptyNote(QStringLiteral("Kein verwaltetes Fenster passt auf die Suche.")));
    } else {
        // Entries are grouped by both name and pid, and groups keep the order of their first
        // window. For example, xterm windows with pids 10, 11 and 10 give two cards: one for pid
        // 10 with two windows and one for pid 11 with one. The pointers refer into the local
        // windows vector, which is not changed while they are in use.
        struct Group {
            std::string name;
            pid_t pid;
            std::vector<const WindowInventoryEntry*> windows;
        };
        std::vector<Group> groups;
        for (const auto& entry : windows) {
            // One card per process: programs such as xterm run one process per window.
            auto it = std::find_if(groups.begin(), groups.end(), [&](const Group& g) {
                return g.name == entry.application && g.pid == entry.processIdentifier;
            });
            if (it == groups.end()) {
                groups.push_back({entry.application, entry.processIdentifier, {}});
                // Points the iterator at the element just added.
                it = std::prev(groups.end());
            }
            it->windows.push_back(&entry);
        }
        for (const auto& group : groups) {
            auto* card = new ElidingCard;
            card->setObjectName(QStringLiteral("applicationGroup"));
            auto* cardColumn = new QVBoxLayout(card);
            cardColumn->setContentsMargins(0, 0, 0, 0);
            cardColumn->setSpacing(0);
            auto* header = new QHBoxLayout;
            header->setContentsMargins(10, 6, 10, 6);
            // The card's column has no spacing; a row of its own keeps its words apart.
            header->setSpacing(8);
            auto* name = text(q(group.name));
            name->setObjectName(QStringLiteral("groupName"));
            QFont font = name->font();
            font.setWeight(QFont::DemiBold);
            name->setFont(font);
            header->addWidget(name);
            auto* pid = text(q(DiagnosticsReport::pidText(group.pid)), FontSize::caption, TextStyle::tertiary);
            pid->setObjectName(QStringLiteral("groupPid"));
            header->addWidget(pid);
            header->addStretch(1);
            header->addWidget(text(QStringLiteral("%1 Fenster").arg(group.windows.size()), FontSize::caption, TextStyle::secondary));
            cardColumn->addLayout(header);
            // Each window row is preceded by a divider, and that includes the first row, which the
            // divider separates from the header.
            for (const auto* entry : group.windows) {
                cardColumn->addWidget(divider());
                cardColumn->addWidget(windowRow(*entry));
            }
            managedColumn->addWidget(card);
        }
    }
    column->addWidget(managed);

    // Programs left alone.
    auto* others = new QWidget;
    auto* othersColumn = new QVBoxLayout(others);
    othersColumn->setContentsMargins(0, 0, 0, 0);
    othersColumn->setSpacing(8);
    QLabel* othersTitle = nullptr;
    othersColumn->addWidget(heading(QStringLiteral("Nicht verwaltet (%1)").arg(unmanaged.size()), "square.slash", &othersTitle));
    othersTitle->setObjectName(QStringLiteral("unmanagedHeading"));
    auto* explanation =
        text(QStringLiteral("Programme mit Oberfläche, die Mosaro absichtlich auslässt — mit dem Grund."), FontSize::caption,
             TextStyle::secondary);
    explanation->setWordWrap(true);
    othersColumn->addWidget(explanation);
    if (unmanaged.empty()) {
        othersColumn->addWidget(emptyNote(QStringLiteral("Kein nicht verwaltetes Programm passt auf die Suche.")));
    } else {
        auto* card = new Card;
        auto* cardColumn = new QVBoxLayout(card);
        cardColumn->setContentsMargins(0, 0, 0, 0);
        cardColumn->setSpacing(0);
        for (const auto& application : unmanaged) {
            auto* row = new QHBoxLayout;
            row->setContentsMargins(10, 6, 10, 6);
            row->setSpacing(8);
            auto* name = text(q(application.name));
            name->setObjectName(QStringLiteral("unmanagedName"));
            row->addWidget(name);
            auto* pid = text(q(DiagnosticsReport::pidText(application.id)), FontSize::caption, TextStyle::tertiary);
            pid->setObjectName(QStringLiteral("unmanagedPid"));
            row->addWidget(pid);
            row->addStretch(1);
            row->addWidget(text(q(application.reason.text()), FontSize::caption, TextStyle::secondary));
            cardColumn->addLayout(row);
            // Compares addresses, not names, so no divider is added after the last row even when
            // names repeat.
            if (&application != &unmanaged.back()) cardColumn->addWidget(divider());
        }
        othersColumn->addWidget(card);
    }
    column->addWidget(others);
    column->addStretch(1);

    // Later: a click inside the old content may be what asked for the new one.
    if (QWidget* old = scroll_->takeWidget()) old->deleteLater();
    scroll_->setWidget(content);
}

}  // namespace mosaro::app::diagnostics
