/*
 * Builds the dashboard panel from Qt widgets. The header holds the title, the layout caption and
 * the two rotate buttons; the canvas sits in padding in the middle; the footer holds the key help,
 * an optional permission hint, and the Cancel and Done buttons. The header and footer observe the
 * model's session to refresh the caption and to enable Done, and they keep their subscriptions as
 * members. The buttons reach the model through weak pointers, so a click after the model is gone
 * does nothing. The view paints an opaque rounded plate behind all of this.
 */
#include "app/dashboard/DashboardView.hpp"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/SymbolIcon.hpp"
#include "app/dashboard/DashboardCanvas.hpp"
#include "app/dashboard/DashboardTileView.hpp"
#include "core/keys/KeyLabel.hpp"

namespace mosaro::app {

namespace {

// The text styles of the panel, in points.
constexpr double headlineSize = 13;
// These sizes go to dashboardFont, which sets them as pixel sizes.
constexpr double captionSize = 11;
constexpr double caption2Size = 10;

// Every text shade is the palette's window-text colour at a given alpha, so the shades follow the
// palette in use.
QColor textColour(double alpha) {
    QColor c = QApplication::palette().color(QPalette::WindowText);
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}
QColor secondary() { return textColour(0.6); }
QColor tertiary() { return textColour(0.42); }

// Qt style sheets take the alpha of rgba() as an integer 0..255, which is what QColor::alpha
// returns.
QString rgba(const QColor& c) {
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// The colour is set through the label's palette rather than a style sheet, and the label never
// takes keyboard focus.
QLabel* label(const QString& text, double size, QFont::Weight weight, const QColor& colour, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setFont(dashboardFont(size, weight));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
    l->setFocusPolicy(Qt::NoFocus);
    return l;
}

QPushButton* button(const QString& text, bool prominent, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    // The button never takes focus and never becomes the auto-default button, so it cannot gain
    // the keyboard's default role.
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    b->setFont(dashboardFont(13, QFont::Normal));
    const QColor accent = dashboardAccent();
    QColor faded = accent;
    faded.setAlphaF(0.35f);
    QString sheet;
    // The prominent button is filled with the accent, turns 15 % darker when pressed, and uses the
    // accent at 0.35 alpha when disabled. The plain button uses translucent text-colour shades for
    // its fill, border and pressed state.
    if (prominent) {
        sheet = QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px; padding: 4px 14px; }"
                               "QPushButton:pressed { background: %2; }"
                               "QPushButton:disabled { background: %3; color: rgba(255, 255, 255, 150); }")
                    .arg(rgba(accent), rgba(accent.darker(115)), rgba(faded));
    } else {
        sheet = QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 6px; padding: 3px 13px; }"
                               "QPushButton:pressed { background: %4; }")
                    .arg(rgba(textColour(0.07)), rgba(textColour(1)), rgba(textColour(0.22)), rgba(textColour(0.16)));
    }
    b->setStyleSheet(sheet);
    return b;
}

}  // namespace

// ------------------------------------------------------------------------------ rotate button
DashboardRotateButton::DashboardRotateButton(std::string systemImage, const QString& help, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), systemImage_(std::move(systemImage)) {
    setFocusPolicy(Qt::NoFocus);
    setToolTip(help);
    setAccessibleName(help);
    setFixedSize(30, 26);
    setCursor(Qt::PointingHandCursor);
    // The action is moved into the slot, and an empty action is ignored.
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action) action();
    });
}

void DashboardRotateButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath patch;
    patch.addRoundedRect(QRectF(rect()), 7, 7);
    // The patch doubles its alpha from 0.06 to 0.12 while the button is hovered or held down.
    p.fillPath(patch, textColour(isHovered_ || isDown() ? 0.12 : 0.06));
    // The symbol at 13 points, semibold.
    const QRect glyph(QPoint(0, 0), QSize(13, 13));
    // The 13 × 13 glyph is moved so that its centre lands on the button's centre.
    SymbolIcon::drawn(systemImage_, textColour(0.85)).paint(&p, glyph.translated(rect().center() - glyph.center()));
}

