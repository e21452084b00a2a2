/*
 * Draws the dashboard's tiles on a fixed-size rounded canvas and turns left-button presses, moves
 * and releases into selection and drag calls on the shared model. Observers on the model's
 * session, drag state, drop target and thumbnail generation keep a local copy of the preview and
 * window order, and start spring motions when the order changes or a drag ends. Motions, lift
 * changes and thumbnail fades are keyed by window and measured on one monotonic clock that
 * paintEvent reads. A 16 ms ticker redraws while any of them runs and stops once all have settled.
 * Icons per process and converted thumbnails per window are cached between paints.
 */
#include "app/dashboard/DashboardCanvas.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "app/WindowPresenter.hpp"
#include "app/dashboard/DashboardTileView.hpp"

namespace mosaro::app {

namespace {

// Corner radius of the canvas's rounded clip and background fill, used for both axes.
constexpr double canvasRadius = 10;
// Seconds a newly arrived thumbnail takes to fade from transparent to opaque.
constexpr double fadeDuration = 0.2;

QRectF toQRect(const Rect& r) { return QRectF(r.x, r.y, r.width, r.height); }

// Mixes each coordinate linearly: p of 0 gives from, 1 gives to, and a p past 1 carries the frame
// past its target, e.g. x from 10 to 30 at p 1.1 gives 32.
QRectF interpolated(const QRectF& from, const QRectF& to, double p) {
    auto mix = [p](double a, double b) { return a + (b - a) * p; };
    return QRectF(mix(from.x(), to.x()), mix(from.y(), to.y()), mix(from.width(), to.width()), mix(from.height(), to.height()));
}

// Whole pixels within 0 to 16384; NaN or infinity becomes 0, so 300.6 gives 301 and -5 gives 0.
int whole(double v) { return static_cast<int>(std::clamp(std::isfinite(v) ? std::round(v) : 0.0, 0.0, 16384.0)); }

// A null image when the source is empty or holds fewer pixels than width times height, so the view
// below never reads past the vector.
QImage toQImage(const platform::Image& image) {
    if (image.isEmpty() || image.pixels.size() < static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height))
        return {};
    // Premultiplied ARGB in native 32-bit words is Qt's own premultiplied format.
    QImage view(reinterpret_cast<const uchar*>(image.pixels.data()), image.width, image.height, image.width * 4,
                QImage::Format_ARGB32_Premultiplied);
    // The view only borrows the pixel vector; the copy owns its data and outlives the source.
    return view.copy();
}

}  // namespace

// Preview and order are taken before the observers are registered, so the first sessionChanged
// compares against what was shown at construction.
DashboardCanvas::DashboardCanvas(std::shared_ptr<DashboardModel> model, QWidget* parent) : QWidget(parent), model_(std::move(model)) {
    setObjectName(QStringLiteral("mosaro.dashboard.canvas"));
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(whole(model_->canvasSize.width), whole(model_->canvasSize.height));
    clock_.start();
    ticker_.setInterval(16);
    connect(&ticker_, &QTimer::timeout, this, [this] { tick(); });
    preview_ = model_->preview();
    order_ = model_->session->order();

    subscriptions_.push_back(model_->session.observe([this](const DashboardSession&) { sessionChanged(); }));
    subscriptions_.push_back(model_->dragged.observe([this](const std::optional<WindowID>& d) { draggedChanged(d); }));
    subscriptions_.push_back(model_->dragTranslation.observe([this](const Size& t) {
        // Only a live drag's translation is kept; draggedChanged uses the last one as the place a
        // released tile springs from.
        if (*model_->dragged) lastTranslation_ = t;
        update();
    }));
    subscriptions_.push_back(model_->dropTarget.observe([this](const std::optional<WindowID>&) { update(); }));
    subscriptions_.push_back(model_->thumbnailGeneration.observe([this](std::int64_t) {
        // Redrawn from the provider's cache: what changed is found there.
        for (const auto& id : order_) thumbnail(id);
        startTicking();
        update();
    }));
}

