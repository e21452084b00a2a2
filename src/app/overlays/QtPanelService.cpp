#include "app/overlays/QtPanelService.hpp"

#include <QEnterEvent>
#include <QApplication>
#include <QMenu>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QRegion>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <type_traits>
#include <vector>

#if defined(MOSARO_HAVE_X11)
#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>

#include "platform/x11/X11Connection.hpp"
#endif

#include "app/dashboard/DashboardView.hpp"
#include "app/overlays/MenuView.hpp"
#include "core/support/Geometry.hpp"

namespace mosaro::app {

namespace {
// X11 keeps window positions in 16 signed bits and sizes in 16 unsigned bits.
constexpr double minimumCoordinate = -32768;
constexpr double maximumCoordinate = 32767;
constexpr double menuCornerRadius = 10;

QFont badgeFont(double pixelSize) {
    QFont font = QGuiApplication::font();
    font.setPixelSize(std::max(1, static_cast<int>(std::clamp(std::isfinite(pixelSize) ? std::round(pixelSize) : 11.0, 1.0, 512.0))));
    font.setWeight(QFont::DemiBold);
    return font;
}

platform::MouseButton buttonOf(Qt::MouseButton b) {
    if (b == Qt::LeftButton) return platform::MouseButton::left;
    if (b == Qt::RightButton) return platform::MouseButton::right;
    return platform::MouseButton::other;
}

KeyModifiers modifiersOf(Qt::KeyboardModifiers m) {
    KeyModifiers held;
    if (m & Qt::ShiftModifier) held |= KeyModifiers::shift;
    if (m & Qt::ControlModifier) held |= KeyModifiers::control;
    if (m & Qt::AltModifier) held |= KeyModifiers::option;
    if (m & Qt::MetaModifier) held |= KeyModifiers::command;
    return held;
}

QPainterPath roundedPath(const QRectF& rect, double radius) {
    QPainterPath path;
    double r = std::isfinite(radius) ? std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2) : 0;
    if (r > 0) path.addRoundedRect(rect, r, r);
    else path.addRect(rect);
    return path;
}

}  // namespace

std::optional<QRect> panelWidgetRect(const Rect& frame) {
    if (!frame.isFinite()) return std::nullopt;
    double left = std::clamp(std::floor(frame.minX()), minimumCoordinate, maximumCoordinate);
    double top = std::clamp(std::floor(frame.minY()), minimumCoordinate, maximumCoordinate);
    double width = std::clamp(std::ceil(frame.maxX()) - left, 1.0, maximumCoordinate);
    double height = std::clamp(std::ceil(frame.maxY()) - top, 1.0, maximumCoordinate);
    auto x = truncatedInt64(left), y = truncatedInt64(top), w = truncatedInt64(width), h = truncatedInt64(height);
    if (!x || !y || !w || !h) return std::nullopt;
    return QRect(static_cast<int>(*x), static_cast<int>(*y), static_cast<int>(*w), static_cast<int>(*h));
}

QColor toQColor(const platform::Colour& c) {
    auto unit = [](double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; };
    return QColor::fromRgbF(static_cast<float>(unit(c.red)), static_cast<float>(unit(c.green)), static_cast<float>(unit(c.blue)),
                            static_cast<float>(unit(c.alpha)));
}

