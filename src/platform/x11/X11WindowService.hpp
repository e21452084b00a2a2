#pragma once
// Other applications' windows under a running X window manager. Mosaro stays a client of
// that window manager: it reads the EWMH/ICCCM properties of the managed clients and asks
// the window manager to move, resize, raise, focus, minimize and close them.
//
// - An application is the set of clients with one _NET_WM_PID; its name is the WM_CLASS
//   class, else the process name. It is regular when it has a normal window that does not
//   skip the taskbar. Only windows on the current desktop (or on all desktops) are listed.
// - An element is a client window; its identifier is the X window id.
// - A window's frame is its outer frame, the window manager's decoration included.
// - Window managers keep part of every window on screen when a client moves it, and ignore
//   moves of iconic windows. So a window sent beyond every screen edge (the engine's
//   parking spot) is iconified instead and answers the position it was sent to, as not
//   minimized, until it is moved back onto a screen, which de-iconifies it.
// - Every window hidden here (parked or minimized at the engine's request) carries a mark on
//   the server with the frame it had when last shown, until it is shown again: a run that
//   ends without showing it (killed, crashed) leaves the mark for the next run to find. The
//   mark is trusted over any reading of the window's state: an iconic window with the mark
//   is parked (ours to show), never minimized by the user, whichever window manager
//   iconified it; only a running window manager that shows it (normal state) after it was
//   seen iconic ends that (someone showed it, a taskbar).
//   The engine's memo of a managed window is a property of the window too; both outlive the
//   window manager (its replacement re-manages the same X windows) and this process.
// - A window asked to show keeps its mark until it reads shown (normal state, read after the
//   request): a window manager that has just taken over may not have taken it in yet, or
//   drops the request. Until then it reads minimized but carries the mark (still ours, see
//   hiddenMark), and it is asked again with a growing wait, activated as well. Only a window
//   seen shown since and minimized afterwards is one the user minimized.
// - Permission: X has none; the process is always trusted. There are no title-bar button
//   elements under another window manager's decoration, so hit testing answers none.

#include <chrono>
#include <map>
#include <set>

#include "platform/WindowService.hpp"
#include "platform/WorkspaceEvents.hpp"
#include "platform/x11/X11Desktop.hpp"

namespace mosaro::platform::x11 {

class X11WindowService final : public WindowService, public WorkspaceEvents {
public:
    explicit X11WindowService(X11Desktop& desktop);
    ~X11WindowService() override;

    // WindowService
    bool isProcessTrusted() override { return true; }
    pid_t ownProcessIdentifier() override;
    std::vector<RunningApplication> runningApplications() override;
    std::optional<RunningApplication> frontmostApplication() override;
    std::optional<RunningApplication> application(pid_t pid) override;
    bool activateApplication(pid_t pid) override;
    std::expected<std::vector<ElementRef>, WindowReadError> windows(pid_t pid) override;
    std::optional<ElementRef> focusedWindow(pid_t pid) override;
    WindowAttributes attributes(ElementRef element) override;
    std::vector<WindowAttributes> attributes(std::span<const ElementRef> elements) override;
    std::optional<Point> position(ElementRef element) override;
    std::optional<Size> size(ElementRef element) override;
    std::optional<bool> isMinimized(ElementRef element) override;
    std::optional<std::string> title(ElementRef element) override;
    bool isParked(ElementRef element) override;
    // WM_NORMAL_HINTS' minimum size of the client, with the frame's decoration around it.
    std::optional<Size> minimumSize(ElementRef element) override;
    std::optional<WindowMemo> memo(ElementRef element) override;
    std::optional<Rect> hiddenMark(ElementRef element) override;
    // The window manager's check window (absent while none runs).
    std::optional<std::uint64_t> windowManager() override;
    std::optional<std::string> windowManagerName() override;
    // Sends what is buffered, gives the window manager `limit` and reads what it did.
    void awaitWindowManager(Duration limit) override;
    // Asks the window manager for the frame extents of a window of ours that is never shown
    // (_NET_REQUEST_FRAME_EXTENTS) and waits for its answer: it handles requests in the order
    // they come, so once it answers it has handled every earlier one.
    void awaitWindowManagerCaughtUp(Duration limit) override;
    bool setMemo(ElementRef window, const std::optional<WindowMemo>& memo) override;
    // bringBackHiddenWindows, a wait (at most `showPatience`) until the windows asked to show
    // read shown, then every client's memo removed. While no window manager runs
    // (asked with the server grabbed, so that none starts halfway through), every top-level
    // window with the mark is shown as the next window manager will take it (see
    // showUnmanaged) and every memo is removed.
    std::size_t releaseWindows() override;
    std::optional<pid_t> processIdentifier(ElementRef element) override;
    std::optional<ElementRef> windowOf(ElementRef element) override;
    std::optional<Rect> frame(ElementRef element) override;
    bool setPosition(ElementRef window, Point origin) override;
    bool setSize(ElementRef window, Size size) override;
    // A window coming back from the parking spot: one request for position and size, and
    // shown right after it (in the same flush), with nothing read in between. Any other
    // window as by default.
    bool setFrame(ElementRef window, const Rect& frame) override;
    // Reads the socket once for the whole hold (see X11Connection).
    Subscription holdReads() override { return connection_.holdReads(); }
    bool setMinimized(ElementRef window, bool minimized) override;
    bool setMain(ElementRef window) override;
    bool raise(ElementRef window) override;
    bool pressCloseButton(ElementRef window) override;
    std::unique_ptr<FrameObserver> createFrameObserver(pid_t pid, std::function<void(ElementRef)> onChange) override;
    std::optional<ElementRef> elementAt(Point) override { return std::nullopt; }
    // Window buttons belong to the window manager's decorations, out of our reach.
    bool findsWindowButtons() const override { return false; }
    std::optional<std::string> role(ElementRef element) override;
    std::optional<std::string> subrole(ElementRef element) override;
    std::vector<OnScreenWindow> onScreenWindows() override { return {}; }
    // _NET_WM_DESKTOP, asked of the window manager; a window on every desktop stays there.
    bool moveToCurrentDesktop(ElementRef window) override;
    // The _NET_WM_ICON of the process's first client that has one.
    std::optional<Image> applicationIcon(pid_t pid, int side) override;

