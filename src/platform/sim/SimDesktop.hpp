#pragma once
// An in-memory desktop that implements every platform service: applications with windows
// and every attribute the engine reads, screens, a keyboard, a pointer, captures and the
// smaller system services. Tests arrange it, drive it (keys, clicks, application events,
// screen changes) and read back what the engine did from its write log, in call order.
//
// Faults can be injected: an application whose window list cannot be read, a window that
// ignores writes, attributes that cannot be read, frame observers that are refused, a tap
// that cannot be created.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "platform/Platform.hpp"
#include "platform/sim/VirtualClock.hpp"

namespace mosaro::platform::sim {

struct SimWindowSpec {
    std::string title;
    Rect frame{100, 100, 800, 600};
    std::string role = roles::window;
    std::string subrole = roles::standardWindow;
    bool isModal = false;
    bool isFullscreen = false;
    bool isMinimized = false;
    bool isSizeSettable = true;
    bool isPositionSettable = true;
    bool hasCloseButton = true;
    std::optional<Size> minimumSize;  // writes below it are raised to it
    std::optional<Size> fixedSize;    // the application refuses every other size

    static SimWindowSpec at(Rect frame, std::string title = {}) {
        SimWindowSpec s;
        s.frame = frame;
        s.title = std::move(title);
        return s;
    }
};

// One write the engine made, in call order.
struct SimWrite {
    enum class Kind { position, size, minimized, main, raise, close, activate, desktop };
    Kind kind = Kind::position;
    ElementRef element;  // none for `activate`
    pid_t pid = 0;       // for `activate`
    Point point;         // position
    Size size;           // size
    bool flag = false;   // minimized
    bool operator==(const SimWrite&) const = default;

    static SimWrite of(Kind kind, ElementRef element) {
        SimWrite w;
        w.kind = kind;
        w.element = element;
        return w;
    }
};

std::string toString(SimWrite::Kind kind);

class SimDesktop;

// A panel of the in-memory desktop: it records what the engine asked of it and lets a test
// click and hover it as the user would.
class SimPanel final : public Panel {
public:
    SimPanel(SimDesktop& desktop, PanelKind kind);
    ~SimPanel() override;

    PanelKind kind() const override { return kind_; }
    void setFrame(const Rect& frame) override { frame_ = frame; }
    Rect frame() const override { return frame_; }
    void setContent(const PanelContent& content) override { content_ = content; }
    void setIgnoresMouse(bool ignores) override { ignoresMouse_ = ignores; }
    void setEvents(PanelEvents events) override { events_ = std::move(events); }
    void show() override;
    void hide() override { visible_ = false; }
    bool isVisible() const override { return visible_; }
    std::optional<std::string> screenName() const override;
    double alpha() const override { return 1; }

