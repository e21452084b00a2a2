#include "app/windows/MacSetupWindow.hpp"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/AppRelauncher.hpp"
#include "app/SymbolIcon.hpp"
#include "app/windows/RoundedPanel.hpp"
#include "core/setup/MacSetupEvaluator.hpp"
#include "diagnostics/MacSetupInspector.hpp"
#include "diagnostics/ProcProcessSource.hpp"
#include "engine/WindowManager.hpp"

namespace mosaro::app {

namespace {

const QColor orange(0xff, 0x95, 0x00);
const QColor green(0x34, 0xc7, 0x59);
const QColor red(0xff, 0x3b, 0x30);
const QColor gray(0x8e, 0x8e, 0x93);

QString qtext(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

QFont scaled(QFont font, double factor, QFont::Weight weight) {
    if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * factor);
    font.setWeight(weight);
    return font;
}

void setTextColour(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    w->setPalette(p);
}

QColor secondary(const QWidget* w, double alpha = 0.65) { return withAlpha(w->palette().color(QPalette::WindowText), alpha); }

QWidget* spinner(QWidget* parent, int width) {
    auto* bar = new QProgressBar(parent);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(width, 6);
    return bar;
}

// The mark of a check: a green tick for passed checks, a red cross for problems, drawn so
// that it looks the same whatever fonts the desktop has. Its text is the status's mark.
class Mark final : public QWidget {
public:
    Mark(std::optional<MacSetupStatus> status, QWidget* parent) : QWidget(parent), status_(status) {
        setFixedSize(22, 18);
        if (status_) {
            setProperty("mark", qtext(mark(*status_)));
            setAccessibleName(isPassed(*status_) ? QStringLiteral("bestanden") : QStringLiteral("nicht bestanden"));
        } else {
            setAccessibleName(QStringLiteral("noch nicht geprüft"));
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c(width() / 2.0, height() / 2.0);
        if (!status_) {
            p.setPen(QPen(secondary(this, 0.35), 1));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(c.x() - 7, c.y() - 7, 14, 14), 4, 4);
            return;
        }
        const bool passed = isPassed(*status_);
        p.setPen(Qt::NoPen);
        p.setBrush(passed ? green : red);
        p.drawRoundedRect(QRectF(c.x() - 8, c.y() - 8, 16, 16), 4, 4);
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        if (passed) {
            p.drawPolyline(QPolygonF({c + QPointF(-4, 0.5), c + QPointF(-1.2, 3.3), c + QPointF(4, -3)}));
        } else {
            p.drawLine(c + QPointF(-3.5, -3.5), c + QPointF(3.5, 3.5));
            p.drawLine(c + QPointF(3.5, -3.5), c + QPointF(-3.5, 3.5));
        }
    }

private:
    std::optional<MacSetupStatus> status_;
};

// The dot at the start of a row: its colour tells the status.
class StatusDot final : public QWidget {
public:
    StatusDot(std::optional<MacSetupStatus> status, QWidget* parent) : QWidget(parent), status_(status) {
        setFixedSize(7, 7);
        setAccessibleName(!status_                               ? QStringLiteral("ausstehend")
                          : *status_ == MacSetupStatus::ok       ? QStringLiteral("in Ordnung")
                          : *status_ == MacSetupStatus::hint     ? QStringLiteral("Hinweis")
                                                                 : QStringLiteral("Problem"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(!status_                           ? withAlpha(gray, 0.3)
                   : *status_ == MacSetupStatus::ok   ? green
                   : *status_ == MacSetupStatus::hint ? gray
                                                      : orange);
        p.drawEllipse(QRectF(0, 0, 7, 7));
    }

private:
    std::optional<MacSetupStatus> status_;
};

}  // namespace

MacSetupWindow::MacSetupWindow(WindowManager& manager, FactsSource facts)
    : SceneWindow(WindowPresenter::Scene::macSetup, QStringLiteral("Mosaro — Mac-Einrichtung")),
      manager_(manager),
      facts_(std::move(facts)) {
    if (!facts_) {
        facts_ = [this] {
            ProcProcessSource processes;
            return MacSetupInspector::facts(manager_, processes);
        };
    }
    setMinimumSize(minimumWidth, minimumHeight);
    // Wide and tall enough for all eleven rows with their details at once.
    resize(minimumWidth + 160, minimumHeight + 240);

    auto* content = new QVBoxLayout(this);
    content->setContentsMargins(24, 24, 24, 24);
    content->setSpacing(14);

    // Header.
    auto* header = new QVBoxLayout;
    header->setSpacing(4);
    auto* debug = new QLabel(QStringLiteral("Debug · Mac-Einrichtung"), this);
    debug->setFont(scaled(debug->font(), 0.85, QFont::Medium));
    setTextColour(debug, orange);
    auto* title = new QLabel(QStringLiteral("Mac-Einrichtung"), this);
    title->setFont(scaled(title->font(), 1.6, QFont::DemiBold));
    auto* subtitle = new QLabel(QStringLiteral("macOS-Einstellungen und Berechtigungen, die eine Funktion still stoppen können."), this);
    subtitle->setWordWrap(true);
    setTextColour(subtitle, secondary(this));
    header->addWidget(debug);
    header->addWidget(title);
    header->addWidget(subtitle);
    content->addLayout(header);

    // Banner.
    banner_ = new RoundedPanel(this, 8);
    auto* bannerRow = new QHBoxLayout(banner_);
    bannerRow->setContentsMargins(12, 8, 12, 8);
    bannerRow->setSpacing(10);
    spinner_ = spinner(banner_, 28);
    bannerMark_ = new QWidget(banner_);
    bannerMark_->setFixedSize(22, 18);
    new QHBoxLayout(bannerMark_);
    bannerMark_->layout()->setContentsMargins(0, 0, 0, 0);
    headline_ = new QLabel(banner_);
    headline_->setObjectName(QStringLiteral("headline"));
    headline_->setFont(scaled(headline_->font(), 1.0, QFont::DemiBold));
    refresh_ = new QPushButton(SymbolIcon::icon("arrow.clockwise"), QStringLiteral("Erneut prüfen"), banner_);
    refresh_->setObjectName(QStringLiteral("refresh"));
    connect(refresh_, &QPushButton::clicked, this, [this] { startPass(); });
    bannerRow->addWidget(spinner_);
    bannerRow->addWidget(bannerMark_);
    bannerRow->addWidget(headline_, 1);
    bannerRow->addWidget(refresh_);
    content->addWidget(banner_);

    caption_ = new QLabel(this);
    caption_->setObjectName(QStringLiteral("caption"));
    caption_->setFont(scaled(caption_->font(), 0.85, QFont::Normal));
    setTextColour(caption_, secondary(this));
    content->addWidget(caption_);

    // The check list.
    // The list sits in the window's own layout, which gives every wrapped detail the height
    // it needs at the window's width.
    auto* listPanel = new RoundedPanel(this, 10);
    listPanel->setFill(std::nullopt, 0.04);
    listPanel->setStroke(true);
    list_ = new QVBoxLayout(listPanel);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(0);
    content->addWidget(listPanel);
    content->addStretch(1);

    auto* footnote = new QLabel(QStringLiteral("Mosaro prüft erneut, sobald du zu Mosaro zurückkehrst."), this);
    footnote->setFont(scaled(footnote->font(), 0.85, QFont::Normal));
    setTextColour(footnote, secondary(this, 0.45));
    content->addWidget(footnote);

    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && shownOnce_) applicationBecameActive();
    });
    render();
}

