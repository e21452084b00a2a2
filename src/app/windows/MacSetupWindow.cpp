/*
 * Runs a staged setup check. startPass() evaluates every check at once from facts_, and the
 * scheduler then reveals the results one per revealInterval, so the list reads as if the checks
 * ran in turn. Each pass rebuilds the CheckRow panels. Each reveal re-presents only the row just
 * revealed and the new current row, and renderBanner() recolours the banner, swaps its spinner for
 * a Mark and sets the headline and caption. pending_ holds the next scheduled reveal; resetting it
 * cancels the pass. The first pass starts on the first show, and later passes start from the
 * refresh button or via applicationBecameActive().
 */
#include "app/windows/MacSetupWindow.hpp"

#include <QApplication>
#include <QEasingCurve>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

#include "app/AppRelauncher.hpp"
#include "app/LocaleText.hpp"
#include "app/SymbolIcon.hpp"
#include "app/windows/RoundedPanel.hpp"
#include "core/setup/MacSetupEvaluator.hpp"
#include "diagnostics/MacSetupInspector.hpp"
#include "diagnostics/ProcProcessSource.hpp"
#include "engine/WindowManager.hpp"

namespace mosaro::app {

namespace {

// The fixed tints: green marks passed checks, red marks failures and the banner's problem state,
// orange marks problem dots and the debug tag, and grey covers pending and not-applicable states.
const QColor orange(0xff, 0x95, 0x00);
const QColor green(0x34, 0xc7, 0x59);
const QColor red(0xff, 0x3b, 0x30);
const QColor gray(0x8e, 0x8e, 0x93);

// Converting with an explicit length means the view needs no terminating zero.
QString qtext(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// The colour is taken by value, so the caller's colour keeps its alpha; alpha runs from 0 to 1.
QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

QFont scaled(QFont font, double factor, QFont::Weight weight) {
    // Fonts sized in pixels report a point size of -1, so only the weight changes for them. A
    // 10-point font scaled by 0.85 becomes 8.5 points.
    if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * factor);
    font.setWeight(weight);
    return font;
}

void setTextColour(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    w->setPalette(p);
}

// The default 0.65 alpha is for secondary text; notes and the footnote use 0.45, and the empty
// mark's outline uses 0.35.
QColor secondary(const QWidget* w, double alpha = 0.65) { return withAlpha(w->palette().color(QPalette::WindowText), alpha); }

// The ease-out curve of the animations: slow at the end, a cubic Bézier (0, 0, 0.58, 1).
QEasingCurve easeOut() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

// Runs `step` with values from 0 to 1 over `milliseconds`, ease-out; the animation belongs
// to `owner` and ends with it.
QVariantAnimation* animate(QObject* owner, int milliseconds, std::function<void(double)> step) {
    // With DeleteWhenStopped the animation frees itself when it ends or is stopped, so the
    // returned pointer is only good while it runs.
    auto* animation = new QVariantAnimation(owner);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(milliseconds);
    animation->setEasingCurve(easeOut());
    // Using owner as the connection context drops the step once the owner is destroyed, even if
    // the animation is still delivering values.
    QObject::connect(animation, &QVariantAnimation::valueChanged, owner,
                     [step = std::move(step)](const QVariant& value) { step(value.toDouble()); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return animation;
}

// The "spinner" is a 6-pixel-high indeterminate bar: 22 wide in a row's mark slot and 28 wide in
// the banner.
QWidget* spinner(QWidget* parent, int width) {
    auto* bar = new QProgressBar(parent);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(width, 6);
    return bar;
}

// The mark of a check: a green tick for passed checks, a red cross for problems, a grey dash
// for a check that does not apply, an empty square while it waits; drawn so that it looks the
// same whatever fonts the desktop has. Its text is the status's mark. A new result grows from
// nothing about the centre while it fades in.
class Mark final : public QWidget {
public:
    // An empty status means "not yet checked". Otherwise the accessible name tests failure first,
    // then passing, and treats every other status as not applicable.
    Mark(std::optional<MacSetupStatus> status, QWidget* parent) : QWidget(parent), status_(status) {
        setFixedSize(22, 18);
        if (status_) {
            setProperty("mark", qtext(mark(*status_)));
            setAccessibleName(isFailed(*status_) ? QStringLiteral("nicht bestanden")
                              : isPassed(*status_) ? QStringLiteral("bestanden")
                                                   : QStringLiteral("entfällt"));
        } else {
            setAccessibleName(QStringLiteral("noch nicht geprüft"));
        }
    }

    void setProgress(double progress) {
        // The clamp keeps opacity and scale within 0 to 1; a progress of 0.5 draws the mark at
        // half size and half opacity.
        progress_ = std::clamp(progress, 0.0, 1.0);
        update();
    }
    double progress() const { return progress_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c(width() / 2.0, height() / 2.0);
        // The waiting square ignores progress and always draws as a faint 14-pixel outline around
        // the centre.
        if (!status_) {
            p.setPen(QPen(secondary(this, 0.35), 1));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(c.x() - 7, c.y() - 7, 14, 14), 4, 4);
            return;
        }
        p.setOpacity(progress_);
        // Moving the origin to the centre before scaling makes the mark grow about its centre
        // rather than from the top-left corner.
        p.translate(c);
        p.scale(progress_, progress_);
        p.setPen(Qt::NoPen);
        // Any status that is neither passed nor failed gets the grey square with a white dash.
        if (!isPassed(*status_) && !isFailed(*status_)) {
            p.setBrush(withAlpha(gray, 0.35));
            p.drawRoundedRect(QRectF(-8, -8, 16, 16), 4, 4);
            p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(-4, 0), QPointF(4, 0));
            return;
        }
        const bool passed = isPassed(*status_);
        p.setBrush(passed ? green : red);
        p.drawRoundedRect(QRectF(-8, -8, 16, 16), 4, 4);
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        if (passed) {
            // The tick's points are relative to the centre and stay inside the 16-pixel square.
            p.drawPolyline(QPolygonF({QPointF(-4, 0.5), QPointF(-1.2, 3.3), QPointF(4, -3)}));
        } else {
            p.drawLine(QPointF(-3.5, -3.5), QPointF(3.5, 3.5));
            p.drawLine(QPointF(3.5, -3.5), QPointF(-3.5, 3.5));
        }
    }

private:
    std::optional<MacSetupStatus> status_;
    // The progress starts at 1, so a mark that is not animated appears at full size straight away.
    double progress_ = 1.0;
};

// The dot at the start of a row: its colour tells the status; a ring for a check that does
// not apply.
class StatusDot final : public QWidget {
public:
    // A dot starts as pending and reads as pending to accessibility.
    explicit StatusDot(QWidget* parent) : QWidget(parent) {
        setFixedSize(7, 7);
        setStatus(std::nullopt);
    }