// ------------------------------------------------------------------------------ the window
class PanelWidget final : public QWidget {
public:
    PanelWidget(platform::PanelKind kind, std::function<bool()> isCompositing)
        : QWidget(nullptr, windowFlagsFor(kind)), kind_(kind), style_(platform::PanelStyle::of(kind)),
          isCompositing_(std::move(isCompositing)) {
        refreshCompositing();
        // A window with an alpha channel blends only under a compositing manager. Without one
        // the server shows every pixel as it is, its alpha ignored: what is clear comes out
        // black, and what is drawn half-transparent (a halo, the soft edge of a rounded
        // corner) comes out darkened. So the panel gets an alpha channel only under a
        // compositor (and a new native window when one starts later), is always cut to the
        // shape it draws, and without a compositor paints that shape opaque and whole.
        translucent_ = compositing_;
        if (translucent_) setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_X11DoNotAcceptFocus);
        // A panel is never the active window, and Qt shows tooltips (the badge's, the
        // dashboard buttons') only in the active window unless told to always show them.
        setAttribute(Qt::WA_AlwaysShowToolTips);
        setAttribute(Qt::WA_QuitOnClose, false);
        setFocusPolicy(Qt::NoFocus);
        setAutoFillBackground(false);
        setWindowTitle(QStringLiteral("Mosaro overlay"));
        exact_ = Rect::make({0, 0}, style_.initialSize);
        if (auto r = panelWidgetRect(exact_)) setGeometry(*r);
        setIgnoresMouse(style_.ignoresMouse);
        if (kind == platform::PanelKind::badge) setCursor(Qt::PointingHandCursor);
    }

    static Qt::WindowFlags windowFlagsFor(platform::PanelKind kind) {
        Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                                Qt::X11BypassWindowManagerHint;
        if (!platform::PanelStyle::of(kind).hasShadow) flags |= Qt::NoDropShadowWindowHint;
        return flags;
    }

    const platform::PanelStyle& style() const { return style_; }

    void setExactFrame(const Rect& frame) {
        auto r = panelWidgetRect(frame);
        if (!r) return;
        exact_ = frame;
        setGeometry(*r);
        placeDashboard();
        placeMenu();
        updateMask();
        update();
    }

    void setContent(const platform::PanelContent& content) {
        content_ = content;
        if (auto* badge = std::get_if<platform::BadgeContent>(&content_)) setToolTip(QString::fromStdString(badge->toolTip));
        setDashboard(std::get_if<platform::DashboardContent>(&content_));
        if (auto* menu = std::get_if<platform::MenuContent>(&content_)) {
            if (!menu_) {
                menu_ = new MenuView(this);
                menu_->rowChosen = [this](std::size_t row) {
                    if (!events.menuRowChosen) return;
                    auto handler = events.menuRowChosen;
                    handler(row);
                };
            }
            menu_->setContent(*menu);
            placeMenu();
            menu_->show();
        } else if (menu_) {
            menu_->hide();
        }
        updateMask();
        update();
    }

    MenuView* menuView() const { return menu_; }

    void setIgnoresMouse(bool ignores) {
        ignoresMouse_ = ignores;
        setAttribute(Qt::WA_TransparentForMouseEvents, ignores);
        applyInputTransparency();
    }

    bool ignoresMouse() const { return ignoresMouse_; }

    void showPanel() {
        refreshCompositing();
        // A compositor that started after the panel was made: a native window with an alpha
        // channel now, so that the panel blends again.
        if (compositing_ && !translucent_) {
            if (isVisible()) hide();
            if (windowHandle()) destroy(true, true);
            translucent_ = true;
            setAttribute(Qt::WA_TranslucentBackground);
        }
        // Created on first showing; the input transparency and the shape live on the native
        // window, so a new one gets both from scratch (a shape left for later would leave
        // the whole window on screen, its clear pixels black).
        const bool fresh = !windowHandle();
        if (fresh) create();
        applyInputTransparency();
        if (fresh) clearMask();
        updateMask();
        show();
        raise();
    }

    // Whether the panel blends with what lies below; else it paints its shape opaque.
    bool blends() const { return compositing_ && translucent_; }

    platform::PanelEvents events;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        // Without blending, every pixel the shape keeps is the shape's own colour to begin
        // with: soft edges then fade into that colour, never into black.
        p.fillRect(rect(), blends() ? QColor(Qt::transparent) : opaqueBase());
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.translate(contentOffset());
        QRectF panel(0, 0, exact_.width, exact_.height);
        std::visit(
            [&](const auto& c) {
                using T = std::decay_t<decltype(c)>;
                if constexpr (std::is_same_v<T, platform::RingContent>) paintRing(p, panel, c, blends());
                else if constexpr (std::is_same_v<T, platform::BadgeContent>) paintBadge(p, panel, c);
            },
            content_);
    }

    void mousePressEvent(QMouseEvent* event) override {
        event->accept();
        if (ignoresMouse_ || !events.mouseDown) return;
        auto handler = events.mouseDown;
        handler(buttonOf(event->button()), modifiersOf(event->modifiers()));
    }
    // Drags are swallowed: the panel does not move and nothing is reported.
    void mouseMoveEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { mousePressEvent(event); }

    void enterEvent(QEnterEvent*) override { reportHover(true); }
    void leaveEvent(QEvent*) override { reportHover(false); }