QWidget* MacSetupWindow::row(int index) const {
    QLayoutItem* item = list_->itemAt(index * 2);  // rows and dividers alternate
    return item ? item->widget() : nullptr;
}

void MacSetupWindow::showEvent(QShowEvent* event) {
    SceneWindow::showEvent(event);
    if (shownOnce_) return;
    shownOnce_ = true;
    startPass();
}

void MacSetupWindow::startPass() {
    pending_.reset();  // cancels the running pass
    run_ = MacSetupRun(MacSetupEvaluator::checks(facts_()));
    checkedAt_.reset();
    if (run_.isFinished()) checkedAt_ = QTime::currentTime();
    else pending_ = manager_.platform().scheduler.schedule(platform::Duration(revealInterval), [this] { reveal(); });
    render();
}

void MacSetupWindow::reveal() {
    run_.advance();
    if (run_.isFinished()) checkedAt_ = QTime::currentTime();
    else pending_ = manager_.platform().scheduler.schedule(platform::Duration(revealInterval), [this] { reveal(); });
    render();
}

QString MacSetupWindow::headlineText() const {
    if (!run_.overallStatus()) return QStringLiteral("Prüfe … ") + QString::fromStdString(run_.progressText());
    return qtext(MacSetupEvaluator::headline(run_.completed()));
}

QString MacSetupWindow::captionText() const {
    if (checkedAt_ && run_.isFinished()) return QStringLiteral("Alles geprüft · ") + checkedAt_->toString(QStringLiteral("HH:mm:ss"));
    return QStringLiteral("Prüfe …");
}