    void setStatus(std::optional<MacSetupStatus> status) {
        status_ = status;
        // Any status other than ok, hint or notApplicable is announced as a problem.
        setAccessibleName(!status_                                    ? QStringLiteral("ausstehend")
                          : *status_ == MacSetupStatus::ok            ? QStringLiteral("in Ordnung")
                          : *status_ == MacSetupStatus::hint          ? QStringLiteral("Hinweis")
                          : *status_ == MacSetupStatus::notApplicable ? QStringLiteral("entfällt")
                                                                      : QStringLiteral("Problem"));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Comparing an empty optional with a value is false, so a pending dot goes on to the
        // filled branch.
        if (status_ == MacSetupStatus::notApplicable) {
            p.setPen(QPen(gray, 1));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(0.5, 0.5, 6, 6));
            return;
        }
        p.setPen(Qt::NoPen);
        // A pending dot is faint grey, hint is grey, ok is green, and every remaining status is
        // orange.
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

namespace setup {

// One check of the list: dot, title and detail (and, for a remedy that opens nothing here,
// a note), the remedy's button and the mark. Made once per pass and updated as the pass
// reveals its check.
class CheckRow final : public RoundedPanel {
public:
    using Remedy = std::function<void(MacSetupRemedy)>;

    // The row is made without a parent; adding it to the list layout later reparents it.
    CheckRow(MacSetupCheckKind kind, Remedy remedy) : RoundedPanel(nullptr, 0), kind_(kind), remedy_(std::move(remedy)) {
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(12, 9, 12, 9);
        line->setSpacing(10);

        texts_ = new QWidget(this);
        auto* column = new QVBoxLayout(texts_);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        title_ = new QLabel(texts_);
        title_->setObjectName(QStringLiteral("title"));
        title_->setFont(scaled(title_->font(), 0.95, QFont::DemiBold));
        title_->setWordWrap(true);
        detail_ = new QLabel(texts_);
        detail_->setObjectName(QStringLiteral("detail"));
        detail_->setFont(scaled(detail_->font(), 0.85, QFont::Normal));
        detail_->setWordWrap(true);
        setTextColour(detail_, secondary(this));
        note_ = new QLabel(texts_);
        note_->setObjectName(QStringLiteral("note"));
        note_->setFont(scaled(note_->font(), 0.8, QFont::Normal));
        note_->setWordWrap(true);
        setTextColour(note_, secondary(this, 0.45));
        note_->hide();
        column->addWidget(title_);
        column->addWidget(detail_);
        column->addWidget(note_);

        // The dot sits on the first line of the title.
        dot_ = new StatusDot(this);
        auto* dotColumn = new QVBoxLayout;
        // The top margin aligns the 7-pixel dot with the title's first line. With an ascent of 13
        // the margin is 7, so the dot spans y 7 to 14 around the baseline at 13.
        dotColumn->setContentsMargins(0, title_->fontMetrics().ascent() - 7 + 1, 0, 0);
        dotColumn->addWidget(dot_);
        dotColumn->addStretch(1);
        line->addLayout(dotColumn);
        line->addWidget(texts_, 1);
        line->addSpacing(12);

        button_ = new QPushButton(this);
        button_->setObjectName(QStringLiteral("remedy"));
        QFont small = button_->font();
        if (small.pointSizeF() > 0) small.setPointSizeF(small.pointSizeF() * 0.85);
        button_->setFont(small);
        button_->hide();
        connect(button_, &QPushButton::clicked, this, [this] {
            // A click does something only when the current result carries a remedy and a callback
            // was given.
            if (result_ && result_->remedy && remedy_) remedy_(*result_->remedy);
        });
        line->addWidget(button_, 0, Qt::AlignTop);

        markSlot_ = new QHBoxLayout;
        markSlot_->setContentsMargins(0, 0, 0, 0);
        line->addLayout(markSlot_);
        line->setAlignment(markSlot_, Qt::AlignTop);
        // A new row starts as "wartet": no result, not current and not animated.
        present(std::nullopt, false, false);
    }

