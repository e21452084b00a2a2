#pragma once
// The dashboard: the tiled windows of one display as tiles on a scaled picture of that
// display, to be rearranged with the keys or by dragging, rotated, and then adopted or
// given up. The overlay is made once, reused for every opening and closed through one hide
// operation. Its panel never takes the keyboard focus: the engine hands it the key presses
// while it is open, and it consumes every one of them.
//
// The rearrangement rules are the core's `DashboardSession`; `DashboardModel` wraps one
// session per opening and adds what only the views need: the drag, the kind of the last
// change for the animations, and the thumbnails.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/keys/KeyModifiers.hpp"
#include "core/layout/DashboardSession.hpp"
#include "core/layout/LayoutKind.hpp"
#include "core/layout/LayoutOptions.hpp"
#include "core/support/Geometry.hpp"
#include "core/support/WindowID.hpp"
#include "engine/Observable.hpp"
#include "engine/overlays/WindowThumbnailProvider.hpp"
#include "platform/CaptureService.hpp"
#include "platform/Clock.hpp"
#include "platform/PanelService.hpp"
#include "platform/PointerService.hpp"

namespace mosaro {

// One window shown on the dashboard.
struct DashboardWindowInfo {
    WindowID id;
    std::string title;            // empty when unknown
    std::string applicationName;
    pid_t processIdentifier = 0;  // finds the application's icon
    Rect frame;                   // finds the window's thumbnail
    bool operator==(const DashboardWindowInfo&) const = default;
};

// What the dashboard shows and how the user has rearranged it, for one opening. Main thread.
class DashboardModel : public std::enable_shared_from_this<DashboardModel> {
public:
    // The kind of the last change of the arrangement: a rotation makes the tiles start one
    // after another.
    struct Change {
        bool isRotation = false;
        bool reverse = false;  // of a rotation
        static Change other() { return {}; }
        static Change rotation(bool reverse) { return {true, reverse}; }
        bool operator==(const Change&) const = default;
    };

    DashboardModel(DashboardSession session, const std::vector<DashboardWindowInfo>& windows, Size canvasSize, LayoutKind layout,
                   bool showsThumbnails, std::shared_ptr<WindowThumbnailProvider> thumbnails);

    // The canvas keeps the display's aspect ratio: 52 % of its width, at most 1180 points
    // wide, both sides rounded half away from zero. An empty or unusable area gives zero.
    static Size canvasSizeFor(const Rect& usableArea);

    Observable<DashboardSession> session;
    const std::map<WindowID, DashboardWindowInfo> windows;
    const Size canvasSize;
    const LayoutKind layout;
    // Whether pictures could be taken when the dashboard opened (fixed for the opening).
    const bool showsThumbnails;
    Observable<Change> lastChange;
    Observable<std::optional<WindowID>> dragged;
    Observable<Size> dragTranslation;
    Observable<std::optional<WindowID>> dropTarget;
    const std::shared_ptr<WindowThumbnailProvider> thumbnails;
    // Counts the pictures received; the views redraw when it changes.
    Observable<std::int64_t> thumbnailGeneration{0};

    // The tiles over the canvas (origin zero, `canvasSize` large).
    DashboardGeometry::Preview preview() const;
    const DashboardWindowInfo* info(const WindowID& window) const;

    void select(const WindowID& window);
    void rotate(bool reverse);
    DashboardSession::Effect handle(const DashboardSession::Key& key);
    DashboardSession::Effect finish();
    // A drag moved: `translation` since it began, `location` in canvas coordinates. The
    // views set `dragged` before the first update.
    void updateDrag(Size translation, Point location);
    // True when the dragged tile was dropped onto another one (the two swapped).
    bool endDrag();
    void retain(const std::set<WindowID>& present);
    // Starts taking the pictures of the shown windows, in the order of the tiles, when
    // pictures may be taken; `onFinished` runs once every window has been tried. True when
    // pictures are being taken. With `sparing`, only the windows that have no picture yet
    // and whose frames stay clear of that rectangle are taken.
    bool loadThumbnails(std::function<void()> onFinished = {}, const std::optional<Rect>& sparing = std::nullopt);

private:
    static std::map<WindowID, DashboardWindowInfo> keyed(const std::vector<DashboardWindowInfo>& windows);
};

class DashboardOverlay {
public:
    // The panel is made here, hidden, and kept for the overlay's whole life.
    DashboardOverlay(platform::PanelService& panels, platform::CaptureService& capture, platform::PointerService& pointer,
                     platform::Scheduler& scheduler);
    ~DashboardOverlay();
    DashboardOverlay(const DashboardOverlay&) = delete;
    DashboardOverlay& operator=(const DashboardOverlay&) = delete;

    // Opens the dashboard over the windows (workspace order) of a display whose usable area
    // (engine coordinates) is given; a confirmed new order goes to `apply`. No windows or an
    // empty area change nothing; an open dashboard is closed first.
    void show(const std::vector<DashboardWindowInfo>& windows, const std::optional<WindowID>& focused, const Rect& usableArea,
              LayoutKind layout, const LayoutOptions& options, std::function<void(const std::vector<WindowID>&)> apply);
    // Closes without applying anything; harmless when closed.
    void hide();
    // The footer's "Fertig" and Command-Return: closes, then hands a changed order to the
    // apply callback.
    void finish();
    // A key press while the dashboard is open: always consumed (true); false while closed.
    bool handleKey(KeyModifiers modifiers, std::uint16_t keyCode);
    // Drops the windows that are no longer tileable from an open dashboard; closes it when
    // none is left.
    void retain(const std::set<WindowID>& present);

    // Open: shown, or about to be shown once the windows' pictures are taken.
    bool isVisible() const { return model_ && (revealing_ || panel_->isVisible()); }
    const platform::Panel& panel() const { return *panel_; }
    // The model of the open dashboard; none while closed.
    const std::shared_ptr<DashboardModel>& model() const { return model_; }
    WindowThumbnailProvider& thumbnails() { return *thumbnails_; }
    // Told after every opening and closing (the engine keeps its key interest in step).
    std::function<void()> onVisibilityChange;

    // The margin kept from the usable area's edges.
    static constexpr double margin = 8;
    // Where a capture shows only the visible parts of a window, the panel waits this long at
    // most for the pictures before it covers the windows. The pictures still missing then
    // are taken only of the windows the panel leaves uncovered; the others keep their
    // schematic faces (a picture taken through the panel would show the panel).
    static constexpr platform::Duration revealDelay{0.3};

private:
    void applyEffect(const DashboardSession::Effect& effect);
    void reveal();

    platform::CaptureService* capture_;
    platform::PointerService* pointer_;
    platform::Scheduler* scheduler_;
    std::unique_ptr<platform::Panel> panel_;
    std::shared_ptr<WindowThumbnailProvider> thumbnails_;
    std::shared_ptr<DashboardModel> model_;
    std::function<void(const std::vector<WindowID>&)> onApply_;
    platform::Subscription dismissMonitor_;
    bool revealing_ = false;
    platform::Subscription revealTask_;
    // Handlers hold this weakly: a call after the overlay is gone does nothing.
    std::shared_ptr<DashboardOverlay*> self_ = std::make_shared<DashboardOverlay*>(this);
};

}  // namespace mosaro