private:
    // The dashboard's view is a child of the panel, made for each opening; the panel takes
    // the view's size, keeping its top-left corner.
    void setDashboard(const platform::DashboardContent* content) {
        if (dashboard_ && (!content || dashboard_->model() != content->model)) {
            // Its own button may be what closed the dashboard: the view goes once that click is over.
            dashboard_->hide();
            dashboard_->deleteLater();
            dashboard_ = nullptr;
        }
        if (!content || !content->model || dashboard_) return;
        dashboard_ = new DashboardView(content->model, content->finish, content->cancel, this);
        const QSize size(dashboard_->width(), dashboard_->sizeHint().height());
        dashboard_->resize(size);
        dashboard_->show();
        setExactFrame(Rect{exact_.x, exact_.y, static_cast<double>(size.width()), static_cast<double>(size.height())});
    }

    void placeDashboard() {
        if (!dashboard_) return;
        const QPointF offset = contentOffset();
        dashboard_->move(static_cast<int>(std::lround(offset.x())), static_cast<int>(std::lround(offset.y())));
    }

    void reportHover(bool inside) {
        if (ignoresMouse_ || !events.hover) return;
        auto handler = events.hover;
        handler(inside);
    }

    QPointF contentOffset() const { return {exact_.x - geometry().x(), exact_.y - geometry().y()}; }

    // The menu fills the panel.
    void placeMenu() {
        if (menu_) menu_->setGeometry(rect());
    }

    // The halo is a glow over what lies below: it exists only where the panel blends.
    static void paintRing(QPainter& p, const QRectF& panel, const platform::RingContent& c, bool blends) {
        auto path = roundedPath(panel.adjusted(c.margin, c.margin, -c.margin, -c.margin), c.cornerRadius);
        if (blends) {
            QPen halo(toQColor(c.colour.withAlpha(c.haloAlpha)), c.haloWidth);
            p.strokePath(path, halo);
        }
        QColor colour = toQColor(c.colour);
        if (!blends) colour.setAlphaF(1);
        p.strokePath(path, QPen(colour, c.lineWidth));
    }

    // The colour an opaque panel starts from: its shape's own.
    QColor opaqueBase() const {
        QColor base = QGuiApplication::palette().color(QPalette::Window);
        if (auto* ring = std::get_if<platform::RingContent>(&content_)) base = toQColor(ring->colour);
        else if (auto* badge = std::get_if<platform::BadgeContent>(&content_)) base = toQColor(badge->background);
        base.setAlphaF(1);
        return base;
    }

    void paintBadge(QPainter& p, const QRectF& panel, const platform::BadgeContent& c) const {
        auto badge = panel.adjusted(c.inset, c.inset, -c.inset, -c.inset);
        auto path = roundedPath(badge, c.cornerRadius);
        p.fillPath(path, toQColor(c.background));
        if (c.borderWidth > 0) {
            // The border lies inside the label, as a layer's border does.
            double half = c.borderWidth / 2;
            p.strokePath(roundedPath(badge.adjusted(half, half, -half, -half), c.cornerRadius - half),
                         QPen(toQColor(c.borderColour), c.borderWidth));
        }
        p.setFont(badgeFont(c.fontSize));
        p.setPen(toQColor(c.textColour));
        p.drawText(badge, Qt::AlignCenter, QString::fromStdString(c.text));
    }

    void applyInputTransparency() {
        // Clicks must reach the window below, not just be ignored by Qt: the native window
        // gets an empty input shape.
        if (auto* w = windowHandle(); w && w->flags().testFlag(Qt::WindowTransparentForInput) != ignoresMouse_)
            w->setFlag(Qt::WindowTransparentForInput, ignoresMouse_);
    }

    // Asked at each showing: a compositing manager may start or end while we run.
    void refreshCompositing() { compositing_ = !isCompositing_ || isCompositing_(); }

    // Every panel is cut to the shape it draws, so that what lies under the rest is the
    // desktop itself, whether a compositor blends the panel or not (one may stop while the
    // panel is up). A blending panel keeps its halo and one pixel more for the soft edges;
    // an opaque one keeps exactly the ring's line or the rounded plate.
    void updateMask() {
        // Content coordinates, as painted, moved onto the window's whole pixels.
        auto offset = contentOffset();
        auto regionOf = [&](const QPainterPath& path) { return QRegion(path.translated(offset).toFillPolygon().toPolygon()); };
        const double soft = blends() ? 1 : 0;
        QRectF panel(0, 0, exact_.width, exact_.height);
        auto plate = [&](const QRectF& r, double radius) {
            return regionOf(roundedPath(r.adjusted(-soft, -soft, soft, soft), radius + soft));
        };
        QRegion region;
        if (auto* ring = std::get_if<platform::RingContent>(&content_)) {
            auto ringRect = panel.adjusted(ring->margin, ring->margin, -ring->margin, -ring->margin);
            double half = (blends() ? std::max(ring->haloWidth, ring->lineWidth) : ring->lineWidth) / 2 + soft;
            region = regionOf(roundedPath(ringRect.adjusted(-half, -half, half, half), ring->cornerRadius + half));
            auto innerRect = ringRect.adjusted(half, half, -half, -half);
            if (innerRect.width() > 0 && innerRect.height() > 0)
                region = region.subtracted(regionOf(roundedPath(innerRect, ring->cornerRadius - half)));
        } else if (auto* badge = std::get_if<platform::BadgeContent>(&content_)) {
            region = plate(panel.adjusted(badge->inset, badge->inset, -badge->inset, -badge->inset), badge->cornerRadius);
        } else if (std::holds_alternative<platform::DashboardContent>(content_)) {
            region = plate(panel, DashboardView::cornerRadius);
        } else if (std::holds_alternative<platform::MenuContent>(content_)) {
            region = plate(panel, menuCornerRadius);
        } else {
            return;
        }
        // An empty mask would show the whole window; one pixel out of sight hides it instead.
        setMask(region.isEmpty() ? QRegion(-1, -1, 1, 1) : region);
    }

    platform::PanelKind kind_;
    platform::PanelStyle style_;
    std::function<bool()> isCompositing_;
    bool compositing_ = true;
    bool translucent_ = true;
    Rect exact_;
    platform::PanelContent content_;
    bool ignoresMouse_ = true;
    QPointer<DashboardView> dashboard_;
    MenuView* menu_ = nullptr;
};