    void present(const std::optional<MacSetupCheck>& result, bool isCurrent, bool animated) {
        // "Revealed" is true only on the step from no result to a result, so presenting the same
        // result again never repeats the reveal animations.
        const bool revealed = result && !result_;
        result_ = result;
        dot_->setStatus(result ? std::optional(result->status) : std::nullopt);
        title_->setText(result ? qtext(result->title) : qtext(label(kind_)));
        // The title is dimmed while it shows only the check's label, and takes full text colour
        // once a result arrives.
        setTextColour(title_, result ? palette().color(QPalette::WindowText) : secondary(this));
        detail_->setText(result ? qtext(result->detail)
                         : isCurrent ? QStringLiteral("wird geprüft …")
                                     : QStringLiteral("wartet"));
        const auto note = result && result->remedy ? MacSetupRemedyAction::note(*result->remedy) : std::nullopt;
        note_->setText(note ? qtext(*note) : QString());
        note_->setVisible(note.has_value());
        if (result && result->remedy) {
            // Doubling '&' stops QPushButton from taking it as a mnemonic marker.
            button_->setText(qtext(buttonTitle(*result->remedy)).replace(QLatin1Char('&'), QStringLiteral("&&")));
            // For remedies that open nothing here, the button stays visible but disabled, and the
            // note beside it explains.
            button_->setEnabled(!MacSetupRemedyAction::opensNothingHere(*result->remedy));
            button_->show();
        } else {
            button_->hide();
        }

        // The mark slot holds at most one widget. The old one is deleted on every present, which
        // also ends any animation it owned.
        if (QLayoutItem* old = markSlot_->takeAt(0)) {
            delete old->widget();
            delete old;
        }
        // The current row without a result shows the spinner instead of a mark.
        if (isCurrent && !result) {
            markSlot_->addWidget(spinner(this, 22), 0, Qt::AlignTop);
        } else {
            auto* mark = new Mark(result ? std::optional(result->status) : std::nullopt, this);
            markSlot_->addWidget(mark, 0, Qt::AlignTop);
            if (revealed && animated) {
                mark->setProgress(0);
                // The QPointer guards the step in case the mark is replaced while its animation
                // runs.
                QPointer<Mark> target = mark;
                animate(mark, MacSetupWindow::revealAnimation, [target](double t) {
                    if (target) target->setProgress(t);
                });
            }
        }

        // Only the current row gets a highlight: 8% of the palette's Highlight colour.
        const double highlight = isCurrent ? 0.08 : 0.0;
        // Because highlight_ starts at -1, the first present always differs from it; buildRows
        // presents without animation, so the fill is set directly. When animated, the fill moves
        // from the old to the new level: from 0 to 0.08, halfway is 0.04.
        if (animated && highlight != highlight_) {
            const double from = highlight_;
            animate(this, MacSetupWindow::revealAnimation,
                    [this, from, highlight](double t) { setFill(palette().color(QPalette::Highlight), from + (highlight - from) * t); });
        } else {
            setFill(palette().color(QPalette::Highlight), highlight);
        }
        highlight_ = highlight;

        if (revealed && animated) fadeInTexts();
    }

private:
    // The result's texts come in from transparent; the effect goes again once they are in,
    // so that the texts are drawn directly afterwards.
    void fadeInTexts() {
        // Setting a graphics effect on the widget deletes any effect it had before, so a second
        // fade drops the first one's effect; the QPointer then turns that fade's steps into
        // no-ops.
        auto* effect = new QGraphicsOpacityEffect(texts_);
        effect->setOpacity(0);
        texts_->setGraphicsEffect(effect);
        QPointer<QGraphicsOpacityEffect> target = effect;
        QVariantAnimation* animation = animate(texts_, MacSetupWindow::revealAnimation, [target](double t) {
            if (target) target->setOpacity(t);
        });
        connect(animation, &QVariantAnimation::finished, texts_, [this, target] {
            // The effect is removed only if it is still the one this fade installed, so an earlier
            // fade finishing never strips a later fade's effect.
            if (target && texts_->graphicsEffect() == target) texts_->setGraphicsEffect(nullptr);
        });
    }

