#pragma once
// Access to other applications and their windows: the engine's only way to read and move a
// window it does not own. All geometry is in global points, origin at the top-left corner
// of the primary screen, y growing downward; each backend translates at its edge.
//
// Reads never fail loudly: an attribute that cannot be read is absent (std::nullopt or an
// empty text); writes report whether the backend accepted them, which the engine mostly
// ignores. A failed read of an application's window list is an error value, distinct from
// an application that has no windows.

#include <sys/types.h>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/support/Geometry.hpp"
#include "platform/CaptureService.hpp"
#include "platform/Clock.hpp"
#include "platform/Subscription.hpp"

namespace mosaro::platform {

// A stable handle on one element (a window, or a part of one such as a title-bar button).
// Two handles of the same element compare equal across reads for as long as it exists.
struct ElementRef {
    std::uint64_t value = 0;
    bool isNone() const { return value == 0; }
    explicit operator bool() const { return value != 0; }
    bool operator==(const ElementRef&) const = default;
};

enum class ActivationPolicy { regular, accessory, prohibited };

struct RunningApplication {
    pid_t processIdentifier = 0;
    std::optional<std::string> name;  // the localized name; absent when the system has none
    ActivationPolicy activationPolicy = ActivationPolicy::regular;
    std::string executablePath;  // empty when unknown
    bool operator==(const RunningApplication&) const = default;
};

enum class WindowReadError { timedOut, notAnApplication, failed };

// What a later run of the engine needs to take a window back as it was managed: kept by the
// backend with the window itself (on the X server), so that it outlives the window manager
// that manages the window and this process. `order` only compares within one workspace.
struct WindowMemo {
    std::int64_t workspace = 1;
    bool floating = false;
    std::int64_t order = 0;
    Rect frame;  // the frame it was last shown at, global points
    bool operator==(const WindowMemo&) const = default;
};

// Everything the engine reads of one window in one go. Backends answer a batch of these
// with pipelined requests instead of one round trip per attribute.
struct WindowAttributes {
    std::optional<std::string> title;
    std::optional<std::string> role;
    std::optional<std::string> subrole;
    std::optional<Point> position;
    std::optional<Size> size;
    std::optional<bool> isModal;
    std::optional<bool> isFullscreen;
    std::optional<bool> isMinimized;
    bool isSizeSettable = false;
    bool isPositionSettable = false;
    std::optional<WindowMemo> memo;  // left by this engine or an earlier run
    bool operator==(const WindowAttributes&) const = default;
};

// The well-known values of `role` and `subrole`.
namespace roles {
inline constexpr const char* window = "AXWindow";
inline constexpr const char* standardWindow = "AXStandardWindow";
inline constexpr const char* dialog = "AXDialog";
inline constexpr const char* floatingWindow = "AXFloatingWindow";
inline constexpr const char* systemDialog = "AXSystemDialog";
inline constexpr const char* button = "AXButton";
inline constexpr const char* minimizeButton = "AXMinimizeButton";
inline constexpr const char* closeButton = "AXCloseButton";
}  // namespace roles

// Tells about windows of one application that moved or were resized.
class FrameObserver {
public:
    virtual ~FrameObserver() = default;
    // Starts reporting moves and resizes of `window`; false when the backend refuses.
    virtual bool add(ElementRef window) = 0;
    virtual void remove(ElementRef window) = 0;
};

// A window of the system's on-screen list (all applications, front to back).
struct OnScreenWindow {
    std::uint64_t windowNumber = 0;
    pid_t ownerProcessIdentifier = 0;
    std::string ownerName;
    std::string title;
    Rect frame;
    int layer = 0;
    bool operator==(const OnScreenWindow&) const = default;
};

class WindowService {
public:
    virtual ~WindowService() = default;

    // Whether this process may read and move other applications' windows.
    virtual bool isProcessTrusted() = 0;
    // Asks the system to let the user grant the permission (may show a prompt).
    virtual void requestTrust() {}

    // --- applications
    virtual pid_t ownProcessIdentifier() = 0;
    virtual std::vector<RunningApplication> runningApplications() = 0;  // in the system's order
    virtual std::optional<RunningApplication> frontmostApplication() = 0;
    virtual std::optional<RunningApplication> application(pid_t pid) = 0;
    // Brings the application to the front; false when it is gone.
    virtual bool activateApplication(pid_t pid) = 0;

    // --- windows of an application
    virtual std::expected<std::vector<ElementRef>, WindowReadError> windows(pid_t pid) = 0;
    virtual std::optional<ElementRef> focusedWindow(pid_t pid) = 0;