// ------------------------------------------------------------------------------ the panel
void PanelStack::raiseUpperPanels() const {
    for (const auto& w : widgets)
        if (w && w->isVisible() && w->style().level == platform::PanelLevel::aboveDecorations) w->raise();
}

QtPanel::QtPanel(platform::PanelKind kind, std::function<bool()> isCompositing, std::shared_ptr<PanelStack> stack)
    : kind_(kind), stack_(std::move(stack)), widget_(new PanelWidget(kind, std::move(isCompositing))) {
    stack_->widgets.push_back(widget_);
}

QtPanel::~QtPanel() {
    std::erase_if(stack_->widgets, [&](const QPointer<PanelWidget>& w) { return w.isNull() || w == widget_; });
    delete widget_.data();
}

void QtPanel::setFrame(const Rect& frame) {
    if (widget_) widget_->setExactFrame(frame);
}

Rect QtPanel::frame() const {
    if (!widget_) return {};
    auto g = widget_->geometry();
    return {static_cast<double>(g.x()), static_cast<double>(g.y()), static_cast<double>(g.width()), static_cast<double>(g.height())};
}

void QtPanel::setContent(const platform::PanelContent& content) {
    if (widget_) widget_->setContent(content);
}
void QtPanel::setIgnoresMouse(bool ignores) {
    if (widget_) widget_->setIgnoresMouse(ignores);
}
void QtPanel::setEvents(platform::PanelEvents events) {
    if (widget_) widget_->events = std::move(events);
}
void QtPanel::show() {
    if (!widget_) return;
    widget_->showPanel();
    // A ring or badge shown later must not cover an open menu or the dashboard.
    if (widget_->style().level == platform::PanelLevel::floating) stack_->raiseUpperPanels();
    raiseOpenPopups();
}