    MacSetupCheckKind kind_;
    Remedy remedy_;
    std::optional<MacSetupCheck> result_;
    // -1 matches no real highlight level, which forces the first present to set the fill.
    double highlight_ = -1;
    StatusDot* dot_ = nullptr;
    QWidget* texts_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* detail_ = nullptr;
    QLabel* note_ = nullptr;
    QPushButton* button_ = nullptr;
    QHBoxLayout* markSlot_ = nullptr;
};

}  // namespace setup

using setup::CheckRow;

// pace defaults to the manager's platform scheduler; passing a scheduler or a facts function lets
// the pacing and the facts be supplied from outside.
MacSetupWindow::MacSetupWindow(WindowManager& manager, FactsSource facts, platform::Scheduler* pace)
    : SceneWindow(WindowPresenter::Scene::macSetup, QStringLiteral("Mosaro — Einrichtung")),
      manager_(manager),
      facts_(std::move(facts)),
      pace_(pace ? pace : &manager.platform().scheduler) {
    if (!facts_) {
        facts_ = [this] {
            // Each pass creates a fresh process source that lives only for this one inspection.
            ProcProcessSource processes;
            return MacSetupInspector::facts(manager_, processes);
        };
    }
    setMinimumSize(minimumWidth, minimumHeight);

    auto* content = new QVBoxLayout(this);
    content->setContentsMargins(24, 24, 24, 24);
    content->setSpacing(14);

    // Header.
    auto* header = new QVBoxLayout;
    header->setSpacing(4);
    auto* debug = new QLabel(QStringLiteral("Debug · Einrichtung"), this);
    debug->setFont(scaled(debug->font(), 0.85, QFont::Medium));
    setTextColour(debug, orange);
    auto* title = new QLabel(QStringLiteral("Einrichtung"), this);
    title->setFont(scaled(title->font(), 1.6, QFont::DemiBold));
    auto* subtitle = new QLabel(QStringLiteral("Einstellungen und Programme, die eine Funktion still stoppen können."), this);
    subtitle->setWordWrap(true);
    setTextColour(subtitle, secondary(this));
    header->addWidget(debug);
    header->addWidget(title);
    header->addWidget(subtitle);
    content->addLayout(header);

    // Banner.
    banner_ = new RoundedPanel(this, 8);
    banner_->setObjectName(QStringLiteral("banner"));
    auto* bannerRow = new QHBoxLayout(banner_);
    bannerRow->setContentsMargins(12, 8, 12, 8);
    bannerRow->setSpacing(10);
    spinner_ = spinner(banner_, 28);
    bannerMark_ = new QWidget(banner_);
    bannerMark_->setFixedSize(22, 18);
    // This zero-margin layout holds at most one Mark, which renderBanner() replaces on every
    // render.
    new QHBoxLayout(bannerMark_);
    bannerMark_->layout()->setContentsMargins(0, 0, 0, 0);
    headline_ = new QLabel(banner_);
    headline_->setObjectName(QStringLiteral("headline"));
    headline_->setFont(scaled(headline_->font(), 1.0, QFont::DemiBold));
    refresh_ = new QPushButton(SymbolIcon::icon("arrow.clockwise"), QStringLiteral("Erneut prüfen"), banner_);
    refresh_->setObjectName(QStringLiteral("refresh"));
    // Refresh stays disabled while a pass runs, because renderBanner() enables it only once the
    // run has finished.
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

    // The check list scrolls; its rows take the height their wrapped details need at the
    // width the list has.
    auto* listPanel = new RoundedPanel(nullptr, 10);
    listPanel->setObjectName(QStringLiteral("list"));
    // The list panel is made without a parent; the listHolder layout parents it, and it gets a 4%
    // fill and a stroke.
    listPanel->setFill(std::nullopt, 0.04);
    listPanel->setStroke(true);
    list_ = new QVBoxLayout(listPanel);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(0);
    auto* listHolder = new QWidget;
    auto* holderColumn = new QVBoxLayout(listHolder);
    holderColumn->setContentsMargins(0, 0, 0, 0);
    holderColumn->addWidget(listPanel);
    // The stretch below the panel keeps a short list at the top instead of spreading it out.
    holderColumn->addStretch(1);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("checks"));
    // A resizable widget follows the viewport's width, so the rows wrap their text at that width;
    // that is also why horizontal scrolling is off.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The viewport and holder stay unfilled so the window's own background shows through behind
    // the list.
    scroll_->viewport()->setAutoFillBackground(false);
    listHolder->setAutoFillBackground(false);
    scroll_->setWidget(listHolder);
    content->addWidget(scroll_, 1);