    // WorkspaceEvents: an activation is reported for every change of the active window
    // (also between two windows of one application), a termination when the last client of
    // a process has left the client list, a space change when the current desktop changes.
    Subscription onApplicationActivated(std::function<void(pid_t)> handler) override;
    Subscription onApplicationTerminated(std::function<void(pid_t)> handler) override;
    Subscription onActiveSpaceChanged(std::function<void()> handler) override;

    // The subrole of a client from its window type (and transient-for hint).
    std::string subroleOf(const ClientProperties& properties) const;
    // The outer frame in engine coordinates as the service reports it (parking included).
    std::optional<Rect> reportedFrame(xcb_window_t window);
    // Shows again every window that a run before this one hid and left hidden (it was killed
    // or crashed): each carries the mark of its last shown frame, where it is shown, brought
    // onto a screen at a size it can use (FrameFitting::shownAgain). Returns how many.
    std::size_t bringBackHiddenWindows();
    // Asks again, when their wait is over, for the windows whose show is still to be carried
    // out, at the latest when `timers` (the main loop's) next runs its tasks.
    void askAgainWith(Scheduler& timers) { timers_ = &timers; }
    // How long quitting waits at most for the windows it asked to show.
    static constexpr Duration showPatience{2.0};

private:
    class Observer;
    template <typename F>
    struct Handlers {
        std::map<std::uint64_t, F> items;
        std::uint64_t next = 1;
    };
    template <typename F>
    Subscription add(Handlers<F>& handlers, F f);

