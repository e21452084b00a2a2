/*
 * Drives the window dashboard. DashboardModel wraps a DashboardSession together with the window
 * details, canvas size, drag state and thumbnail loading, while DashboardOverlay owns the panel, a
 * mouse monitor and the thumbnail provider around one model at a time. show builds a fresh model,
 * sizes and places the panel, and either shows it at once or holds it back until the thumbnails
 * are taken. Key presses, clicks and the panel's finish and cancel callbacks become session
 * effects, and applyEffect turns an effect into hiding the panel or, for apply, into passing the
 * chosen order to the callback given to show.
 */
#include "engine/overlays/DashboardOverlay.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "core/keys/KeyCodeTable.hpp"
#include "core/layout/OverlayGeometry.hpp"
#include "core/support/MosaroLog.hpp"

namespace mosaro {

namespace {

namespace keys = keycodes;

// The canvas takes 52 % of the usable width, capped at 1180.
constexpr double canvasShare = 0.52;
constexpr double canvasMaximumWidth = 1180;

}  // namespace

// ------------------------------------------------------------------------------ the model
DashboardModel::DashboardModel(DashboardSession session, const std::vector<DashboardWindowInfo>& windows, Size canvasSize,
                               LayoutKind layout, bool showsThumbnails, std::shared_ptr<WindowThumbnailProvider> thumbnails)
    : session(std::move(session)), windows(keyed(windows)), canvasSize(canvasSize), layout(layout), showsThumbnails(showsThumbnails),
      thumbnails(std::move(thumbnails)) {}

// With a repeated identifier the first entry is kept, since emplace does not overwrite.
std::map<WindowID, DashboardWindowInfo> DashboardModel::keyed(const std::vector<DashboardWindowInfo>& windows) {
    std::map<WindowID, DashboardWindowInfo> result;
    for (const auto& info : windows) result.emplace(info.id, info);
    return result;
}

// The height follows the usable area's aspect ratio. For example, 1440 by 900 gives 748.8 by 468,
// rounded to 749 by 468; 3000 by 1200 caps the width at 1180 and gives a height of 472.
Size DashboardModel::canvasSizeFor(const Rect& usableArea) {
    // An empty or non-finite area gives a default Size instead of dividing by its width.
    if (usableArea.isEmpty() || !usableArea.isFinite()) return {};
    const double width = std::min(usableArea.width * canvasShare, canvasMaximumWidth);
    const double height = usableArea.height * width / usableArea.width;
    return {roundHalfAwayFromZero(width), roundHalfAwayFromZero(height)};
}

// The preview is laid out in canvas coordinates with its origin at zero, the space in which
// updateDrag tests its location.
DashboardGeometry::Preview DashboardModel::preview() const {
    return session->preview(Rect::make({0, 0}, canvasSize));
}

const DashboardWindowInfo* DashboardModel::info(const WindowID& window) const {
    auto it = windows.find(window);
    return it == windows.end() ? nullptr : &it->second;
}

// lastChange is set before the session changes, so it already describes the change when the new
// session value appears; finish leaves it untouched.
void DashboardModel::select(const WindowID& window) {
    lastChange.set(Change::other());
    session.modify([&](DashboardSession& s) { s.select(window); });
}

void DashboardModel::rotate(bool reverse) {
    lastChange.set(Change::rotation(reverse));
    session.modify([&](DashboardSession& s) { s.rotate(reverse); });
}

DashboardSession::Effect DashboardModel::handle(const DashboardSession::Key& key) {
    lastChange.set(Change::other());
    DashboardSession::Effect effect;
    session.modify([&](DashboardSession& s) { effect = s.handle(key); });
    return effect;
}

DashboardSession::Effect DashboardModel::finish() {
    DashboardSession::Effect effect;
    session.modify([&](DashboardSession& s) { effect = s.finish(); });
    return effect;
}

void DashboardModel::updateDrag(Size translation, Point location) {
    dragTranslation.set(translation);
    const auto hit = preview().tile(location);
    // Hovering over nothing, or over the dragged tile itself, clears the drop target.
    if (!hit || hit->window == *dragged) dropTarget.set(std::nullopt);
    else dropTarget.set(hit->window);
}

// Returns true only when the session's move reports a redraw; the dragged window, drop target and
// translation are reset either way.
bool DashboardModel::endDrag() {
    bool swapped = false;
    if (*dragged && *dropTarget) {
        const WindowID moving = **dragged, onto = **dropTarget;
        lastChange.set(Change::other());
        session.modify([&](DashboardSession& s) { swapped = s.move(moving, onto).kind == DashboardSession::Effect::Kind::redraw; });
    }
    dragged.set(std::nullopt);
    dropTarget.set(std::nullopt);
    dragTranslation.set(Size{});
    return swapped;
}

// Prunes the session to the present windows and clears a dragged or target identifier that is
// gone.
void DashboardModel::retain(const std::set<WindowID>& present) {
    session.modify([&](DashboardSession& s) { s.retain(std::unordered_set<WindowID>(present.begin(), present.end())); });
    if (*dragged && !present.contains(**dragged)) dragged.set(std::nullopt);
    if (*dropTarget && !present.contains(**dropTarget)) dropTarget.set(std::nullopt);
}

// Returns false without a provider or without thumbnails shown; otherwise returns the provider's
// answer to the load.
bool DashboardModel::loadThumbnails(std::function<void()> onFinished, const std::optional<Rect>& sparing) {
    if (!showsThumbnails || !thumbnails) return false;
    std::vector<WindowThumbnailProvider::Request> requests;
    for (const auto& id : session->order()) {
        const auto* i = info(id);
        if (!i) continue;
        // When a rectangle is to be spared, windows that already have an image or overlap it are
        // skipped, so a second load fills only the gaps.
        if (sparing && (thumbnails->image(id) || i->frame.intersects(*sparing))) continue;
        requests.push_back({i->id, i->processIdentifier, i->frame, i->title});
    }
    // The per-window callback holds the model weakly, so a pending load does not keep a closed
    // dashboard's model alive.
    std::weak_ptr<DashboardModel> weak = weak_from_this();
    return thumbnails->load(
        std::move(requests),
        [weak](const WindowID&) {
            // Each arriving thumbnail raises thumbnailGeneration by one.
            if (auto model = weak.lock()) model->thumbnailGeneration.set(*model->thumbnailGeneration + 1);
        },
        std::move(onFinished));
}

// ------------------------------------------------------------------------------ the overlay
DashboardOverlay::DashboardOverlay(platform::PanelService& panels, platform::CaptureService& capture, platform::PointerService& pointer,
                                   platform::Scheduler& scheduler)
    : capture_(&capture), pointer_(&pointer), scheduler_(&scheduler), panel_(panels.createPanel(platform::PanelKind::dashboard)),
      thumbnails_(std::make_shared<WindowThumbnailProvider>(capture)) {}

DashboardOverlay::~DashboardOverlay() {
    dismissMonitor_.reset();
    thumbnails_->clear();
}

void DashboardOverlay::show(const std::vector<DashboardWindowInfo>& windows, const std::optional<WindowID>& focused,
                            const Rect& usableArea, LayoutKind layout, const LayoutOptions& options,
                            std::function<void(const std::vector<WindowID>&)> apply) {
    // Nothing opens for an empty window list or an empty usable area, and an open dashboard is
    // left as it is in that case.
    if (windows.empty() || usableArea.isEmpty()) return;
    // Any previous dashboard is torn down first, including its monitor, thumbnails and apply
    // callback.
    hide();

    std::vector<WindowID> ids;
    ids.reserve(windows.size());
    for (const auto& w : windows) ids.push_back(w.id);
    DashboardSession session(std::move(ids), focused, usableArea, layout, options);
    // Thumbnails are shown only when the provider reports the capture permission.
    model_ = std::make_shared<DashboardModel>(std::move(session), windows, DashboardModel::canvasSizeFor(usableArea), layout,
                                              thumbnails_->hasPermission(), thumbnails_);
    onApply_ = std::move(apply);

    std::weak_ptr<DashboardOverlay*> weak = self_;
    platform::DashboardContent content;
    content.model = model_;
    // These callbacks reach the overlay through a weak handle, so they do nothing once it is gone.
    content.finish = [weak] {
        if (auto self = weak.lock(); self && *self) (*self)->finish();
    };
    content.cancel = [weak] {
        if (auto self = weak.lock(); self && *self) (*self)->hide();
    };
    // The panel takes the size its content needs; the dashboard is centred on the usable
    // area by that size and kept inside it.
    panel_->setContent(content);
    // The content is set first because the panel takes its size from it. For example, a 749 by 500
    // panel on an area centred at (720, 450) starts at (345.5, 200) before being clamped inside
    // the area with the margin.
    const Size size = panel_->frame().size();
    const Rect wanted{usableArea.midX() - size.width * 0.5, usableArea.midY() - size.height * 0.5, size.width, size.height};
    panel_->setFrame(OverlayGeometry::clamped(wanted, usableArea, margin));

    dismissMonitor_.reset();
    dismissMonitor_ = pointer_->monitorMouseDown([weak](Point location, platform::MouseButton) {
        auto self = weak.lock();
        if (!self || !*self) return;
        auto& overlay = **self;
        // A click anywhere outside the visible panel closes the dashboard without applying.
        if (overlay.isVisible() && !overlay.panel_->frame().contains(location)) overlay.hide();
    });

    // When captures see only uncovered parts, the panel is held back until the thumbnails finish
    // or revealDelay passes, whichever comes first.
    if (model_->showsThumbnails && capture_->capturesOnlyVisibleParts()) {
        // The pictures first: the panel would cover the windows it shows.
        revealing_ = true;
        auto revealOnce = [weak, opening = std::weak_ptr<DashboardModel>(model_)] {
            auto self = weak.lock();
            if (!self || !*self) return;
            auto& overlay = **self;
            // A call left over from an earlier opening finds a different model and does nothing,
            // and after reveal has cleared revealing_ a second call does nothing either.
            if (overlay.revealing_ && overlay.model_ == opening.lock()) overlay.reveal();
        };
        revealTask_ = scheduler_->schedule(revealDelay, revealOnce);
        // If no load starts, the panel appears at once.
        if (!model_->loadThumbnails(revealOnce)) reveal();
    } else {
        panel_->show();
        model_->loadThumbnails();
    }
    MosaroLog::windows.info(fmt::format("dashboard: {} tiles, layout {}, thumbnails {}", windows.size(), configToken(layout),
                                        model_->showsThumbnails ? "on" : "off"));
    if (onVisibilityChange) onVisibilityChange();
}

void DashboardOverlay::reveal() {
    revealing_ = false;
    revealTask_.reset();
    // What is still being taken would be taken through the panel: the load goes on with
    // the windows the panel leaves free (a new load drops what the old one still brings).
    if (thumbnails_->isLoading()) model_->loadThumbnails({}, panel_->frame());
    panel_->show();
}

void DashboardOverlay::hide() {
    // Read before the teardown below clears the model and hides the panel, so the visibility
    // callback fires only when something was open.
    const bool wasOpen = model_ || panel_->isVisible();
    revealing_ = false;
    revealTask_.reset();
    dismissMonitor_.reset();
    panel_->hide();
    thumbnails_->clear();
    model_.reset();
    onApply_ = nullptr;
    panel_->setContent(std::monostate{});
    if (wasOpen && onVisibilityChange) onVisibilityChange();
}

// Without a model, only the teardown runs.
void DashboardOverlay::finish() {
    if (!model_) {
        hide();
        return;
    }
    applyEffect(model_->finish());
}

void DashboardOverlay::applyEffect(const DashboardSession::Effect& effect) {
    using Kind = DashboardSession::Effect::Kind;
    switch (effect.kind) {
    case Kind::redraw:
    case Kind::ignored: return;
    case Kind::cancel: hide(); return;
    case Kind::apply: {
        // The order goes out only after the panel is closed.
        auto apply = onApply_;
        hide();
        if (apply) apply(effect.order);
        return;
    }
    }
}

bool DashboardOverlay::handleKey(KeyModifiers modifiers, std::uint16_t keyCode) {
    // Keys reach the dashboard only while it is visible; otherwise false passes them on.
    if (!isVisible()) return false;
    using Key = DashboardSession::Key;
    std::optional<Key> key;
    // Arrows, Escape and plain Return act only without modifiers, while Tab cycles forward and
    // Shift-Tab backward.
    const bool plain = modifiers == KeyModifiers::none;
    switch (keyCode) {
    case keys::leftArrow:
        if (plain) key = Key::arrow(Direction::left);
        break;
    case keys::rightArrow:
        if (plain) key = Key::arrow(Direction::right);
        break;
    case keys::downArrow:
        if (plain) key = Key::arrow(Direction::down);
        break;
    case keys::upArrow:
        if (plain) key = Key::arrow(Direction::up);
        break;
    case keys::tab:
        if (plain) key = Key::cycle(false);
        else if (modifiers == KeyModifiers::shift) key = Key::cycle(true);
        break;
    case keys::returnKey:
    case keys::keypadEnter:
        if (plain) key = Key::confirm();
        else if (modifiers == KeyModifiers::command) {
            // Command-Return finishes directly instead of going through the session's key
            // handling.
            finish();
            return true;
        }
        break;
    case keys::escape:
        if (plain) key = Key::cancel();
        break;
    default: break;
    }
    // Every other key is swallowed too: nothing reaches the application behind the dashboard.
    if (key) applyEffect(model_->handle(*key));
    return true;
}

void DashboardOverlay::retain(const std::set<WindowID>& present) {
    // Nothing happens while the dashboard is hidden; once no tile is left, it closes.
    if (!isVisible()) return;
    model_->retain(present);
    if (model_->session->order().empty()) hide();
}

}  // namespace mosaro