    auto* footnote = new QLabel(QStringLiteral("Mosaro prüft erneut, sobald du zu Mosaro zurückkehrst."), this);
    footnote->setObjectName(QStringLiteral("footnote"));
    footnote->setFont(scaled(footnote->font(), 0.85, QFont::Normal));
    footnote->setWordWrap(true);
    setTextColour(footnote, secondary(this, 0.45));
    content->addWidget(footnote);

    // Tall enough for all eleven rows where the screen has the room; never taller than the
    // screen's free area (the list scrolls instead), never below the minimum.
    QSize size(minimumWidth + 120, minimumHeight + 220);
    if (const QScreen* screen = this->screen()) {
        // Room for the window manager's title bar and frame.
        const QSize room = screen->availableGeometry().size() - QSize(40, 60);
        // The size is first cut to the free room and then raised back to the minimum. On a screen
        // with 1280×700 free, the room is 1240×640, so the height becomes 640 unless the minimum
        // height is larger.
        size = size.boundedTo(room).expandedTo(QSize(minimumWidth, minimumHeight));
    }
    resize(size);

    // Coming back to the application starts a new pass; the activation that follows the
    // window's own opening is no return and leaves the first pass running.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (!shownOnce_) return;
        // Any state other than active marks that the application was left, and only the first
        // activation after that triggers a new check.
        if (state != Qt::ApplicationActive) {
            leftApplication_ = true;
        } else if (leftApplication_) {
            leftApplication_ = false;
            applicationBecameActive();
        }
    });
    // This fills the rows and banner from run_ as it stands before any pass has run.
    buildRows();
    renderBanner();
}