void raiseOpenPopups() {
    // The application's own open menus (the tray menu, its submenus) stay above every
    // panel: the focus ring comes up while the main modifiers are held, which is also how
    // the tray menu's debug rows are revealed. A submenu is raised after the menu it
    // belongs to.
    if (!QApplication::activePopupWidget()) return;
    std::vector<std::pair<int, QWidget*>> popups;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->windowType() != Qt::Popup || !qobject_cast<QMenu*>(w)) continue;
        int depth = 0;
        for (const QObject* o = w->parent(); o; o = o->parent()) ++depth;
        popups.emplace_back(depth, w);
    }
    std::stable_sort(popups.begin(), popups.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [depth, w] : popups) w->raise();
}
void QtPanel::hide() {
    if (widget_) widget_->hide();
}
bool QtPanel::isVisible() const { return widget_ && widget_->isVisible(); }
double QtPanel::alpha() const { return widget_ ? widget_->windowOpacity() : 0; }
QWidget* QtPanel::widget() const { return widget_.data(); }
MenuView* QtPanel::menuView() const { return widget_ ? widget_->menuView() : nullptr; }

std::optional<std::string> QtPanel::screenName() const {
    if (!widget_) return std::nullopt;
    // The screen holding the largest part of the panel.
    auto g = widget_->geometry();
    QScreen* best = nullptr;
    qint64 bestArea = 0;
    for (auto* screen : QGuiApplication::screens()) {
        auto common = screen->geometry().intersected(g);
        qint64 area = static_cast<qint64>(common.width()) * common.height();
        if (!common.isEmpty() && area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    if (!best) return std::nullopt;
    return best->name().toStdString();
}

// ------------------------------------------------------------------------------ the service
QtPanelService::QtPanelService(std::function<bool()> isCompositing) : isCompositing_(std::move(isCompositing)) {}

std::unique_ptr<platform::Panel> QtPanelService::createPanel(platform::PanelKind kind) {
    return std::make_unique<QtPanel>(kind, isCompositing_, stack_);
}

platform::Colour QtPanelService::systemColour(platform::SystemColour which) {
    switch (which) {
    case platform::SystemColour::accent: {
        auto c = QGuiApplication::palette().color(QPalette::Highlight).toRgb();
        return {c.redF(), c.greenF(), c.blueF(), c.alphaF()};
    }
    case platform::SystemColour::green: return {52.0 / 255, 199.0 / 255, 89.0 / 255, 1};
    }
    return {};
}

double QtPanelService::badgeTextWidth(const std::string& text) {
    return QFontMetricsF(badgeFont(11)).horizontalAdvance(QString::fromStdString(text));
}

Size QtPanelService::menuSize(const platform::MenuContent& content) {
    auto size = MenuView::fittingSize(content);
    return {static_cast<double>(size.width()), static_cast<double>(size.height())};
}

bool QtPanelService::isCompositing() {
#if defined(MOSARO_HAVE_X11)
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return true;
    auto* connection = x11->connection();
    int screens = xcb_setup_roots_length(xcb_get_setup(connection));
    for (int i = 0; i < screens; ++i)
        if (platform::x11::hasCompositingManager(connection, i)) return true;
    return false;
#else
    // Platforms without X11 blend translucent windows themselves.
    return true;
#endif
}

}  // namespace mosaro::app