DashboardCanvas::~DashboardCanvas() = default;

// Replaceable hook giving an application's icon for a process id and side length; the default asks
// the engine's window service and yields nothing before the engine is set.
std::function<std::optional<platform::Image>(pid_t, int)>& DashboardCanvas::iconSource() {
    static std::function<std::optional<platform::Image>(pid_t, int)> source = [](pid_t pid, int side) -> std::optional<platform::Image> {
        if (!WindowPresenter::manager) return std::nullopt;
        return WindowPresenter::manager->platform().windows.applicationIcon(pid, side);
    };
    return source;
}

// Looked up once per process id and cached even when missing, as a null image, so a process
// without an icon is not asked again; id 0 never has one.
const QImage* DashboardCanvas::iconOf(const DashboardWindowInfo* info) const {
    if (!info || info->processIdentifier == 0) return nullptr;
    auto it = icons_.find(info->processIdentifier);
    if (it == icons_.end()) {
        // Big enough for the largest face (52 points) on a display of twice the density.
        std::optional<platform::Image> icon;
        if (iconSource()) icon = iconSource()(info->processIdentifier, 104);
        it = icons_.emplace(info->processIdentifier, icon ? toQImage(*icon) : QImage()).first;
    }
    return it->second.isNull() ? nullptr : &it->second;
}

// Without a running lift motion the lift follows the current drag and grab state; with one it
// mixes from the opposite state toward the motion's target by the standard spring's progress since
// it started.
DashboardTileStyle::Lift DashboardCanvas::liftOf(const WindowID& window) const {
    const auto& session = *model_->session;
    const bool grabbed = session.grabbed == window;
    const bool dragged = *model_->dragged == window;
    auto it = lifts_.find(window);
    if (it == lifts_.end()) return DashboardTileStyle::lift(dragged, grabbed);
    const auto& motion = it->second;
    const double progress = DampedSpring::standard().value(now() - motion.start);
    return DashboardTileStyle::mixed(DashboardTileStyle::lift(!motion.lifting, grabbed), DashboardTileStyle::lift(motion.lifting, grabbed),
                                     progress);
}

// The same whole-pixel size the constructor fixes.
QSize DashboardCanvas::sizeHint() const { return QSize(whole(model_->canvasSize.width), whole(model_->canvasSize.height)); }

// Seconds since construction; every motion start and thumbnail arrival uses this clock.
double DashboardCanvas::now() const { return static_cast<double>(clock_.nsecsElapsed()) / 1e9; }

// An empty rect for a window the preview has no tile for.
QRectF DashboardCanvas::targetFrame(const WindowID& window) const {
    if (auto tile = preview_.tile(window)) return toQRect(tile->frame);
    return {};
}

// A motion mixes from its starting frame toward the current target, so a target that changes again
// mid-flight is followed; the spring's time counts from start plus delay.
QRectF DashboardCanvas::currentFrame(const WindowID& window, double at) const {
    const QRectF target = targetFrame(window);
    auto it = motions_.find(window);
    if (it == motions_.end()) return target;
    const auto& m = it->second;
    return interpolated(m.from, target, m.spring.value(at - m.start - m.delay));
}

// The dragged tile is drawn at its anchor moved by the translation, e.g. anchor at (40, 20) and
// translation (15, -5) draws it at (55, 15).
std::optional<QRectF> DashboardCanvas::displayedFrame(const WindowID& window) const {
    if (!preview_.tile(window)) return std::nullopt;
    if (*model_->dragged == window && dragAnchor_) {
        const auto& t = *model_->dragTranslation;
        return dragAnchor_->translated(t.width, t.height);
    }
    return currentFrame(window, now());
}

// Converts again only when the provider hands out a different source pointer, and that arrival
// time drives the fade; a window without a source loses its cache entry.
QImage DashboardCanvas::thumbnail(const WindowID& window) const {
    auto source = model_->thumbnails ? model_->thumbnails->image(window) : nullptr;
    if (!source) {
        pictures_.erase(window);
        return {};
    }
    auto& picture = pictures_[window];
    if (picture.source != source) {
        picture.source = source;
        picture.image = toQImage(*source);
        picture.arrived = now();
    }
    return picture.image;
}