    std::optional<RunningApplication> describe(pid_t pid, const std::vector<xcb_window_t>& windows);
    bool isNormal(const ClientProperties& properties) const;
    void listen(const xcb_generic_event_t& event);
    std::set<pid_t> processes();
    WindowAttributes attributesOf(xcb_window_t window, const std::optional<Rect>& rootFrame);
    void moveResize(xcb_window_t window, std::uint32_t flags, double x, double y, double width, double height);
    // The client area as the server last reported it (outer frame without decoration).
    std::optional<Size> reportedClientSize(xcb_window_t window);
    // The client area the window will have once the window manager has handled what we asked:
    // the size last requested until the server reports a size other than the one it had then.
    std::optional<Size> intendedClientSize(xcb_window_t window);
    // `takenOver`: the window manager took the window in iconic (see ParkedWindow). The mark
    // stays until the window reads shown (see Showing).
    void deiconify(xcb_window_t window, bool takenOver = false);
    // A window asked to show whose normal state has not been read since.
    struct Showing {
        std::uint32_t requested = 0;  // the last request (sequence number)
        bool takenOver = false;
        int asked = 0;  // how often it was asked
        std::chrono::steady_clock::time_point askAgain;
    };
    std::map<xcb_window_t, Showing> showing_;
    Scheduler* timers_ = nullptr;
    Subscription nextLook_;
    std::chrono::steady_clock::time_point nextLookAt_;
    void lookAgainAt(std::chrono::steady_clock::time_point when);
    // Sends the requests that show the window and sets when to ask again.
    void askToShow(xcb_window_t window, Showing& showing);
    // Whether the window is being shown; ends that (its mark removed) once it reads shown.
    bool settleShowing(xcb_window_t window, const ClientProperties& properties);
    // Settles every window being shown, asks again those whose wait is over, and looks again
    // when the next one is due.
    void lookAtShowing();
    // Ends the window's parking (also one found by its mark) and answers it.
    std::optional<ParkedWindow> unpark(xcb_window_t window);
    // Without a window manager a window is shown by the client itself: mapped, in the ICCCM
    // normal state and without _NET_WM_STATE_HIDDEN, so that the next window manager shows it
    // (each honours an iconic state a window had when it started).
    void showUnmanaged(xcb_window_t window, const std::vector<xcb_atom_t>& states);
    // Top-level windows with the mark shown and every memo removed (no window manager runs).
    std::size_t releaseUnmanaged();
    // The frame to show a hidden window at again (root coordinates, decoration included),
    // from its mark: onto a monitor, at least the size a new window is taken in at and the
    // window's own minimum size.
    Rect shownAgain(const Rect& mark, const Rect& current, std::optional<Size> minimumSize, const FrameExtents& extents);
    bool noWindowManager() const { return windowManagerSeen_ && *windowManagerSeen_ == XCB_NONE; }
    xcb_window_t barrier_ = XCB_NONE;  // the window whose frame extents are asked for
    // Windows minimized at the engine's request, with the window manager (check window) that
    // was asked: they read minimized (the engine keeps count of them), and one shown under
    // another window manager was taken in iconic by it (see deiconify).
    std::map<xcb_window_t, xcb_window_t> minimizedOnRequest_;
    // Asks the window manager to take a maximized window out of its maximized state.
    void unmaximize(xcb_window_t window, const ClientProperties& properties);
    // Marks the window hidden with the frame it was last shown at (root coordinates) and asks
    // the window manager to iconify it.
    // Answers the request's sequence number.
    std::uint32_t iconify(xcb_window_t window, const Rect& shownFrame);
    bool isOffScreen(const Rect& engineFrame);
    // Where a parked window was sent; forgets the parking once someone else has brought the
    // window back from its iconic state. An iconic window that carries the mark is parked,
    // also one this run never parked (see the class comment).
    std::optional<Point> parkedAt(xcb_window_t window, const ClientProperties& properties);
    // Where the engine parks windows (engine coordinates): the spot of the screens now.
    Point parkingSpot();
    // Whether a running window manager says it shows the window (ICCCM normal state).
    bool isShownByWindowManager(const ClientProperties& properties);

    void observe(const xcb_generic_event_t& event);
    // The check window of the EWMH window manager that runs (it names itself); none when
    // none runs. Says so in the log when that changes: once at the start when none runs,
    // once when it goes away, once when one runs again or another takes over.
    xcb_window_t runningWindowManager();
    bool windowManagerRunning() { return runningWindowManager() != XCB_NONE; }
    void noteWindowManager();
    // Follows the check window the root names (see noteWindowManager).
    void watchCheckWindow();
    xcb_window_t checkWindow_ = XCB_NONE;

    X11Desktop& desktop_;
    X11Connection& connection_;
    Subscription observer_;
    Subscription listener_;
    // The window we last asked the window manager to activate, until the server reports an
    // active window chosen after it had our request: until then the active window it reports
    // is older news than our request.
    struct Activation {
        xcb_window_t window = XCB_NONE;
        std::uint32_t sequence = 0;
    };
    std::optional<Activation> pendingActivation_;
    std::optional<xcb_window_t> windowManagerSeen_;  // its check window (XCB_NONE: none)
    std::map<pid_t, xcb_window_t> lastFocused_;
    struct RequestedSize {
        Size requested;  // client area
        std::optional<Size> before;  // the client area the server reported when it was asked for
    };
    std::map<xcb_window_t, RequestedSize> requestedSizes_;
    // The process name and executable of each process with clients (read from /proc once).
    struct ProcessFacts {
        std::string name;
        std::string executable;
    };
    const ProcessFacts& factsOf(pid_t pid);
    std::map<pid_t, ProcessFacts> processFacts_;
    xcb_window_t lastActive_ = XCB_NONE;
    std::optional<std::set<pid_t>> knownProcesses_;
    std::optional<std::uint32_t> lastDesktop_;
    Handlers<std::function<void(pid_t)>> activated_;
    Handlers<std::function<void(pid_t)>> terminated_;
    Handlers<std::function<void()>> spaceChanged_;
    std::set<Observer*> observers_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace mosaro::platform::x11