void DashboardRotateButton::enterEvent(QEnterEvent* event) {
    // The hover flag only affects painting, so the button is repainted when it changes.
    isHovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void DashboardRotateButton::leaveEvent(QEvent* event) {
    isHovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// ------------------------------------------------------------------------------ header
DashboardHeader::DashboardHeader(std::shared_ptr<DashboardModel> model, QWidget* parent) : QWidget(parent), model_(std::move(model)) {
    // A one-cell grid: the title row and the button row are both placed in cell (0, 0). The
    // buttons are centred in it, so they sit in the middle of the header whatever the width of the
    // title.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(16, 14, 16, 2);
    grid->setSpacing(0);

    auto* row = new QHBoxLayout();
    row->setSpacing(10);
    auto* column = new QVBoxLayout();
    column->setSpacing(1);
    column->addWidget(label(QStringLiteral("Dashboard"), headlineSize, QFont::DemiBold, textColour(1), this));
    caption_ = label(caption(), captionSize, QFont::Normal, secondary(), this);
    column->addWidget(caption_);
    row->addLayout(column);
    row->addSpacing(20);
    row->addStretch(1);
    grid->addLayout(row, 0, 0);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    std::weak_ptr<DashboardModel> weak = model_;
    left_ = new DashboardRotateButton("arrow.left", QStringLiteral("Positionen nach links"), [weak] {
        // The left arrow calls rotate(true) and the right arrow calls rotate(false).
        if (auto m = weak.lock()) m->rotate(true);
    }, this);
    right_ = new DashboardRotateButton("arrow.right", QStringLiteral("Positionen nach rechts"), [weak] {
        if (auto m = weak.lock()) m->rotate(false);
    }, this);
    buttons->addWidget(left_);
    buttons->addWidget(right_);
    grid->addLayout(buttons, 0, 0, Qt::AlignCenter);

    // The caption is rebuilt on every session change; the subscription lives as long as the header
    // keeps it.
    subscription_ = model_->session.observe([this](const DashboardSession&) { caption_->setText(caption()); });
}

QString DashboardHeader::caption(LayoutKind layout, std::size_t windows) {
    // The layout's config token is copied by explicit length. With three windows the caption reads
    // "<token> · 3 Fenster".
    return QStringLiteral("%1 \u00b7 %2 Fenster").arg(QString::fromUtf8(configToken(layout).data(), static_cast<qsizetype>(configToken(layout).size())))
        .arg(static_cast<qulonglong>(windows));
}

// The count is the number of windows in the session's current order.
QString DashboardHeader::caption() const { return caption(model_->layout, model_->session->order().size()); }

// ------------------------------------------------------------------------------ permission hint
DashboardPermissionHint::DashboardPermissionHint(std::function<void()> request, QWidget* parent)
    : QWidget(parent), request_(std::move(request)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* icon = new QLabel(this);
    // The pixmap is made at the widget's device pixel ratio, so the 12-point symbol is rendered at
    // the display's resolution.
    icon->setPixmap(SymbolIcon::drawn("photo.on.rectangle.angled", tertiary()).pixmap(QSize(12, 12), devicePixelRatioF()));
    row->addWidget(icon);
    text_ = label(QStringLiteral("Ohne Bildschirmaufnahme zeigt das Dashboard schematische Kacheln."), caption2Size, QFont::Normal, tertiary(), this);
    row->addWidget(text_);
    button_ = new QPushButton(QStringLiteral("Erlauben \u2026"), this);
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setFlat(true);
    button_->setCursor(Qt::PointingHandCursor);
    button_->setFont(dashboardFont(caption2Size, QFont::Normal));
    button_->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; background: transparent; color: %1; }").arg(rgba(dashboardAccent())));
    // After the request the hint switches to the restart text and hides its button, so the request
    // can be made only once from this hint.
    connect(button_, &QPushButton::clicked, this, [this] {
        if (request_) request_();
        wasRequested_ = true;
        text_->setText(QStringLiteral("Nach dem Erteilen der Berechtigung Mosaro neu starten."));
        button_->hide();
    });
    row->addWidget(button_);
    row->addStretch(1);
}

QString DashboardPermissionHint::text() const { return text_->text(); }
QAbstractButton* DashboardPermissionHint::requestButton() const { return button_; }

// ------------------------------------------------------------------------------ footer
DashboardFooter::DashboardFooter(std::shared_ptr<DashboardModel> model, std::function<void()> onFinish, std::function<void()> onCancel,
                                 QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 2, 16, 14);
    row->setSpacing(12);
    auto* column = new QVBoxLayout();
    column->setSpacing(2);
    // The key names come from KeyLabel for Return, Command-Return and Escape.
    const QString keys = QStringLiteral("Pfeiltasten ausw\u00e4hlen \u00b7 %1 aufnehmen und absetzen \u00b7 %2 fertig \u00b7 %3 abbrechen")
                             .arg(QString::fromStdString(KeyLabel::key(keycodes::returnKey)),
                                  QString::fromStdString(KeyLabel::chord(KeyModifiers::command, keycodes::returnKey)),
                                  QString::fromStdString(KeyLabel::key(keycodes::escape)));
    column->addWidget(label(keys,
                            caption2Size, QFont::Normal, secondary(), this));
    // The permission hint is added only when the model shows no thumbnails.
    if (!model_->showsThumbnails) {
        std::weak_ptr<DashboardModel> weak = model_;
        hint_ = new DashboardPermissionHint([weak] {
            // The permission is requested only if the model still exists and has a thumbnail
            // source.
            if (auto m = weak.lock(); m && m->thumbnails) m->thumbnails->requestPermission();
        }, this);
        column->addWidget(hint_);
    }
    row->addLayout(column);
    row->addStretch(1);
    cancel_ = button(QStringLiteral("Abbrechen"), false, this);
    finish_ = button(QStringLiteral("Fertig"), true, this);
    row->addWidget(cancel_);
    row->addWidget(finish_);
    // The actions may close the dashboard and with it this view: they run after the click.
    connect(cancel_, &QPushButton::clicked, this, [onCancel = std::move(onCancel)] {
        if (onCancel) onCancel();
    });
    connect(finish_, &QPushButton::clicked, this, [onFinish = std::move(onFinish)] {
        if (onFinish) onFinish();
    });
    // Done is enabled only while the session has changes: it is set from the current session
    // first, then kept in step by the observer.
    finish_->setEnabled(model_->session->isChanged());
    subscription_ = model_->session.observe([this](const DashboardSession& s) { finish_->setEnabled(s.isChanged()); });
}