    // --- attribute reads (each absent when it cannot be read)
    virtual WindowAttributes attributes(ElementRef element) = 0;
    // One entry per element, in order. Backends override this to pipeline their requests.
    virtual std::vector<WindowAttributes> attributes(std::span<const ElementRef> elements) {
        std::vector<WindowAttributes> result;
        result.reserve(elements.size());
        for (auto element : elements) result.push_back(attributes(element));
        return result;
    }
    // Frame reads: position and size only (the hot path of every layout pass).
    virtual std::optional<Point> position(ElementRef element) { return attributes(element).position; }
    virtual std::optional<Size> size(ElementRef element) { return attributes(element).size; }
    virtual std::optional<bool> isMinimized(ElementRef element) { return attributes(element).isMinimized; }
    virtual std::optional<std::string> title(ElementRef element) { return attributes(element).title; }
    // The smallest frame the window accepts (decoration included): a smaller size written is
    // kept at this one. Absent when the window names none or the backend cannot tell.
    virtual std::optional<Size> minimumSize(ElementRef) { return std::nullopt; }
    // Whether the backend hides the window itself because it was sent beyond every screen
    // edge (window managers that keep windows on screen leave no other way): such a window
    // answers the position it was sent to and counts as parked wherever that is.
    virtual bool isParked(ElementRef) { return false; }
    // The memo the window carries (see WindowMemo); absent when it has none.
    virtual std::optional<WindowMemo> memo(ElementRef element) { return attributes(element).memo; }
    // The frame a window hidden at the engine's request (parked or minimized) was last shown
    // at, as its hidden mark tells; absent when it carries no mark. The mark outlives the
    // window manager and this process, so a window with it is the engine's to show again.
    virtual std::optional<Rect> hiddenMark(ElementRef) { return std::nullopt; }
    // Which window manager handles the engine's requests now: a value that changes when
    // another one takes over (or the same one starts again), absent while none runs. A
    // desktop without such a notion always answers 0.
    virtual std::optional<std::uint64_t> windowManager() { return 0; }
    // The name the running window manager gives itself ("Openbox"), read afresh; absent
    // while none runs or when it gives none.
    virtual std::optional<std::string> windowManagerName() { return std::nullopt; }
    // Waits up to `limit` for the window manager to carry out what was asked of it (moves,
    // showing, animations); afterwards reads answer what it has done by then.
    virtual void awaitWindowManager(Duration /*limit*/) {}
    // Waits, up to `limit`, until the window manager has carried out everything asked of it
    // so far (a window manager working off a backlog moves windows long after it was
    // asked); afterwards reads answer what it has done. By default as awaitWindowManager.
    virtual void awaitWindowManagerCaughtUp(Duration limit) { awaitWindowManager(limit); }
    // The process that owns an element; absent when the element is gone.
    virtual std::optional<pid_t> processIdentifier(ElementRef element) = 0;
    // The window an element (for example a title-bar button) belongs to.
    virtual std::optional<ElementRef> windowOf(ElementRef element) = 0;
    // The element's own rectangle (a button's frame), when it has one.
    virtual std::optional<Rect> frame(ElementRef element) = 0;

    // Until the returned token ends, reads answer from one look at the desktop: what it
    // reports meanwhile is seen afterwards. A pass that reads many windows holds one.
    [[nodiscard]] virtual Subscription holdReads() { return {}; }

    // --- writes (true when the backend accepted the write)
    virtual bool setPosition(ElementRef window, Point origin) = 0;
    virtual bool setSize(ElementRef window, Size size) = 0;
    // Position and size together: by default the position, the size, then the position
    // again (a size that did not fit where the window was fits at its new place).
    virtual bool setFrame(ElementRef window, const Rect& frame) {
        const bool moved = setPosition(window, frame.origin());
        const bool sized = setSize(window, frame.size());
        return setPosition(window, frame.origin()) && moved && sized;
    }
    virtual bool setMinimized(ElementRef window, bool minimized) = 0;
    virtual bool setMain(ElementRef window) = 0;
    virtual bool raise(ElementRef window) = 0;
    // Presses the window's close button; false when it has none or the press failed.
    virtual bool pressCloseButton(ElementRef window) = 0;
    // Stores the window's memo, or removes it (nullopt); false when the window is gone.
    virtual bool setMemo(ElementRef /*window*/, const std::optional<WindowMemo>& /*memo*/) { return false; }
    // The engine lets go of the desktop: every window that still carries the hidden mark is
    // shown at the frame the mark holds, brought onto a screen (also windows the engine no
    // longer knows), and every memo is removed. While no window manager runs, each window is
    // left so that the next one shows it. Answers how many windows it showed.
    virtual std::size_t releaseWindows() { return 0; }

    // --- observation and hit testing
    // Null when the backend refuses to observe the application.
    virtual std::unique_ptr<FrameObserver> createFrameObserver(pid_t pid, std::function<void(ElementRef window)> onChange) = 0;
    // The element under a point (absent when none or when the backend has no such service).
    virtual std::optional<ElementRef> elementAt(Point point) = 0;
    // False when `elementAt` can never find a window's buttons here, so that nobody polls
    // the pointer for them in vain.
    virtual bool findsWindowButtons() const { return true; }
    // The element's role and subrole as hit testing needs them.
    virtual std::optional<std::string> role(ElementRef element) { return attributes(element).role; }
    virtual std::optional<std::string> subrole(ElementRef element) { return attributes(element).subrole; }
    // Every on-screen window of every application, front to back (desktop elements left out).
    virtual std::vector<OnScreenWindow> onScreenWindows() = 0;

    // --- this application's own windows and other applications' icons
    // Moves a window onto the desktop the user is looking at, unless it is there already or
    // shown on every desktop; false when the backend cannot.
    virtual bool moveToCurrentDesktop(ElementRef /*window*/) { return false; }
    // The icon a running application shows for itself, in the size closest to `side`
    // points (the smallest not below it, else the largest); absent when it has none.
    virtual std::optional<Image> applicationIcon(pid_t /*pid*/, int /*side*/) { return std::nullopt; }
};

}  // namespace mosaro::platform

template <>
struct std::hash<mosaro::platform::ElementRef> {
    std::size_t operator()(const mosaro::platform::ElementRef& e) const noexcept { return std::hash<std::uint64_t>{}(e.value); }
};