    const PanelStyle& style() const { return style_; }
    const PanelContent& content() const { return content_; }
    bool ignoresMouse() const { return ignoresMouse_; }
    int timesShown() const { return timesShown_; }
    // The user's mouse: reaches the owner only while the panel is visible and takes the mouse
    // (a click-through panel lets the click fall to the window below).
    bool click(MouseButton button, KeyModifiers modifiers = KeyModifiers::none);
    bool hover(bool inside);
    // A click on a menu row (its index in the menu content).
    bool chooseRow(std::size_t row);
    void detach() { desktop_ = nullptr; }

private:
    SimDesktop* desktop_;
    PanelKind kind_;
    PanelStyle style_;
    Rect frame_;
    PanelContent content_;
    bool ignoresMouse_;
    bool visible_ = false;
    int timesShown_ = 0;
    PanelEvents events_;
};

class SimDesktop final : public WindowService,
                         public DisplayService,
                         public WorkspaceEvents,
                         public KeyboardService,
                         public PointerService,
                         public CaptureService,
                         public Opener,
                         public ProcessService,
                         public LoginItemService,
                         public SoundService,
                         public ApplicationService,
                         public PanelService {
public:
    explicit SimDesktop(VirtualClock& clock);
    ~SimDesktop() override;

    Platform platform();
    VirtualClock& clock() { return clock_; }

    // ---------------------------------------------------------------- arranging
    static constexpr pid_t ownPid = 1;
    pid_t addApplication(std::string name, ActivationPolicy policy = ActivationPolicy::regular);
    pid_t addNamelessApplication();
    // Adds a window to an application (at the end of its list); returns its element.
    ElementRef addWindow(pid_t pid, SimWindowSpec spec = {});
    void closeWindow(ElementRef window);         // the window disappears
    void terminateApplication(pid_t pid);        // the application and its windows go; observers told
    void setTrusted(bool trusted) { trusted_ = trusted; }
    void setFindsWindowButtons(bool finds) { findsWindowButtons_ = finds; }
    void setFrontmost(pid_t pid, std::optional<ElementRef> focused = std::nullopt);
    void activate(pid_t pid);                    // front + activation observers told
    void changeSpace();

    // User actions on a window (not recorded as engine writes).
    void userMove(ElementRef window, Rect frame);
    void userMinimize(ElementRef window, bool minimized);
    void setTitle(ElementRef window, std::string title);

    // Screens: replaces the list; observers are told when `notify` is true.
    void setScreens(std::vector<Screen> screens, bool notify = true);
    static Screen screen(Rect frame, std::string name, std::uint32_t serial = 0, double menuBar = 0);

    // Faults.
    void setWindowListReadable(pid_t pid, bool readable);
    // A slow client: every read of the application's window list and of its windows'
    // attributes moves the clock on by `delay` before it answers.
    void setResponseDelay(pid_t pid, Duration delay);
    // This application's own entry in the application list ("Mosaro", accessory by default).
    void setOwnActivationPolicy(ActivationPolicy policy) { ownPolicy_ = policy; }
    void setIgnoresWrites(ElementRef window, bool ignores);
    void setAttributesReadable(ElementRef window, bool readable);
    void setObserverRefused(pid_t pid, bool refused);
    void setTapCreationFails(bool fails) { tapFails_ = fails; }
    // Another program (the window manager) holds this chord: a tap that wants it has it
    // refused, and a press of it reaches no tap unless an overlay holds the whole keyboard.
    void holdChordElsewhere(KeyModifiers modifiers, std::uint16_t keyCode);
    void releaseChordElsewhere(KeyModifiers modifiers, std::uint16_t keyCode);
    // A window manager in the manner of X11's, which keeps every window on screen: a window
    // sent beyond every screen edge is hidden instead (minimized in truth), answers the
    // position it was sent to as not minimized and counts as parked; a move back onto a
    // screen shows it again.
    void setHidesParkedWindows(bool hides) { hidesParkedWindows_ = hides; }
    // A window manager that acts late: every hide and show (minimizing, parking, showing
    // again) takes effect `delay` after the request, in the order requested.
    void setWindowManagerDelay(Duration delay) { windowManagerDelay_ = delay; }
    // A window manager that moves and resizes late: a written position or size takes effect
    // `delay` after the write (until then the window answers its old frame).
    void setMoveDelay(Duration delay) { moveDelay_ = delay; }
    // A window manager that loses what a hidden window is asked (busy animating it): a
    // position written while the window is minimized is not applied, and a parked window
    // moved back onto a screen is shown where it was hidden from.
    void setLosesMovesOfMinimizedWindows(bool loses) { losesMinimizedMoves_ = loses; }
    // Whether the window is parked by the desktop itself (see setHidesParkedWindows).
    bool parkedOf(ElementRef window) const;
    // The window manager: which one runs (absent: none), and whether the applications'
    // window lists hold the windows (by default while one runs; a window manager that has
    // just taken over lists them a moment later). The windows themselves live on with their
    // memos and marks.
    void setWindowManager(std::optional<std::uint64_t> id) { setWindowManager(id, id.has_value()); }
    void setWindowManager(std::optional<std::uint64_t> id, bool listsWindows) {
        windowManager_ = id;
        listsWindows_ = listsWindows;
    }
    // The name the running window manager gives itself (absent: none).
    void setWindowManagerName(std::optional<std::string> name) { windowManagerName_ = std::move(name); }
    // The memo and the hidden mark a window carries (what outlives the engine). The mark goes
    // when the window is shown again as the window manager carries that out (see
    // setWindowManagerDelay and setMoveDelay), not when the engine asks for it.
    std::optional<WindowMemo> memoOf(ElementRef window) const;
    // How many times memos were written or removed, all windows together.
    std::size_t memoWrites() const { return memoWrites_; }
    std::optional<Rect> hiddenMarkOf(ElementRef window) const;
    void setHiddenMark(ElementRef window, std::optional<Rect> shownFrame);
    int releaseCalls() const { return releaseCalls_; }

    // A title-bar button of a window (for hit testing), with its frame.
    ElementRef addButton(ElementRef window, std::string subrole, Rect frame);
    void addOnScreenWindow(OnScreenWindow window) { extraOnScreen_.push_back(std::move(window)); }
    // The icon an application shows (one size; answered for every requested side).
    void setApplicationIcon(pid_t pid, Image icon) { icons_[pid] = std::move(icon); }

    // Panels: every live panel in creation order (optionally of one kind).
    std::vector<SimPanel*> panels() const { return panels_; }
    std::vector<SimPanel*> panels(PanelKind kind) const;
    void setSystemColour(SystemColour which, Colour colour) { systemColours_[which] = colour; }
    // Badge texts measure this many points per user-perceived character.
    static constexpr double textWidthPerCharacter = 7;

    // ---------------------------------------------------------------- driving
    // Offers a key-down to the tap; true when it was swallowed (no tap: false).
    bool pressKey(std::uint16_t keyCode, std::uint64_t flags);
    // The keyboard holds `flags` from now on, and the tap is told.
    void changeFlags(std::uint64_t flags, std::uint16_t keyCode = 0);
    // The keyboard holds `flags` from now on, but the tap never hears of it (a release sent
    // by a tool that the tap missed).
    void setHeldFlagsUnseen(std::uint64_t flags) { heldFlags_ = flags; }
    void disableTap(bool byTimeout);
    void movePointer(Point p) { pointer_ = p; }
    void click(Point p, MouseButton button = MouseButton::left);

    // ---------------------------------------------------------------- reading back
    const std::vector<SimWrite>& writes() const { return writes_; }
    std::vector<SimWrite> writes(ElementRef window) const;
    // "position,size,position" for the window's writes (or all when none given).
    std::string writeKinds(ElementRef window) const;
    void clearWrites() { writes_.clear(); }
    Rect frameOf(ElementRef window) const;
    bool minimizedOf(ElementRef window) const;
    bool exists(ElementRef window) const;
    const std::vector<std::string>& openedURLs() const { return openedURLs_; }
    const std::vector<std::string>& openedPaths() const { return openedPaths_; }
    const std::vector<std::string>& revealedPaths() const { return revealedPaths_; }
    const std::vector<std::string>& soundsPlayed() const { return sounds_; }
    const std::vector<ChildSpec>& childrenRun() const { return children_; }
    const std::vector<std::pair<std::uint16_t, KeyModifiers>>& postedKeys() const { return postedKeys_; }
    int terminationRequests() const { return terminationRequests_; }
    bool hasTap() const { return tap_ != nullptr; }
    bool tapEnabled() const;
    KeyInterest keyInterest() const;
    std::size_t observerCount() const;
    std::size_t mouseMonitorCount() const { return mouseMonitors_.items.size(); }
    // Completes the next pending child (in start order) with this result.
    void finishChild(ChildResult result);
    std::size_t pendingChildren() const { return pendingChildren_.size(); }
    int stopWatchingCalls() const { return stopWatchingCalls_; }
    void setChildResult(std::optional<ChildResult> immediate) { immediateChildResult_ = immediate; }
    void setCapturePermission(bool granted) { capturePermission_ = granted; }
    // Captures that, like X11's without a compositing manager, show only the visible parts.
    void setCapturesOnlyVisibleParts(bool only) { capturesOnlyVisibleParts_ = only; }
    void setLoginItemStatus(LoginItemStatus s) { loginStatus_ = s; }
    // Where the program itself runs from (ApplicationService::executablePath).
    void setExecutablePath(std::string path) { executablePath_ = std::move(path); }
    void setEnvironment(const std::string& name, std::optional<std::string> value);
    void setExecutable(const std::string& path, bool executable);

    // ---------------------------------------------------------------- services
    // WindowService
    bool isProcessTrusted() override { return trusted_; }
    pid_t ownProcessIdentifier() override { return ownPid; }
    std::vector<RunningApplication> runningApplications() override;
    std::optional<RunningApplication> frontmostApplication() override;
    std::optional<RunningApplication> application(pid_t pid) override;
    bool activateApplication(pid_t pid) override;
    std::expected<std::vector<ElementRef>, WindowReadError> windows(pid_t pid) override;
    std::optional<ElementRef> focusedWindow(pid_t pid) override;
    WindowAttributes attributes(ElementRef element) override;
    // The hot reads of every layout pass and tick answer without building all attributes.
    std::optional<Point> position(ElementRef element) override;
    std::optional<Size> size(ElementRef element) override;
    std::optional<bool> isMinimized(ElementRef element) override;
    bool isParked(ElementRef element) override { return parkedOf(element); }
    std::optional<Size> minimumSize(ElementRef element) override;
    std::optional<WindowMemo> memo(ElementRef element) override;
    std::optional<Rect> hiddenMark(ElementRef element) override { return hiddenMarkOf(element); }
    std::optional<std::uint64_t> windowManager() override { return windowManager_; }
    std::optional<std::string> windowManagerName() override {
        return windowManager_ ? windowManagerName_ : std::nullopt;
    }
    // Lets the window manager's late changes (setWindowManagerDelay) happen, within `limit`.
    void awaitWindowManager(Duration limit) override;
    // Lets the window manager's late changes happen until the last one asked for, within
    // `limit`.
    void awaitWindowManagerCaughtUp(Duration limit) override;
    bool setMemo(ElementRef window, const std::optional<WindowMemo>& memo) override;
    std::size_t releaseWindows() override;
    std::optional<pid_t> processIdentifier(ElementRef element) override;
    std::optional<ElementRef> windowOf(ElementRef element) override;
    std::optional<Rect> frame(ElementRef element) override;
    bool setPosition(ElementRef window, Point origin) override;
    bool setSize(ElementRef window, Size size) override;
    bool setMinimized(ElementRef window, bool minimized) override;
    bool setMain(ElementRef window) override;
    bool raise(ElementRef window) override;
    bool pressCloseButton(ElementRef window) override;
    std::unique_ptr<FrameObserver> createFrameObserver(pid_t pid, std::function<void(ElementRef)> onChange) override;
    std::optional<ElementRef> elementAt(Point point) override;
    bool findsWindowButtons() const override { return findsWindowButtons_; }
    std::vector<OnScreenWindow> onScreenWindows() override;
    // Records a `desktop` write for any window (the application's own windows are no
    // windows of the in-memory applications).
    bool moveToCurrentDesktop(ElementRef window) override;
    std::optional<Image> applicationIcon(pid_t pid, int side) override;
    // DisplayService
    std::vector<Screen> screens() override { return screens_; }
    std::optional<std::size_t> mainScreenIndex() override { return screens_.empty() ? std::nullopt : std::optional<std::size_t>(0); }
    Subscription observeScreenChanges(std::function<void()> onChange) override;
    // WorkspaceEvents
    Subscription onApplicationActivated(std::function<void(pid_t)> handler) override;
    Subscription onApplicationTerminated(std::function<void(pid_t)> handler) override;
    Subscription onActiveSpaceChanged(std::function<void()> handler) override;
    // KeyboardService
    std::expected<std::unique_ptr<KeyboardTap>, TapError> createTap(std::function<bool(const KeyEvent&)> handler) override;
    bool postKeyPress(std::uint16_t keyCode, KeyModifiers modifiers) override;
    std::optional<std::uint64_t> heldModifierFlags() override { return heldFlags_; }
    // PointerService
    Point location() override { return pointer_; }
    Subscription monitorMouseDown(std::function<void(Point, MouseButton)> handler) override;
    // CaptureService
    bool hasPermission() override { return capturePermission_; }
    bool requestPermission() override { return capturePermission_; }
    std::vector<ShareableWindow> shareableWindows() override;
    void capture(std::uint64_t windowNumber, Size maxSize, std::function<void(std::optional<Image>)> done) override;
    bool capturesOnlyVisibleParts() override { return capturesOnlyVisibleParts_; }
    // Opener
    bool openURL(const std::string& url) override;
    bool openPath(const std::string& path) override;
    bool revealPath(const std::string& path) override;
    // ProcessService
    void run(const ChildSpec& spec, std::function<void(ChildResult)> done) override;
    // Drops the pending children's callbacks (they never finish).
    void stopWatching() override;
    bool isExecutable(const std::string& path) override;
    std::optional<std::string> environment(const std::string& name) override;
    // LoginItemService
    LoginItemStatus status() override { return loginStatus_; }
    std::expected<void, std::string> setEnabled(bool enabled) override;
    // SoundService
    void play(const std::string& name) override { sounds_.push_back(name); }
    // ApplicationService
    void requestTermination() override { ++terminationRequests_; }
    pid_t processIdentifier() override { return ownPid; }
    std::string executablePath() override { return executablePath_; }
    // PanelService
    std::unique_ptr<Panel> createPanel(PanelKind kind) override;
    Colour systemColour(SystemColour which) override;
    double badgeTextWidth(const std::string& text) override;

private:
    friend class SimPanel;
    struct App {
        RunningApplication info;
        std::vector<ElementRef> windows;
        bool listReadable = true;
        Duration responseDelay{0};
        bool observerRefused = false;
        std::optional<ElementRef> focused;
    };
    struct Window {
        pid_t pid = 0;
        SimWindowSpec spec;
        bool ignoresWrites = false;
        bool readable = true;
        std::optional<Point> parkedAt;  // hidden by the desktop as sent off screen
        std::optional<WindowMemo> memo;
        std::optional<Rect> hiddenMark;  // the frame it was shown at before the engine hid it
    };
    struct Button {
        ElementRef window;
        std::string subrole;
        Rect frame;
    };
    class Tap;
    class Observer;
    template <typename F>
    struct Handlers {
        std::map<std::uint64_t, F> items;
        std::uint64_t next = 1;
    };
    template <typename F>
    Subscription add(Handlers<F>& handlers, F f);

    App* findApp(pid_t pid);
    Window* findWindow(ElementRef e);
    const Window* findWindow(ElementRef e) const;
    void notifyFrame(ElementRef window);
    // Minimizes or shows the window now, or after the window manager's delay.
    void changeMinimized(ElementRef window, bool minimized);
    bool isOffScreen(const Rect& frame) const;
    std::uint64_t newElement() { return nextElement_++; }

    VirtualClock& clock_;
    ActivationPolicy ownPolicy_ = ActivationPolicy::accessory;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool trusted_ = true;
    bool findsWindowButtons_ = true;
    pid_t nextPid_ = 100;
    std::uint64_t nextElement_ = 1000;
    std::vector<App> apps_;
    std::map<std::uint64_t, Window> windows_;
    std::map<std::uint64_t, Button> buttons_;
    std::optional<pid_t> frontmost_;
    std::vector<Screen> screens_;
    std::vector<SimWrite> writes_;
    bool hidesParkedWindows_ = false;
    std::optional<std::uint64_t> windowManager_ = 0;
    std::optional<std::string> windowManagerName_;
    bool listsWindows_ = true;
    int releaseCalls_ = 0;
    Duration windowManagerDelay_{0};
    Duration moveDelay_{0};
    bool losesMinimizedMoves_ = false;
    std::size_t memoWrites_ = 0;
    void applyFrameChange(ElementRef window, std::function<void(Rect&)> change);
    std::vector<Subscription> windowManagerTasks_;
    MonotonicTime windowManagerDone_{};  // when the last of them is carried out
    std::vector<OnScreenWindow> extraOnScreen_;
    std::map<pid_t, Image> icons_;

    Handlers<std::function<void()>> screenHandlers_;
    Handlers<std::function<void(pid_t)>> activatedHandlers_;
    Handlers<std::function<void(pid_t)>> terminatedHandlers_;
    Handlers<std::function<void()>> spaceHandlers_;
    Handlers<std::function<void(Point, MouseButton)>> mouseMonitors_;
    std::set<Observer*> observers_;

    Tap* tap_ = nullptr;
    bool tapFails_ = false;
    std::vector<KeyInterest::Chord> heldElsewhere_;
    Point pointer_{0, 0};

    bool capturePermission_ = true;
    bool capturesOnlyVisibleParts_ = false;
    std::vector<std::string> openedURLs_, openedPaths_, revealedPaths_, sounds_;
    std::vector<ChildSpec> children_;
    std::vector<std::function<void(ChildResult)>> pendingChildren_;
    std::optional<ChildResult> immediateChildResult_;
    std::vector<std::pair<std::uint16_t, KeyModifiers>> postedKeys_;
    std::uint64_t heldFlags_ = 0;
    std::map<std::string, std::optional<std::string>> environment_;
    std::map<std::string, bool> executables_;
    LoginItemStatus loginStatus_ = LoginItemStatus::notRegistered;
    std::string executablePath_ = "/usr/bin/mosaro";
    int terminationRequests_ = 0;
    int stopWatchingCalls_ = 0;
    std::vector<SimPanel*> panels_;
    std::map<SystemColour, Colour> systemColours_;
};

}  // namespace mosaro::platform::sim