// ------------------------------------------------------------------------------ view
DashboardView::DashboardView(std::shared_ptr<DashboardModel> model, std::function<void()> onFinish, std::function<void()> onCancel,
                             QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
    setObjectName(QStringLiteral("mosaro.dashboard"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = new DashboardHeader(model_, this);
    column->addWidget(header_);
    auto* padding = new QHBoxLayout();
    padding->setContentsMargins(canvasPadding, canvasPadding, canvasPadding, canvasPadding);
    canvas_ = new DashboardCanvas(model_, this);
    // The canvas is centred inside the padding and is not stretched.
    padding->addWidget(canvas_, 0, Qt::AlignCenter);
    column->addLayout(padding);
    footer_ = new DashboardFooter(model_, std::move(onFinish), std::move(onCancel), this);
    column->addWidget(footer_);
    // The canvas and its padding give the width; the rows give the height.
    setFixedWidth(canvas_->width() + 2 * canvasPadding);
    resize(width(), sizeHint().height());
}

DashboardView::~DashboardView() = default;

void DashboardView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The 0.25 inset keeps the 0.5-wide stroke inside the widget's bounds.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), cornerRadius, cornerRadius);
    // The plate is opaque, also where the panel blends with what lies below (only its rounded
    // edge does): nothing blurs the windows behind it here, and their titles would show
    // through the header's and footer's text.
    p.fillPath(shape, QApplication::palette().color(QPalette::Window));
    p.strokePath(shape, QPen(textColour(0.22), 0.5));
}

}  // namespace mosaro::app