void DashboardCanvas::sessionChanged() {
    const double t = now();
    auto preview = model_->preview();
    const auto& order = model_->session->order();
    if (order != order_) {
        const auto change = *model_->lastChange;
        const std::size_t count = order.size();
        std::map<WindowID, QRectF> from;
        for (const auto& tile : preview.tiles)
            if (preview_.tile(tile.window)) from[tile.window] = currentFrame(tile.window, t);
        preview_ = std::move(preview);
        for (const auto& tile : preview_.tiles) {
            // The dragged tile follows the pointer; it springs to its slot when let go.
            if (*model_->dragged == tile.window) continue;
            auto it = from.find(tile.window);
            // A new tile, or one already at its slot, moves without a motion; erasing also stops a
            // motion that was heading elsewhere.
            if (it == from.end() || it->second == toQRect(tile.frame)) {
                motions_.erase(tile.window);
                continue;
            }
            Motion m;
            m.from = it->second;
            m.start = t;
            // A rotation uses the rotation spring and delays each tile by its slot, the tile count
            // and the direction.
            if (change.isRotation) {
                m.spring = DampedSpring::rotation();
                m.delay = rotationDelay(tile.slot, count, change.reverse);
            } else {
                m.spring = DampedSpring::standard();
            }
            motions_[tile.window] = m;
        }
        // Motions of windows that left the preview would never be drawn or ended by their tile.
        std::erase_if(motions_, [&](const auto& entry) { return !preview_.tile(entry.first); });
        order_ = order;
        startTicking();
    } else {
        // Same order: new frames are taken as they are, without animation.
        preview_ = std::move(preview);
    }
    update();
}

void DashboardCanvas::draggedChanged(const std::optional<WindowID>& dragged) {
    const double t = now();
    // Release, or a switch to another tile: the old tile springs from its last drawn place and
    // lowers.
    if (lastDragged_ && lastDragged_ != dragged && dragAnchor_ && preview_.tile(*lastDragged_)) {
        // Let go: the tile springs from where it was drawn to its (maybe new) slot.
        Motion m;
        m.from = dragAnchor_->translated(lastTranslation_.width, lastTranslation_.height);
        m.start = t;
        m.spring = DampedSpring::standard();
        motions_[*lastDragged_] = m;
        lifts_[*lastDragged_] = LiftMotion{false, t};
        startTicking();
    }
    // Picked up: the tile lifts with the same spring it settles with.
    if (dragged && dragged != lastDragged_) {
        lifts_[*dragged] = LiftMotion{true, t};
        startTicking();
    }
    dragAnchor_.reset();
    lastTranslation_ = {};
    // The anchor is where the newly dragged tile is drawn at pickup, mid-motion included; every
    // later translation is added to it.
    if (dragged) dragAnchor_ = currentFrame(*dragged, t);
    lastDragged_ = dragged;
    update();
}

void DashboardCanvas::startTicking() {
    if (!ticker_.isActive()) ticker_.start();
}

// Motions end once past their settling time after start and delay; lifts end likewise or when
// their tile leaves the preview. The ticker stops only when nothing moves, lifts or fades, after
// one last redraw.
void DashboardCanvas::tick() {
    const double t = now();
    std::erase_if(motions_, [&](const auto& entry) {
        const auto& m = entry.second;
        return t - m.start - m.delay > m.spring.settlingTime();
    });
    std::erase_if(lifts_, [&](const auto& entry) {
        return t - entry.second.start > DampedSpring::standard().settlingTime() || !preview_.tile(entry.first);
    });
    const bool fading = std::any_of(pictures_.begin(), pictures_.end(), [&](const auto& p) { return t - p.second.arrived < fadeDuration; });
    if (motions_.empty() && lifts_.empty() && !fading) ticker_.stop();
    update();
}

void DashboardCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(0, 0, width(), height());
    QPainterPath clip;
    clip.addRoundedRect(bounds, canvasRadius, canvasRadius);
    painter.setClipPath(clip);
    painter.fillPath(clip, QColor(0, 0, 0, 46));  // black at 18 %

    const double t = now();
    const auto& session = *model_->session;
    const auto dragged = *model_->dragged;
    const auto dropTarget = *model_->dropTarget;
    auto paintTile = [&](const DashboardGeometry::Tile& tile) {
        DashboardTileView view;
        view.tile = tile;
        view.info = model_->info(tile.window);
        QImage image = thumbnail(tile.window);
        if (!image.isNull()) {
            // Points at the local copy, which lives until paint returns.
            view.image = &image;
            // Fade by time since arrival: 0.1 s after it gives 0.5, and from 0.2 s on it stays 1.
            view.imageOpacity = std::clamp((t - pictures_[tile.window].arrived) / fadeDuration, 0.0, 1.0);
        }
        view.isSelected = session.selection == tile.window;
        view.isGrabbed = session.grabbed == tile.window;
        view.isDropTarget = dropTarget == tile.window;
        view.isDragged = dragged == tile.window;
        view.icon = iconOf(view.info);
        if (lifts_.contains(tile.window)) view.movingLift = liftOf(tile.window);
        view.paint(painter, displayedFrame(tile.window).value_or(toQRect(tile.frame)));
    };
    // The dragged tile above all others.
    for (const auto& tile : preview_.tiles)
        if (tile.window != dragged) paintTile(tile);
    // Second pass draws the dragged tile last so it lies on top.
    for (const auto& tile : preview_.tiles)
        if (tile.window == dragged) paintTile(tile);
}

void DashboardCanvas::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    pressed_.reset();
    dragging_ = false;
    const QPointF at = event->position();
    // The top-most tile under the pointer, as drawn.
    for (auto it = preview_.tiles.rbegin(); it != preview_.tiles.rend(); ++it) {
        if (auto frame = displayedFrame(it->window); frame && frame->contains(at)) {
            pressed_ = it->window;
            break;
        }
    }
    pressedAt_ = at;
}

void DashboardCanvas::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (!pressed_ || !(event->buttons() & Qt::LeftButton)) return;
    const QPointF at = event->position();
    QPointF delta = at - pressedAt_;
    // The drag starts only once the pointer is dragThreshold away from the press; after that every
    // move counts, even back within it.
    if (!dragging_ && std::hypot(delta.x(), delta.y()) < dragThreshold) return;
    dragging_ = true;
    // The first move sets the dragged window with zero translation, which makes draggedChanged
    // take the anchor.
    if (*model_->dragged != pressed_) {
        model_->dragged.set(pressed_);
        model_->dragTranslation.set(Size{});
    }
    // The tile stays on the canvas: past an edge it stops there, and the place it is held
    // by (not the pointer outside) decides the drop target.
    if (dragAnchor_) {
        // A tile larger than the canvas gives an empty range, and the low bound wins. E.g. anchor
        // left 30 and right 130 on a 400-wide canvas keeps delta.x within -30 to 270.
        auto limit = [](double v, double low, double high) { return low <= high ? std::clamp(v, low, high) : low; };
        delta.setX(limit(delta.x(), -dragAnchor_->left(), width() - dragAnchor_->right()));
        delta.setY(limit(delta.y(), -dragAnchor_->top(), height() - dragAnchor_->bottom()));
    }
    // The press point moved by the clamped delta, which decides the drop target.
    const QPointF held = pressedAt_ + delta;
    model_->updateDrag(Size{delta.x(), delta.y()}, Point{held.x(), held.y()});
}

void DashboardCanvas::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    // Both states are cleared on every left release; a release that ended a drag never selects,
    // and a click on empty canvas does nothing.
    auto pressed = std::exchange(pressed_, std::nullopt);
    const bool wasDragging = std::exchange(dragging_, false);
    if (wasDragging) model_->endDrag();
    else if (pressed) model_->select(*pressed);
}

}  // namespace mosaro::app