// Resetting pending_ first cancels a scheduled reveal before the rows it would touch are
// destroyed.
MacSetupWindow::~MacSetupWindow() { pending_.reset(); }

QWidget* MacSetupWindow::row(int index) const {
    // Out-of-range indices give nullptr instead of touching rows_.
    if (index < 0 || index >= rowCount()) return nullptr;
    return rows_[static_cast<std::size_t>(index)];
}

void MacSetupWindow::showEvent(QShowEvent* event) {
    SceneWindow::showEvent(event);
    // Only the first show starts a pass; later shows keep the last results on screen.
    if (shownOnce_) return;
    shownOnce_ = true;
    startPass();
}

void MacSetupWindow::scheduleReveal() {
    // The subscription of the reveal that runs now is spent; replacing it cancels nothing.
    pending_ = pace_->schedule(platform::Duration(revealInterval), [this] { reveal(); });
}

void MacSetupWindow::startPass() {
    pending_.reset();  // cancels the running pass
    // Every check is evaluated synchronously here; the pass only paces how their results appear.
    run_ = MacSetupRun(MacSetupEvaluator::checks(facts_()));
    checkedAt_.reset();
    // A run that is finished from the start gets its time at once and schedules no reveal.
    if (run_.isFinished()) checkedAt_ = manager_.platform().clock.wallNow();
    else scheduleReveal();
    // The rows are rebuilt because each pass can list a different set of check kinds.
    buildRows();
    renderBanner();
}

void MacSetupWindow::reveal() {
    // The check that is current before advancing is the one this step reveals.
    const auto revealed = run_.current();
    run_.advance();
    if (run_.isFinished()) checkedAt_ = manager_.platform().clock.wallNow();
    else scheduleReveal();
    const auto& kinds = run_.kinds();
    const auto current = run_.current();
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        // Only two rows change per step. With kinds A, B, C and B current, advancing makes C
        // current: B is presented with its result, unhighlighted, and C as current with a spinner.
        // Animation happens only while the window is visible.
        if (kinds[i] == revealed || kinds[i] == current) rows_[i]->present(run_.result(kinds[i]), kinds[i] == current, isVisible());
    }
    renderBanner();
}