void MacSetupWindow::render() {
    const auto overall = run_.overallStatus();
    const QColor tint = !overall ? gray : *overall == MacSetupStatus::problem ? red : green;
    banner_->setFill(tint, 0.12);
    spinner_->setVisible(!overall);
    bannerMark_->setVisible(overall.has_value());
    if (QLayoutItem* old = bannerMark_->layout()->takeAt(0)) {
        delete old->widget();
        delete old;
    }
    if (overall) bannerMark_->layout()->addWidget(new Mark(*overall, bannerMark_));
    headline_->setText(headlineText());
    setTextColour(headline_, overall ? tint.darker(115) : secondary(this));
    refresh_->setEnabled(run_.isFinished());
    caption_->setText(captionText());

    while (QLayoutItem* item = list_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto& kinds = run_.kinds();
    const auto current = run_.current();
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const MacSetupCheckKind kind = kinds[i];
        const auto result = run_.result(kind);
        const bool isCurrent = current == kind;

        auto* row = new RoundedPanel(nullptr, 0);
        row->setFill(palette().color(QPalette::Highlight), isCurrent ? 0.08 : 0.0);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(12, 9, 12, 9);
        line->setSpacing(10);

        auto* dot = new StatusDot(result ? std::optional(result->status) : std::nullopt, row);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* title = new QLabel(result ? qtext(result->title) : qtext(label(kind)), row);
        title->setObjectName(QStringLiteral("title"));
        title->setFont(scaled(title->font(), 0.95, QFont::DemiBold));
        title->setWordWrap(true);
        if (!result) setTextColour(title, secondary(this));
        auto* detail = new QLabel(result ? qtext(result->detail)
                                         : isCurrent ? QStringLiteral("wird geprüft …")
                                                     : QStringLiteral("wartet"),
                                  row);
        detail->setObjectName(QStringLiteral("detail"));
        detail->setFont(scaled(detail->font(), 0.85, QFont::Normal));
        detail->setWordWrap(true);
        setTextColour(detail, secondary(this));
        texts->addWidget(title);
        texts->addWidget(detail);
        if (result && result->remedy) {
            if (const auto note = MacSetupRemedyAction::note(*result->remedy)) {
                auto* noteLabel = new QLabel(qtext(*note), row);
                noteLabel->setObjectName(QStringLiteral("note"));
                noteLabel->setFont(scaled(noteLabel->font(), 0.8, QFont::Normal));
                noteLabel->setWordWrap(true);
                setTextColour(noteLabel, secondary(this, 0.45));
                texts->addWidget(noteLabel);
            }
        }
        // The dot sits on the first line of the title.
        auto* dotColumn = new QVBoxLayout;
        dotColumn->setContentsMargins(0, title->fontMetrics().ascent() - 7 + 1, 0, 0);
        dotColumn->addWidget(dot);
        dotColumn->addStretch(1);
        line->addLayout(dotColumn);
        line->addLayout(texts, 1);
        line->addSpacing(12);
        if (result && result->remedy) {
            const MacSetupRemedy remedy = *result->remedy;
            auto* button = new QPushButton(qtext(buttonTitle(remedy)).replace(QLatin1Char('&'), QStringLiteral("&&")), row);
            button->setObjectName(QStringLiteral("remedy"));
            QFont small = button->font();
            if (small.pointSizeF() > 0) small.setPointSizeF(small.pointSizeF() * 0.85);
            button->setFont(small);
            button->setEnabled(!MacSetupRemedyAction::opensNothingHere(remedy));
            connect(button, &QPushButton::clicked, this, [this, remedy] {
                MacSetupRemedyAction::perform(remedy, {
                                                          .openSettings = [] { WindowPresenter::present(WindowPresenter::Scene::settings); },
                                                          .openConfigurationFile = [] { WindowPresenter::openConfigurationFile(); },
                                                          .relaunch = [this] { AppRelauncher::relaunch(manager_); },
                                                      });
            });
            line->addWidget(button, 0, Qt::AlignTop);
        }
        QWidget* mark = isCurrent && !result ? spinner(row, 22) : static_cast<QWidget*>(new Mark(result ? std::optional(result->status) : std::nullopt, row));
        line->addWidget(mark, 0, Qt::AlignTop);
        list_->addWidget(row);
        if (i + 1 < kinds.size()) {
            auto* divider = new QFrame;
            divider->setFrameShape(QFrame::HLine);
            divider->setFrameShadow(QFrame::Plain);
            divider->setStyleSheet(QStringLiteral("color: rgba(128, 128, 128, 0.3);"));
            list_->addWidget(divider);
        }
    }
}

}  // namespace mosaro::app
