/*
 * Builds the first-steps window: a header with the application icon, three numbered StepRows, a
 * StatusRow, three buttons and a footnote, then fixes the window's size to that content. The
 * StatusRow starts from the engine's current accessibilityGranted value and then follows it
 * through an observer whose subscription is kept in grantedObserver_. A change to true updates the
 * row and closes the window. showEvent handles a flag that is already true when the window appears
 * by closing on the next turn of the event loop. SceneWindow deletes the window on close, so every
 * close ends this instance.
 */
#include "app/windows/OnboardingWindow.hpp"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

#include "app/AppIcon.hpp"
#include "app/SymbolIcon.hpp"
#include "engine/WindowManager.hpp"

namespace mosaro::app {

namespace {

const QColor orange(0xff, 0x95, 0x00);
const QColor green(0x34, 0xc7, 0x59);

// The window text colour of w's palette at the given alpha, so secondary text follows a light or
// dark palette: 0.7 for the subtitle and the waiting text, 0.5 for the footnote.
QColor secondary(const QWidget* w, double alpha) {
    QColor c = w->palette().color(QPalette::WindowText);
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

QLabel* wrappingLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

}  // namespace

// ------------------------------------------------------------------ StepRow

QString StepRow::richText(const QString& markdown) {
    // Escaping comes first, so any <, > or & in a step shows as text. Escaping leaves asterisks
    // alone, so the bold pattern still finds them afterwards.
    QString html = markdown.toHtmlEscaped();
    // The lazy `.+?` pairs each "**" with the next one: "**a** und **b**" gives two bold runs, not
    // one run from the first marker to the last. A lone "**" with no partner stays as written.
    // Being static, the expression is compiled once.
    static const QRegularExpression bold(QStringLiteral("\\*\\*(.+?)\\*\\*"));
    html.replace(bold, QStringLiteral("<b>\\1</b>"));
    return html;
}

StepRow::StepRow(int number, const QString& text, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // An 18 × 18 badge with a border radius of 9, half its side, draws as a circle behind the
    // number.
    auto* badge = new QLabel(QString::number(number), this);
    badge->setFixedSize(18, 18);
    badge->setAlignment(Qt::AlignCenter);
    QFont font = badge->font();
    font.setBold(true);
    font.setStyleHint(QFont::Monospace);
    font.setFamily(QStringLiteral("monospace"));
    badge->setFont(font);
    // The Highlight colour is read once, here, and baked into the style sheet at 18 % alpha, so a
    // later palette change does not re-tint the badge.
    const QColor tint = palette().color(QPalette::Highlight);
    badge->setStyleSheet(QStringLiteral("background-color: rgba(%1, %2, %3, 0.18); border-radius: 9px;")
                             .arg(tint.red())
                             .arg(tint.green())
                             .arg(tint.blue()));
    auto* label = wrappingLabel(richText(text), this);
    // Rich text is required so that the <b> tags produced by richText render as bold.
    label->setTextFormat(Qt::RichText);
    // AlignTop keeps the badge level with the first line when the step's text wraps.
    row->addWidget(badge, 0, Qt::AlignTop);
    row->addWidget(label, 1);
}

// ------------------------------------------------------------------ StatusRow

StatusRow::StatusRow(bool granted, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    // The 10 px margins keep the children inside the tinted rounded field that paintEvent draws.
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(8);
    symbol_ = new QLabel(this);
    symbol_->setFixedSize(16, 16);
    text_ = new QLabel(this);  // one line: both texts fit the window's width
    spinner_ = new QProgressBar(this);
    spinner_->setRange(0, 0);  // indeterminate
    spinner_->setTextVisible(false);
    spinner_->setFixedSize(48, 8);
    row->addWidget(symbol_);
    row->addWidget(text_);
    row->addWidget(spinner_);
    row->addStretch(1);
    // granted_ is set to the opposite value so that setGranted's early return does not fire and
    // the symbol, text, colour and spinner are filled the first time. For example, with granted
    // true, granted_ becomes false and setGranted(true) passes the check.
    granted_ = !granted;
    setGranted(granted);
}

QString StatusRow::text() const { return text_->text(); }

void StatusRow::setGranted(bool granted) {
    // Repeating the current value does nothing, so observer calls that repeat a value cause no
    // redraw.
    if (granted == granted_) return;
    granted_ = granted;
    const QColor colour = granted ? green : orange;
    symbol_->setPixmap(SymbolIcon::drawn(granted ? "checkmark.seal.fill" : "hourglass", colour).pixmap(16, 16));
    text_->setText(granted ? QStringLiteral("Berechtigung erteilt — Mosaro ist aktiv.")
                           : QStringLiteral("Warte auf die Freigabe … Mosaro prüft jede Sekunde."));
    QPalette p = text_->palette();
    // Granted text uses the full window text colour; the waiting text uses that colour at 70 %.
    p.setColor(QPalette::WindowText, granted ? palette().color(QPalette::WindowText) : secondary(this, 0.7));
    text_->setPalette(p);
    // The spinner shows only while the row is waiting.
    spinner_->setVisible(!granted);
    // Repaints so paintEvent redraws the field in the new colour.
    update();
}

void StatusRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The background field follows granted_: green or orange at 10 % alpha, rounded by 8 px,
    // painted beneath the child labels.
    QColor fill = granted_ ? green : orange;
    fill.setAlphaF(0.1f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
}

// ------------------------------------------------------------------ the window

OnboardingWindow::OnboardingWindow(WindowManager& manager)
    : SceneWindow(WindowPresenter::Scene::onboarding, QStringLiteral("Mosaro — Erste Schritte")), manager_(manager) {
    auto* content = new QVBoxLayout(this);
    content->setSpacing(18);
    content->setContentsMargins(20, 20, 20, 20);

    // Header.
    auto* header = new QHBoxLayout;
    header->setSpacing(14);
    auto* icon = new QLabel(this);
    // The pixmap is requested at the device pixel ratio so the icon stays sharp on high-density
    // screens, while the label keeps 64 logical pixels.
    icon->setPixmap(AppIcon::pixmap(64, devicePixelRatioF()));
    icon->setFixedSize(64, 64);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    auto* title = new QLabel(QStringLiteral("Mosaro braucht eine Berechtigung"), this);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    title->setFont(titleFont);
    auto* subtitle = wrappingLabel(QStringLiteral("Ohne sie kann Mosaro weder Fenster bewegen noch Tastenkürzel empfangen."), this);
    QPalette secondaryPalette = subtitle->palette();
    secondaryPalette.setColor(QPalette::WindowText, secondary(this, 0.7));
    subtitle->setPalette(secondaryPalette);
    titles->addWidget(title);
    titles->addWidget(subtitle);
    header->addWidget(icon, 0, Qt::AlignVCenter);
    header->addLayout(titles, 1);
    content->addLayout(header);

    // Steps.
    auto* steps = new QGroupBox(this);
    auto* stepList = new QVBoxLayout(steps);
    stepList->setSpacing(10);
    stepList->setContentsMargins(8, 8, 8, 8);
    stepList->addWidget(new StepRow(1, QStringLiteral("Systemeinstellungen → Datenschutz & Sicherheit → Bedienungshilfen"), steps));
    stepList->addWidget(new StepRow(2, QStringLiteral("Schalter bei **Mosaro** einschalten"), steps));
    stepList->addWidget(new StepRow(3, QStringLiteral("Fertig — dieses Fenster schließt sich von selbst"), steps));
    content->addWidget(steps);

    // Live status.
    status_ = new StatusRow(*manager_.accessibilityGranted, this);
    content->addWidget(status_);

    // Buttons.
    auto* buttons = new QHBoxLayout;
    auto* openSettings = new QPushButton(SymbolIcon::icon("gearshape"), QStringLiteral("Systemeinstellungen öffnen"), this);
    openSettings->setObjectName(QStringLiteral("openSettings"));
    openSettings->setDefault(true);
    auto* guide = new QPushButton(SymbolIcon::icon("book"), QStringLiteral("Anleitung"), this);
    guide->setObjectName(QStringLiteral("guide"));
    auto* later = new QPushButton(QStringLiteral("Später"), this);
    later->setObjectName(QStringLiteral("later"));
    buttons->addWidget(openSettings);
    buttons->addWidget(guide);
    buttons->addStretch(1);
    buttons->addWidget(later);
    content->addLayout(buttons);
    // Opens settingsAddress through the platform's opener.
    connect(openSettings, &QPushButton::clicked, this, [this] { manager_.platform().opener.openURL(settingsAddress); });
    connect(guide, &QPushButton::clicked, this, [] { WindowPresenter::present(WindowPresenter::Scene::userGuide); });
    // "Später" only closes the window; with WA_DeleteOnClose from SceneWindow, this destroys it.
    connect(later, &QPushButton::clicked, this, &QWidget::close);

    // Footnote.
    auto* footnote = wrappingLabel(
        QStringLiteral("Fehlt Mosaro in der Liste, mit „+“ aus dem Programme-Ordner hinzufügen. Steht es dort, wirkt der Haken "
                       "aber nicht: Eintrag mit „−“ entfernen und neu setzen — nach einem Neubau ohne stabiles Zertifikat "
                       "behandelt macOS die App als eine andere."),
        this);
    QFont small = footnote->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    footnote->setFont(small);
    QPalette tertiary = footnote->palette();
    tertiary.setColor(QPalette::WindowText, secondary(this, 0.5));
    footnote->setPalette(tertiary);
    content->addWidget(footnote);

    // Exactly the content width; the height follows the content at that width.
    setFixedWidth(contentWidth);
    // Wrapping labels make the height depend on the width, so the height is asked for at exactly
    // contentWidth when the layout supports that; otherwise it falls back to the size hint.
    const int height = content->hasHeightForWidth() ? content->totalHeightForWidth(contentWidth) : content->totalSizeHint().height();
    // The content's minimum height acts as a floor, so the fixed height never clips the layout.
    setFixedHeight(std::max(height, content->totalMinimumSize().height()));

    // Every change of the flag reaches the status row. A true value also closes the window, which
    // is what the third step announces.
    grantedObserver_ = manager_.accessibilityGranted.observe([this](const bool& granted) {
        status_->setGranted(granted);
        if (granted) close();
    });
}

// The base class handles the show first. Because the timer's context is this window, a window
// destroyed before the loop runs drops the queued close.
void OnboardingWindow::showEvent(QShowEvent* event) {
    SceneWindow::showEvent(event);
    // Already granted: nothing to explain. Closed from the loop, not from inside the show.
    if (*manager_.accessibilityGranted) QTimer::singleShot(0, this, &QWidget::close);
}

}  // namespace mosaro::app