void MacSetupWindow::buildRows() {
    // Taking item 0 until the layout is empty deletes both rows and dividers.
    while (QLayoutItem* item = list_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    rows_.clear();
    const auto& kinds = run_.kinds();
    const auto current = run_.current();
    // One callback serves every row. Settings and the configuration file open through
    // WindowPresenter, and relaunch goes through the manager.
    const auto perform = [this](MacSetupRemedy remedy) {
        MacSetupRemedyAction::perform(remedy, {
                                                  .openSettings = [] { WindowPresenter::present(WindowPresenter::Scene::settings); },
                                                  .openConfigurationFile = [] { WindowPresenter::openConfigurationFile(); },
                                                  .relaunch = [this] { AppRelauncher::relaunch(manager_); },
                                              });
    };
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        auto* row = new CheckRow(kinds[i], perform);
        row->present(run_.result(kinds[i]), current == kinds[i], false);
        rows_.push_back(row);
        list_->addWidget(row);
        // Dividers go only between rows, so n rows add n−1 dividers, and layout indices therefore
        // differ from rows_ indices.
        if (i + 1 < kinds.size()) {
            auto* divider = new QFrame;
            divider->setFrameShape(QFrame::HLine);
            divider->setFrameShadow(QFrame::Plain);
            divider->setStyleSheet(QStringLiteral("color: rgba(128, 128, 128, 0.3);"));
            list_->addWidget(divider);
        }
    }
    // With no checks the whole list panel is hidden.
    list_->parentWidget()->setVisible(!kinds.empty());
}

QString MacSetupWindow::headlineText() const {
    // Until there is an overall status the headline shows the run's progress text; afterwards it
    // shows the evaluator's headline for the completed checks.
    if (!run_.overallStatus()) return QStringLiteral("Prüfe … ") + QString::fromStdString(run_.progressText());
    return qtext(MacSetupEvaluator::headline(run_.completed()));
}

QString MacSetupWindow::captionText() const {
    // The time appears only when the run is finished and has a check time.
    if (checkedAt_ && run_.isFinished()) return QStringLiteral("Alles geprüft · ") + LocaleText::time(*checkedAt_, "jms");
    return QStringLiteral("Prüfe …");
}

void MacSetupWindow::renderBanner() {
    const auto overall = run_.overallStatus();
    // Grey means no overall status yet, red means a problem, and every other overall status is
    // green.
    const QColor tint = !overall ? gray : *overall == MacSetupStatus::problem ? red : green;
    // The fill is touched only on the first render or when the overall status changes, so the
    // reveals in between do not restart the tint animation.
    if (!bannerShown_ || overall != shownOverall_) {
        const QColor from = banner_->fillColour();
        // A running tint animation is stopped so that two animations never write the fill at the
        // same time.
        if (bannerTint_) bannerTint_->stop();
        // The first render and any render while hidden set the tint directly without animating.
        if (bannerShown_ && isVisible()) {
            // Every change of the overall status eases into its tint.
            bannerTint_ = animate(banner_, bannerAnimation, [this, from, tint](double t) {
                // Each channel moves linearly from the old fill to the tint: red 0.5 towards 1.0
                // reaches 0.75 at t = 0.5. The fill's alpha stays at 0.12.
                const auto mix = [t](float a, float b) { return a + (b - a) * static_cast<float>(t); };
                QColor c;
                c.setRgbF(mix(from.redF(), tint.redF()), mix(from.greenF(), tint.greenF()), mix(from.blueF(), tint.blueF()));
                banner_->setFill(c, 0.12);
            });
        } else {
            banner_->setFill(tint, 0.12);
        }
        shownOverall_ = overall;
        bannerShown_ = true;
    }
    spinner_->setVisible(!overall);
    bannerMark_->setVisible(overall.has_value());
    if (QLayoutItem* old = bannerMark_->layout()->takeAt(0)) {
        delete old->widget();
        delete old;
    }
    // The banner mark is created at full progress, so it is not animated.
    if (overall) bannerMark_->layout()->addWidget(new Mark(*overall, bannerMark_));
    headline_->setText(headlineText());
    // darker(115) divides the tint's brightness by 1.15 so the headline text stands out against
    // the tinted fill.
    setTextColour(headline_, overall ? tint.darker(115) : secondary(this));
    // Refresh stays disabled while a pass is still revealing results.
    refresh_->setEnabled(run_.isFinished());
    caption_->setText(captionText());
}

}  // namespace mosaro::app
