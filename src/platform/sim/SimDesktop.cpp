/*
 * Simulates a whole desktop in memory, so the engine can run against applications, windows,
 * buttons, screens, a keyboard tap, child processes and panels with no real window system. Every
 * write the engine attempts is recorded in `writes_` before it is checked, so tests can inspect
 * even refused writes. Window state follows rules of its own: a hidden mark keeps the frame a
 * window was last shown at, `parkedAt` stands for a window the desktop hides when it is moved
 * off-screen, and optional window-manager and move delays apply changes later through the
 * `VirtualClock`. Notification handlers live in `Handlers` maps. `Tap`, `Observer` and `SimPanel`
 * hold raw pointers back to the desktop, which its destructor detaches, and the shared `alive_`
 * flag turns subscriptions and posted callbacks into no-ops once the desktop is gone.
 */
#include "platform/sim/SimDesktop.hpp"

#include <algorithm>
#include <cmath>

#include "core/support/Text.hpp"

namespace mosaro::platform::sim {

// Used by `writeKinds` to build lists such as "position,size"; "?" covers a value outside the
// listed enumerators.
std::string toString(SimWrite::Kind kind) {
    switch (kind) {
    case SimWrite::Kind::position: return "position";
    case SimWrite::Kind::size: return "size";
    case SimWrite::Kind::minimized: return "minimized";
    case SimWrite::Kind::main: return "main";
    case SimWrite::Kind::raise: return "raise";
    case SimWrite::Kind::close: return "close";
    case SimWrite::Kind::activate: return "activate";
    case SimWrite::Kind::desktop: return "desktop";
    }
    return "?";
}

// ------------------------------------------------------------------------------------------
class SimDesktop::Tap final : public KeyboardTap {
public:
    // The desktop holds a single tap: a newer Tap takes over `tap_`, and the destructor clears the
    // pointer only when it still points at this Tap.
    Tap(SimDesktop& desktop, std::function<bool(const KeyEvent&)> handler) : desktop_(&desktop), handler_(std::move(handler)) {
        desktop_->tap_ = this;
    }
    ~Tap() override {
        if (desktop_ && desktop_->tap_ == this) desktop_->tap_ = nullptr;
    }
    bool isEnabled() const override { return enabled_; }
    void setEnabled(bool enabled) override { enabled_ = enabled; }
    // Refusals are recomputed as soon as the interest is stored, so the handler hears at once
    // about chords that are already held elsewhere.
    void setInterest(const KeyInterest& interest) override {
        interest_ = interest;
        updateRefusals();
    }
    std::vector<UnavailableChord> refusedChords() const override { return refused_; }
    // The wanted chords another program holds; a change is told like the X server's
    // refusal is: after the interest is taken in, and not while recording a shortcut.
    void updateRefusals() {
        // While a shortcut is being recorded, the refused list stays frozen; it is brought up to
        // date on the next call after capturing has ended.
        if (!desktop_ || interest_.capturing) return;
        std::vector<UnavailableChord> refused;
        // For example, with interest chords {A, B} and B held elsewhere, the refused list becomes
        // [B], with the reason heldByAnotherProgram.
        for (const auto& chord : interest_.chords)
            if (std::ranges::find(desktop_->heldElsewhere_, chord) != desktop_->heldElsewhere_.end())
                refused.push_back({chord.modifiers, chord.keyCode, UnavailableChord::Reason::heldByAnotherProgram});
        // Only a real change is told: an unchanged list delivers no refusalsChanged event.
        if (refused == refused_) return;
        refused_ = std::move(refused);
        deliver(KeyEvent{KeyEventType::refusalsChanged, 0, 0});
    }

    // This does not check `enabled_`, so `disableTap` can still report the disabling; with no
    // handler, every event counts as unhandled.
    bool deliver(const KeyEvent& event) { return handler_ ? handler_(event) : false; }
    const KeyInterest& interest() const { return interest_; }
    // Called from the desktop's destructor, so that the destructor of this Tap leaves the freed
    // desktop alone.
    void detach() { desktop_ = nullptr; }

private:
    SimDesktop* desktop_;
    std::function<bool(const KeyEvent&)> handler_;
    bool enabled_ = true;
    KeyInterest interest_;
    std::vector<UnavailableChord> refused_;
};

class SimDesktop::Observer final : public FrameObserver {
public:
    Observer(SimDesktop& desktop, pid_t pid, std::function<void(ElementRef)> onChange)
        : desktop_(&desktop), pid_(pid), onChange_(std::move(onChange)) {
        // `notifyFrame` walks this set, and it also checks the set again when a delayed notice
        // runs, to tell whether this observer still exists.
        desktop_->observers_.insert(this);
    }
    ~Observer() override {
        if (desktop_) desktop_->observers_.erase(this);
    }
    // Only an existing window of the observer's own process can be watched; once the observer is
    // detached, every add fails.
    bool add(ElementRef window) override {
        if (!desktop_) return false;
        auto* w = desktop_->findWindow(window);
        if (!w || w->pid != pid_) return false;
        watched_.insert(window.value);
        return true;
    }
    void remove(ElementRef window) override { watched_.erase(window.value); }
    bool watches(ElementRef window) const { return watched_.contains(window.value); }
    const std::function<void(ElementRef)>& callback() const { return onChange_; }
    void detach() { desktop_ = nullptr; }
    // This is the number of windows being watched, which `observerCount` sums over all observers.
    std::size_t count() const { return watched_.size(); }

private:
    SimDesktop* desktop_;
    pid_t pid_;
    std::function<void(ElementRef)> onChange_;
    std::set<std::uint64_t> watched_;
};

template <typename F>
Subscription SimDesktop::add(Handlers<F>& handlers, F f) {
    // Ids only grow, so a cancelled id is never handed out again and a late cancel cannot remove a
    // newer handler.
    auto id = handlers.next++;
    handlers.items.emplace(id, std::move(f));
    std::weak_ptr<bool> alive = alive_;
    return Subscription([&handlers, id, alive] {
        // `handlers` refers into the desktop, so it is touched only while `alive_` still reads
        // true; after the destructor has run, cancelling does nothing.
        if (auto a = alive.lock(); a && *a) handlers.items.erase(id);
    });
}

// ------------------------------------------------------------------------------------------
SimDesktop::SimDesktop(VirtualClock& clock) : clock_(clock) {
    // Through `screen`, the 25-point menu bar gives a visible frame of {0, 25, 1440, 875}.
    screens_ = {screen({0, 0, 1440, 900}, "Built-in Display", 0, 25)};
}

SimDesktop::~SimDesktop() {
    *alive_ = false;
    if (tap_) tap_->detach();
    for (auto* o : observers_) o->detach();
    for (auto* p : panels_) p->detach();
}

Platform SimDesktop::platform() {
    // Every service slot is this desktop except two, which take the virtual clock.
    return Platform{*this, *this, *this, *this, *this, *this, *this, *this, *this, *this, *this, clock_, clock_, *this};
}

Screen SimDesktop::screen(Rect frame, std::string name, std::uint32_t serial, double menuBar) {
    Screen s;
    s.frame = frame;
    // The top `menuBar` points are taken off: frame {0, 0, 1440, 900} with menuBar 25 gives {0,
    // 25, 1440, 875}.
    s.visibleFrame = {frame.x, frame.y + menuBar, frame.width, frame.height - menuBar};
    s.name = std::move(name);
    s.serialNumber = serial;
    return s;
}

pid_t SimDesktop::addApplication(std::string name, ActivationPolicy policy) {
    App app;
    app.info.processIdentifier = nextPid_++;
    app.info.name = std::move(name);
    app.info.activationPolicy = policy;
    // The path is derived from the name, so "Notes" gets "/usr/bin/Notes".
    app.info.executablePath = "/usr/bin/" + *app.info.name;
    apps_.push_back(std::move(app));
    return apps_.back().info.processIdentifier;
}

// `info.name` stays empty here, so `onScreenWindows` and `shareableWindows` report "" as the
// owner's name.
pid_t SimDesktop::addNamelessApplication() {
    App app;
    app.info.processIdentifier = nextPid_++;
    apps_.push_back(std::move(app));
    return apps_.back().info.processIdentifier;
}

ElementRef SimDesktop::addWindow(pid_t pid, SimWindowSpec spec) {
    auto* app = findApp(pid);
    // An unknown pid gets an empty ElementRef and no window. Windows are appended, so the first
    // one added is the `front()` that `setFrontmost` falls back to.
    if (!app) return {};
    ElementRef e{newElement()};
    windows_[e.value] = Window{pid, std::move(spec), false, true, std::nullopt, std::nullopt, std::nullopt};
    app->windows.push_back(e);
    return e;
}

// Closing removes the window's buttons and clears the app's focus when it pointed at this window;
// an unknown window is ignored.
void SimDesktop::closeWindow(ElementRef window) {
    auto it = windows_.find(window.value);
    if (it == windows_.end()) return;
    if (auto* app = findApp(it->second.pid)) {
        std::erase(app->windows, window);
        if (app->focused == window) app->focused.reset();
    }
    std::erase_if(buttons_, [&](const auto& b) { return b.second.window == window; });
    windows_.erase(it);
}

void SimDesktop::terminateApplication(pid_t pid) {
    auto it = std::find_if(apps_.begin(), apps_.end(), [&](const App& a) { return a.info.processIdentifier == pid; });
    if (it == apps_.end()) return;
    // The list is copied because `closeWindow` erases from `it->windows` while this loop runs.
    auto windows = it->windows;
    for (auto w : windows) closeWindow(w);
    apps_.erase(std::find_if(apps_.begin(), apps_.end(), [&](const App& a) { return a.info.processIdentifier == pid; }));
    if (frontmost_ == pid) frontmost_.reset();
    // Handlers are copied before they are called, so a handler may subscribe or cancel without
    // disturbing the loop; a handler cancelled during the loop still runs this time. The same
    // holds for every notification loop below.
    auto handlers = terminatedHandlers_.items;
    for (auto& [id, h] : handlers) h(pid);
}

// An unknown pid still becomes frontmost. A given focus wins; otherwise an existing focus is kept,
// or the first window takes it.
void SimDesktop::setFrontmost(pid_t pid, std::optional<ElementRef> focused) {
    frontmost_ = pid;
    if (auto* app = findApp(pid)) {
        if (focused) app->focused = focused;
        else if (!app->focused && !app->windows.empty()) app->focused = app->windows.front();
    }
}

// Unlike `activateApplication`, this tells the activation handlers and records no write.
void SimDesktop::activate(pid_t pid) {
    setFrontmost(pid);
    auto handlers = activatedHandlers_.items;
    for (auto& [id, h] : handlers) h(pid);
}

void SimDesktop::changeSpace() {
    auto handlers = spaceHandlers_.items;
    for (auto& [id, h] : handlers) h();
}

// The move applies at once, ignoring `moveDelay_` and settability, and it tells the observers.
void SimDesktop::userMove(ElementRef window, Rect frame) {
    if (auto* w = findWindow(window)) {
        w->spec.frame = frame;
        w->hiddenMark.reset();  // the user's place now, not the engine's to restore
        notifyFrame(window);
    }
}

// This applies at once and tells no observer, unlike `changeMinimized`, which honours the
// window-manager delay.
void SimDesktop::userMinimize(ElementRef window, bool minimized) {
    if (auto* w = findWindow(window)) {
        w->spec.isMinimized = minimized;
        // Minimized or shown by the user: no longer the engine's to show again.
        w->hiddenMark.reset();
        // Brought back from the taskbar: no longer hidden by the desktop either.
        if (!minimized) w->parkedAt.reset();
    }
}

void SimDesktop::setTitle(ElementRef window, std::string title) {
    if (auto* w = findWindow(window)) w->spec.title = std::move(title);
}

// With `notify` false, a test can replace the screens without any screen-change handler running.
void SimDesktop::setScreens(std::vector<Screen> screens, bool notify) {
    screens_ = std::move(screens);
    if (!notify) return;
    auto handlers = screenHandlers_.items;
    for (auto& [id, h] : handlers) h();
}

// The delay is added to the clock on every `windows` and `attributes` read of this app.
void SimDesktop::setResponseDelay(pid_t pid, Duration delay) {
    if (auto* app = findApp(pid)) app->responseDelay = delay;
}

void SimDesktop::setWindowListReadable(pid_t pid, bool readable) {
    if (auto* app = findApp(pid)) app->listReadable = readable;
}
void SimDesktop::setIgnoresWrites(ElementRef window, bool ignores) {
    if (auto* w = findWindow(window)) w->ignoresWrites = ignores;
}
void SimDesktop::setAttributesReadable(ElementRef window, bool readable) {
    if (auto* w = findWindow(window)) w->readable = readable;
}
void SimDesktop::setObserverRefused(pid_t pid, bool refused) {
    if (auto* app = findApp(pid)) app->observerRefused = refused;
}

// Buttons take ids from the same counter as windows, so one ElementRef value never names both. The
// window is not checked.
ElementRef SimDesktop::addButton(ElementRef window, std::string subrole, Rect frame) {
    ElementRef e{newElement()};
    buttons_[e.value] = Button{window, std::move(subrole), frame};
    return e;
}

// ------------------------------------------------------------------------------------------
bool SimDesktop::pressKey(std::uint16_t keyCode, std::uint64_t flags) {
    // This returns the handler's verdict, and false when there is no tap or it is disabled.
    if (!tap_ || !tap_->isEnabled()) return false;
    KeyModifiers modifiers;
    if (flags & eventflags::shift) modifiers |= KeyModifiers::shift;
    if (flags & eventflags::control) modifiers |= KeyModifiers::control;
    if (flags & eventflags::option) modifiers |= KeyModifiers::option;
    if (flags & eventflags::command) modifiers |= KeyModifiers::command;
    const KeyInterest::Chord chord{modifiers, keyCode};
    // A chord held by another program reaches the tap only when the interest asks for overlay
    // keys.
    if (!tap_->interest().overlayKeys && std::ranges::find(heldElsewhere_, chord) != heldElsewhere_.end()) return false;
    return tap_->deliver(KeyEvent{KeyEventType::keyDown, keyCode, flags});
}

void SimDesktop::holdChordElsewhere(KeyModifiers modifiers, std::uint16_t keyCode) {
    const KeyInterest::Chord chord{modifiers, keyCode};
    // A chord is listed once, whatever the number of holds; a single release removes it.
    if (std::ranges::find(heldElsewhere_, chord) == heldElsewhere_.end()) heldElsewhere_.push_back(chord);
    if (tap_) tap_->updateRefusals();
}

void SimDesktop::releaseChordElsewhere(KeyModifiers modifiers, std::uint16_t keyCode) {
    std::erase(heldElsewhere_, KeyInterest::Chord{modifiers, keyCode});
    if (tap_) tap_->updateRefusals();
}

void SimDesktop::changeFlags(std::uint64_t flags, std::uint16_t keyCode) {
    // The flags are recorded even with no tap or a disabled one.
    heldFlags_ = flags;
    if (!tap_ || !tap_->isEnabled()) return;
    tap_->deliver(KeyEvent{KeyEventType::flagsChanged, keyCode, flags});
}

void SimDesktop::disableTap(bool byTimeout) {
    if (!tap_) return;
    tap_->setEnabled(false);
    // The tap is disabled before the event is delivered, so the handler already sees `isEnabled()`
    // as false.
    tap_->deliver(KeyEvent{byTimeout ? KeyEventType::tapDisabledByTimeout : KeyEventType::tapDisabledByUserInput, 0, 0});
}

void SimDesktop::click(Point p, MouseButton button) {
    pointer_ = p;
    auto handlers = mouseMonitors_.items;
    for (auto& [id, h] : handlers) h(p, button);
}

std::vector<SimWrite> SimDesktop::writes(ElementRef window) const {
    std::vector<SimWrite> result;
    // Refused writes are included, because each write method records its call before checking
    // anything.
    for (const auto& w : writes_)
        if (w.element == window) result.push_back(w);
    return result;
}

std::string SimDesktop::writeKinds(ElementRef window) const {
    std::string text;
    for (const auto& w : writes_) {
        // A null `window` lists every write, including activate writes, which carry no element;
        // e.g. "position,size,activate".
        if (window && w.element != window) continue;
        if (!text.empty()) text += ",";
        text += toString(w.kind);
    }
    return text;
}

// This reads raw state: it ignores `readable` and `parkedAt`, unlike `frame`.
Rect SimDesktop::frameOf(ElementRef window) const {
    auto* w = findWindow(window);
    return w ? w->spec.frame : Rect::null();
}

bool SimDesktop::minimizedOf(ElementRef window) const {
    auto* w = findWindow(window);
    return w && w->spec.isMinimized;
}

bool SimDesktop::exists(ElementRef window) const { return findWindow(window) != nullptr; }

std::optional<WindowMemo> SimDesktop::memoOf(ElementRef window) const {
    auto* w = findWindow(window);
    return w ? w->memo : std::nullopt;
}

std::optional<Rect> SimDesktop::hiddenMarkOf(ElementRef window) const {
    auto* w = findWindow(window);
    return w ? w->hiddenMark : std::nullopt;
}

void SimDesktop::setHiddenMark(ElementRef window, std::optional<Rect> shownFrame) {
    if (auto* w = findWindow(window)) w->hiddenMark = shownFrame;
}

// Unlike `memoOf`, an unreadable window yields nothing here, as a failed read would.
std::optional<WindowMemo> SimDesktop::memo(ElementRef element) {
    auto* w = findWindow(element);
    if (!w || !w->readable) return std::nullopt;
    return w->memo;
}

bool SimDesktop::setMemo(ElementRef window, const std::optional<WindowMemo>& memo) {
    auto* w = findWindow(window);
    if (!w) return false;
    w->memo = memo;
    // Clearing with nullopt is counted as a write too.
    ++memoWrites_;
    return true;
}

void SimDesktop::awaitWindowManager(Duration limit) {
    // This advances by the smaller of limit and delay: a delay of 0.3 with a limit of 0.1 advances
    // 0.1.
    if (windowManagerDelay_ > Duration(0)) clock_.advance(std::min(limit, windowManagerDelay_));
}

void SimDesktop::awaitWindowManagerCaughtUp(Duration limit) {
    const Duration left = windowManagerDone_ - clock_.now();
    // With the last pending change due at 5.2, a time of 5.0 and a limit of 1, this advances 0.2;
    // past the due time it advances 0.
    clock_.advance(std::max(Duration(0), std::min(limit, left)));
}

std::size_t SimDesktop::releaseWindows() {
    ++releaseCalls_;
    std::size_t shown = 0;
    for (auto& [value, w] : windows_) {
        // Every memo is cleared, including on windows without a mark.
        w.memo.reset();
        if (!w.hiddenMark) continue;
        const Rect frame = *std::exchange(w.hiddenMark, std::nullopt);
        // Shown by someone else meanwhile: it stays where it is.
        if (!w.spec.isMinimized && !w.parkedAt && !isOffScreen(w.spec.frame)) continue;
        w.parkedAt.reset();
        // A mark with zero width or height keeps the current frame. The new frame is set without
        // telling observers; only the un-minimize may wait for the window manager.
        if (frame.width > 0 && frame.height > 0) w.spec.frame = frame;
        changeMinimized(ElementRef{value}, false);
        ++shown;
    }
    return shown;
}

bool SimDesktop::parkedOf(ElementRef window) const {
    auto* w = findWindow(window);
    return w && w->parkedAt.has_value();
}

void SimDesktop::applyFrameChange(ElementRef window, std::function<void(Rect&)> change) {
    // The window is looked up when the change runs, so a window closed during the delay is
    // skipped.
    auto apply = [this, window, change = std::move(change)] {
        auto* w = findWindow(window);
        if (!w) return;
        const bool wasOffScreen = isOffScreen(w->spec.frame);
        change(w->spec.frame);
        // Back on a screen from beyond every edge, a window that is neither minimized nor
        // hidden by the desktop is shown by the move itself: the mark goes with it.
        if (wasOffScreen && !isOffScreen(w->spec.frame) && !w->spec.isMinimized && !w->parkedAt) w->hiddenMark.reset();
        notifyFrame(window);
    };
    // A zero or negative delay applies the change at once; otherwise the scheduled task is kept in
    // `windowManagerTasks_`, and `windowManagerDone_` moves to its due time.
    if (moveDelay_ <= Duration(0)) {
        apply();
        return;
    }
    windowManagerTasks_.push_back(clock_.schedule(moveDelay_, std::move(apply)));
    windowManagerDone_ = std::max(windowManagerDone_, clock_.now() + moveDelay_);
}

void SimDesktop::changeMinimized(ElementRef window, bool minimized) {
    // A window shown again keeps its hidden mark until it is shown: until the window manager
    // has carried out the show, whatever was written to the window meanwhile.
    auto apply = [this, window, minimized] {
        auto* w = findWindow(window);
        if (!w) return;
        w->spec.isMinimized = minimized;
        if (!minimized) w->hiddenMark.reset();
    };
    // A zero or negative delay applies at once; otherwise the change waits, and
    // `awaitWindowManagerCaughtUp` waits for it.
    if (windowManagerDelay_ <= Duration(0)) {
        apply();
        return;
    }
    windowManagerDone_ = std::max(windowManagerDone_, clock_.now() + windowManagerDelay_);
    windowManagerTasks_.push_back(clock_.schedule(windowManagerDelay_, apply));
}

// A window counts as on-screen only with at least 2 by 2 points on some screen: a window at x 1439
// on a 1440-wide screen overlaps 1 point and is off-screen. With no screens, every frame is
// off-screen.
bool SimDesktop::isOffScreen(const Rect& frame) const {
    for (const auto& s : screens_) {
        auto common = frame.intersection(s.frame);
        if (!common.isNull() && common.width >= 2 && common.height >= 2) return false;
    }
    return true;
}

bool SimDesktop::tapEnabled() const { return tap_ && tap_->isEnabled(); }

KeyInterest SimDesktop::keyInterest() const { return tap_ ? tap_->interest() : KeyInterest{}; }

std::size_t SimDesktop::observerCount() const {
    std::size_t n = 0;
    for (auto* o : observers_) n += o->count();
    return n;
}

// Pending runs complete in the order they were started. The callback is called here directly, not
// posted; with none pending, the result is dropped.
void SimDesktop::finishChild(ChildResult result) {
    if (pendingChildren_.empty()) return;
    auto done = std::move(pendingChildren_.front());
    pendingChildren_.erase(pendingChildren_.begin());
    if (done) done(std::move(result));
}

void SimDesktop::setEnvironment(const std::string& name, std::optional<std::string> value) { environment_[name] = std::move(value); }
void SimDesktop::setExecutable(const std::string& path, bool executable) { executables_[path] = executable; }

// ------------------------------------------------------------------------------------------
SimDesktop::App* SimDesktop::findApp(pid_t pid) {
    for (auto& a : apps_)
        if (a.info.processIdentifier == pid) return &a;
    return nullptr;
}

SimDesktop::Window* SimDesktop::findWindow(ElementRef e) {
    auto it = windows_.find(e.value);
    return it == windows_.end() ? nullptr : &it->second;
}

const SimDesktop::Window* SimDesktop::findWindow(ElementRef e) const {
    auto it = windows_.find(e.value);
    return it == windows_.end() ? nullptr : &it->second;
}

void SimDesktop::notifyFrame(ElementRef window) {
    // Move and resize notices arrive on a later turn of the main loop, as they would from
    // another process.
    for (auto* o : observers_) {
        // `watches` and `callback` are read now, and again when the notice runs.
        if (!o->watches(window)) continue;
        auto callback = o->callback();
        std::weak_ptr<bool> alive = alive_;
        auto* self = this;
        clock_.postToMain([alive, self, o, window, callback] {
            auto a = alive.lock();
            // The checks run in this order: liveness before `self` is used, and set membership
            // before `o` is dereferenced, since a destroyed observer has already left the set.
            if (!a || !*a || !self->observers_.contains(o) || !o->watches(window)) return;
            if (callback) callback(window);
        });
    }
}

std::vector<RunningApplication> SimDesktop::runningApplications() {
    std::vector<RunningApplication> result;
    // The own process always comes first, followed by the added applications in the order they
    // were added.
    result.push_back(RunningApplication{ownPid, std::string("Mosaro"), ownPolicy_, "/usr/bin/mosaro"});
    for (const auto& a : apps_) result.push_back(a.info);
    return result;
}

std::optional<RunningApplication> SimDesktop::frontmostApplication() {
    if (!frontmost_) return std::nullopt;
    return application(*frontmost_);
}

std::optional<RunningApplication> SimDesktop::application(pid_t pid) {
    if (auto* app = findApp(pid)) return app->info;
    return std::nullopt;
}

bool SimDesktop::activateApplication(pid_t pid) {
    auto write = SimWrite::of(SimWrite::Kind::activate, {});
    write.pid = pid;
    // The write is recorded even for an unknown pid; no activation handler runs.
    writes_.push_back(write);
    if (!findApp(pid)) return false;
    frontmost_ = pid;
    return true;
}

std::expected<std::vector<ElementRef>, WindowReadError> SimDesktop::windows(pid_t pid) {
    auto* app = findApp(pid);
    // An unknown pid fails without delay. A known one costs its response delay even when its list
    // is unreadable, which then reports timedOut. With `listsWindows_` off, the read succeeds with
    // an empty list.
    if (!app) return std::unexpected(WindowReadError::notAnApplication);
    if (app->responseDelay > Duration(0)) clock_.advance(app->responseDelay);
    if (!app->listReadable) return std::unexpected(WindowReadError::timedOut);
    if (!listsWindows_) return std::vector<ElementRef>{};
    return app->windows;
}

std::optional<ElementRef> SimDesktop::focusedWindow(pid_t pid) {
    auto* app = findApp(pid);
    if (!app || !app->listReadable) return std::nullopt;
    return app->focused;
}

WindowAttributes SimDesktop::attributes(ElementRef element) {
    WindowAttributes a;
    // A button reports only its role, subrole, position and size.
    if (auto it = buttons_.find(element.value); it != buttons_.end()) {
        a.role = std::string(roles::button);
        a.subrole = it->second.subrole;
        a.position = it->second.frame.origin();
        a.size = it->second.frame.size();
        return a;
    }
    auto* w = findWindow(element);
    if (w) {
        if (auto* app = findApp(w->pid); app && app->responseDelay > Duration(0)) clock_.advance(app->responseDelay);
    }
    // An unreadable or unknown window yields default attributes, after any response delay has been
    // spent.
    if (!w || !w->readable) return a;
    const auto& s = w->spec;
    a.title = s.title;
    a.role = s.role;
    a.subrole = s.subrole;
    // A parked window looks like an ordinary window at its parked origin: the position is
    // `parkedAt`, and `isMinimized` is false.
    a.position = w->parkedAt ? *w->parkedAt : s.frame.origin();
    a.size = s.frame.size();
    a.isModal = s.isModal;
    a.isFullscreen = s.isFullscreen;
    a.isMinimized = s.isMinimized && !w->parkedAt;
    a.isSizeSettable = s.isSizeSettable;
    a.isPositionSettable = s.isPositionSettable;
    a.memo = w->memo;
    return a;
}

std::optional<Point> SimDesktop::position(ElementRef element) {
    if (auto it = buttons_.find(element.value); it != buttons_.end()) return it->second.frame.origin();
    auto* w = findWindow(element);
    if (!w || !w->readable) return std::nullopt;
    return w->parkedAt ? *w->parkedAt : w->spec.frame.origin();
}

std::optional<Size> SimDesktop::size(ElementRef element) {
    if (auto it = buttons_.find(element.value); it != buttons_.end()) return it->second.frame.size();
    auto* w = findWindow(element);
    if (!w || !w->readable) return std::nullopt;
    return w->spec.frame.size();
}

std::optional<Size> SimDesktop::minimumSize(ElementRef element) {
    auto* w = findWindow(element);
    if (!w || !w->readable) return std::nullopt;
    return w->spec.minimumSize;
}

std::optional<bool> SimDesktop::isMinimized(ElementRef element) {
    if (buttons_.contains(element.value)) return std::nullopt;
    auto* w = findWindow(element);
    if (!w || !w->readable) return std::nullopt;
    return w->spec.isMinimized && !w->parkedAt;
}

std::optional<pid_t> SimDesktop::processIdentifier(ElementRef element) {
    // A button answers for the process of the window that holds it.
    if (auto it = buttons_.find(element.value); it != buttons_.end()) return processIdentifier(it->second.window);
    if (auto* w = findWindow(element)) return w->pid;
    return std::nullopt;
}

std::optional<ElementRef> SimDesktop::windowOf(ElementRef element) {
    if (auto it = buttons_.find(element.value); it != buttons_.end()) return it->second.window;
    if (findWindow(element)) return element;
    return std::nullopt;
}

std::optional<Rect> SimDesktop::frame(ElementRef element) {
    if (auto it = buttons_.find(element.value); it != buttons_.end()) return it->second.frame;
    auto* w = findWindow(element);
    if (!w || !w->readable) return std::nullopt;
    // A parked window keeps its size but reports the parked origin.
    if (w->parkedAt) return Rect{w->parkedAt->x, w->parkedAt->y, w->spec.frame.width, w->spec.frame.height};
    return w->spec.frame;
}

bool SimDesktop::setPosition(ElementRef window, Point origin) {
    auto write = SimWrite::of(SimWrite::Kind::position, window);
    write.point = origin;
    writes_.push_back(write);
    auto* w = findWindow(window);
    // After the write is recorded, the call is refused for an unknown or write-ignoring window,
    // one whose position cannot be set, and non-finite coordinates.
    if (!w || w->ignoresWrites || !w->spec.isPositionSettable) return false;
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y)) return false;
    // Sent beyond every screen edge, the window carries the hidden mark with the frame it
    // had (once: parked again it keeps the first one). Sent back onto a screen it keeps the
    // mark until it is shown there (see applyFrameChange and changeMinimized).
    const bool offScreen = isOffScreen(Rect{origin.x, origin.y, w->spec.frame.width, w->spec.frame.height});
    // For example, on a 1440 by 900 screen, a window at {100, 100, 800, 600} sent to (5000, 100)
    // is marked with {100, 100, 800, 600}, once, and only when it was on-screen before.
    if (offScreen && !w->hiddenMark && !w->parkedAt && !isOffScreen(w->spec.frame)) w->hiddenMark = w->spec.frame;
    if (hidesParkedWindows_) {
        // An off-screen target parks the window instead of moving it: the origin is remembered,
        // and it is minimized only on the first park.
        if (offScreen) {
            const bool wasParked = w->parkedAt.has_value();
            w->parkedAt = origin;
            if (!wasParked) changeMinimized(window, true);
            return true;
        }
        // Brought back onto a screen, a parked window is unparked and shown again; with
        // `losesMinimizedMoves_`, the new position is dropped.
        if (w->parkedAt) {
            w->parkedAt.reset();
            changeMinimized(window, false);
            // Shown where it was hidden from, the move lost.
            if (losesMinimizedMoves_) return true;
        }
    }
    // Under `losesMinimizedMoves_`, a move of a minimized window is accepted but does nothing.
    if (losesMinimizedMoves_ && w->spec.isMinimized) return true;
    applyFrameChange(window, [origin](Rect& frame) {
        frame.x = origin.x;
        frame.y = origin.y;
    });
    return true;
}

bool SimDesktop::setSize(ElementRef window, Size size) {
    auto write = SimWrite::of(SimWrite::Kind::size, window);
    write.size = size;
    writes_.push_back(write);
    auto* w = findWindow(window);
    if (!w || w->ignoresWrites || !w->spec.isSizeSettable) return false;
    if (!std::isfinite(size.width) || !std::isfinite(size.height)) return false;
    if (w->spec.fixedSize) return false;
    Size applied = size;
    // The size is raised to the minimum: a request of 200 by 100 with a minimum of 400 by 300
    // applies 400 by 300.
    if (w->spec.minimumSize) {
        applied.width = std::max(applied.width, w->spec.minimumSize->width);
        applied.height = std::max(applied.height, w->spec.minimumSize->height);
    }
    applyFrameChange(window, [applied](Rect& frame) {
        frame.width = applied.width;
        frame.height = applied.height;
    });
    return true;
}

bool SimDesktop::setMinimized(ElementRef window, bool minimized) {
    auto write = SimWrite::of(SimWrite::Kind::minimized, window);
    write.flag = minimized;
    writes_.push_back(write);
    auto* w = findWindow(window);
    if (!w || w->ignoresWrites) return false;
    // Hidden: marked with the frame it was last shown at (a parked window has its mark).
    if (minimized && !w->hiddenMark && !w->parkedAt) w->hiddenMark = w->spec.frame;
    // Any parking ends here, so a minimized window is never also parked.
    w->parkedAt.reset();
    changeMinimized(window, minimized);
    return true;
}

bool SimDesktop::setMain(ElementRef window) {
    writes_.push_back(SimWrite::of(SimWrite::Kind::main, window));
    auto* w = findWindow(window);
    if (!w || w->ignoresWrites) return false;
    // Only the app's focus changes; the frontmost application stays as it is.
    if (auto* app = findApp(w->pid)) app->focused = window;
    return true;
}

bool SimDesktop::moveToCurrentDesktop(ElementRef window) {
    // Only the call is recorded, and it always succeeds.
    writes_.push_back(SimWrite::of(SimWrite::Kind::desktop, window));
    return true;
}

std::optional<Image> SimDesktop::applicationIcon(pid_t pid, int) {
    if (const auto it = icons_.find(pid); it != icons_.end()) return it->second;
    return std::nullopt;
}

bool SimDesktop::raise(ElementRef window) {
    writes_.push_back(SimWrite::of(SimWrite::Kind::raise, window));
    auto* w = findWindow(window);
    // No state changes; the result only says whether the window would accept the write.
    return w && !w->ignoresWrites;
}

bool SimDesktop::pressCloseButton(ElementRef window) {
    writes_.push_back(SimWrite::of(SimWrite::Kind::close, window));
    auto* w = findWindow(window);
    if (!w || !w->spec.hasCloseButton || w->ignoresWrites) return false;
    // The window closes at once, together with its buttons; no termination handler runs.
    closeWindow(window);
    return true;
}

std::unique_ptr<FrameObserver> SimDesktop::createFrameObserver(pid_t pid, std::function<void(ElementRef)> onChange) {
    auto* app = findApp(pid);
    // An unknown app, or one set to refuse observers, gets nullptr.
    if (!app || app->observerRefused) return nullptr;
    return std::make_unique<Observer>(*this, pid, std::move(onChange));
}

std::optional<ElementRef> SimDesktop::elementAt(Point point) {
    // Buttons always win. Windows are then tried in ascending element value, which is the order
    // they were created; minimized windows, parked ones included, are skipped.
    for (const auto& [id, b] : buttons_)
        if (b.frame.contains(point)) return ElementRef{id};
    // Front-most first: the frontmost application's windows, then the others.
    for (const auto& [id, w] : windows_)
        if (!w.spec.isMinimized && w.spec.frame.contains(point)) return ElementRef{id};
    return std::nullopt;
}

std::vector<OnScreenWindow> SimDesktop::onScreenWindows() {
    // The extra entries come first, then every window that is not minimized, with 0 as the last
    // field.
    std::vector<OnScreenWindow> result = extraOnScreen_;
    for (const auto& [id, w] : windows_) {
        if (w.spec.isMinimized) continue;
        auto* app = findApp(w.pid);
        result.push_back(OnScreenWindow{id, w.pid, app && app->info.name ? *app->info.name : "", w.spec.title, w.spec.frame, 0});
    }
    return result;
}

Subscription SimDesktop::observeScreenChanges(std::function<void()> onChange) { return add(screenHandlers_, std::move(onChange)); }
Subscription SimDesktop::onApplicationActivated(std::function<void(pid_t)> handler) { return add(activatedHandlers_, std::move(handler)); }
Subscription SimDesktop::onApplicationTerminated(std::function<void(pid_t)> handler) { return add(terminatedHandlers_, std::move(handler)); }
Subscription SimDesktop::onActiveSpaceChanged(std::function<void()> handler) { return add(spaceHandlers_, std::move(handler)); }

std::expected<std::unique_ptr<KeyboardTap>, TapError> SimDesktop::createTap(std::function<bool(const KeyEvent&)> handler) {
    // Trust is checked before the creation failure, so an untrusted desktop always reports
    // notTrusted.
    if (!trusted_) return std::unexpected(TapError::notTrusted);
    if (tapFails_) return std::unexpected(TapError::creationFailed);
    return std::make_unique<Tap>(*this, std::move(handler));
}

bool SimDesktop::postKeyPress(std::uint16_t keyCode, KeyModifiers modifiers) {
    // Posted keys are only recorded; they never reach the tap.
    postedKeys_.emplace_back(keyCode, modifiers);
    return true;
}

Subscription SimDesktop::monitorMouseDown(std::function<void(Point, MouseButton)> handler) { return add(mouseMonitors_, std::move(handler)); }

std::vector<ShareableWindow> SimDesktop::shareableWindows() {
    std::vector<ShareableWindow> result;
    // Without capture permission, the list is empty; with it, minimized windows are listed too,
    // with the last field false.
    if (!capturePermission_) return result;
    for (const auto& [id, w] : windows_) {
        auto* app = findApp(w.pid);
        result.push_back(ShareableWindow{id, w.pid, app && app->info.name ? *app->info.name : "", w.spec.title, w.spec.frame, !w.spec.isMinimized});
    }
    return result;
}

void SimDesktop::capture(std::uint64_t windowNumber, Size maxSize, std::function<void(std::optional<Image>)> done) {
    std::optional<Image> image;
    if (auto* w = findWindow(ElementRef{windowNumber}); w && capturePermission_) {
        // The scale never enlarges, and each side counts as at least 1: 1600 by 900 within 800 by
        // 800 gives 0.5, so the image is 800 by 450.
        double scale = std::min({1.0, maxSize.width / std::max(1.0, w->spec.frame.width), maxSize.height / std::max(1.0, w->spec.frame.height)});
        Image img;
        img.width = std::max(1, static_cast<int>(std::lround(std::clamp(w->spec.frame.width * scale, 1.0, 16384.0))));
        img.height = std::max(1, static_cast<int>(std::lround(std::clamp(w->spec.frame.height * scale, 1.0, 16384.0))));
        img.pixels.assign(static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height), 0xff336699u);
        image = std::move(img);
    }
    // The result is always posted, never delivered inside the call; it is nullopt for an unknown
    // window or without permission.
    clock_.postToMain([done = std::move(done), image = std::move(image)]() mutable { done(std::move(image)); });
}

bool SimDesktop::openURL(const std::string& url) {
    openedURLs_.push_back(url);
    return true;
}
bool SimDesktop::openPath(const std::string& path) {
    openedPaths_.push_back(path);
    return true;
}
bool SimDesktop::revealPath(const std::string& path) {
    revealedPaths_.push_back(path);
    return true;
}

void SimDesktop::run(const ChildSpec& spec, std::function<void(ChildResult)> done) {
    children_.push_back(spec);
    // The spec is recorded either way. A preset result is posted to the main loop; otherwise the
    // callback waits for `finishChild`.
    if (immediateChildResult_) {
        auto result = *immediateChildResult_;
        clock_.postToMain([done = std::move(done), result]() mutable {
            if (done) done(result);
        });
        return;
    }
    pendingChildren_.push_back(std::move(done));
}

void SimDesktop::stopWatching() {
    // Pending callbacks are dropped without being called.
    pendingChildren_.clear();
    ++stopWatchingCalls_;
}

bool SimDesktop::isExecutable(const std::string& path) {
    if (auto it = executables_.find(path); it != executables_.end()) return it->second;
    // Paths not set through `setExecutable` count as executable only for the two shells.
    return path == "/bin/sh" || path == "/bin/zsh";
}

std::optional<std::string> SimDesktop::environment(const std::string& name) {
    if (auto it = environment_.find(name); it != environment_.end()) return it->second;
    return std::nullopt;
}

std::expected<void, std::string> SimDesktop::setEnabled(bool enabled) {
    // Switching off reports notRegistered; this never fails.
    loginStatus_ = enabled ? LoginItemStatus::enabled : LoginItemStatus::notRegistered;
    return {};
}


// ------------------------------------------------------------------------------------------
SimPanel::SimPanel(SimDesktop& desktop, PanelKind kind)
    : desktop_(&desktop), kind_(kind), style_(PanelStyle::of(kind)), frame_(Rect::make({0, 0}, style_.initialSize)),
      ignoresMouse_(style_.ignoresMouse) {
    // The panel starts at the origin with its style's initial size, and it is registered so the
    // desktop can list and detach it.
    desktop_->panels_.push_back(this);
}

SimPanel::~SimPanel() {
    // After the desktop is gone (`desktop_` null), there is no list to leave.
    if (desktop_) std::erase(desktop_->panels_, this);
}

void SimPanel::show() {
    visible_ = true;
    // Each call counts, even when the panel is already visible.
    ++timesShown_;
}

std::optional<std::string> SimPanel::screenName() const {
    // A detached panel has no screen.
    if (!desktop_) return std::nullopt;
    // The screen that holds the largest part of the panel, as a window system assigns it.
    std::optional<std::string> best;
    double bestArea = 0;
    for (const auto& screen : desktop_->screens_) {
        auto common = screen.frame.intersection(frame_);
        if (common.isNull()) continue;
        double area = common.width * common.height;
        // The largest overlap wins, and ties keep the earlier screen. A panel at {1400, 0, 100,
        // 50} across two side-by-side 1440-wide screens overlaps 2000 and 3000, so the second
        // screen is named. Without any overlap, the result is nullopt.
        if (!best || area > bestArea) {
            best = screen.name;
            bestArea = area;
        }
    }
    return best;
}

bool SimPanel::click(MouseButton button, KeyModifiers modifiers) {
    if (!visible_ || ignoresMouse_ || !events_.mouseDown) return false;
    // The handler is copied before it is called, so it may replace `events_` while it runs.
    auto handler = events_.mouseDown;
    handler(button, modifiers);
    return true;
}

bool SimPanel::hover(bool inside) {
    if (!visible_ || ignoresMouse_ || !events_.hover) return false;
    auto handler = events_.hover;
    handler(inside);
    return true;
}

bool SimPanel::chooseRow(std::size_t row) {
    if (!visible_ || ignoresMouse_ || !events_.menuRowChosen) return false;
    auto handler = events_.menuRowChosen;
    handler(row);
    return true;
}

std::vector<SimPanel*> SimDesktop::panels(PanelKind kind) const {
    std::vector<SimPanel*> result;
    for (auto* p : panels_)
        if (p->kind() == kind) result.push_back(p);
    return result;
}

std::unique_ptr<Panel> SimDesktop::createPanel(PanelKind kind) { return std::make_unique<SimPanel>(*this, kind); }

Colour SimDesktop::systemColour(SystemColour which) {
    // Colours set in `systemColours_` win; any value that is neither accent nor green gets a
    // default Colour.
    if (auto it = systemColours_.find(which); it != systemColours_.end()) return it->second;
    // Fixed stand-ins for the desktop's accent and green.
    switch (which) {
    case SystemColour::accent: return {0.0, 0.478, 1.0, 1.0};
    case SystemColour::green: return {0.204, 0.78, 0.349, 1.0};
    }
    return {};
}

double SimDesktop::badgeTextWidth(const std::string& text) {
    // Graphemes are counted, not bytes: "é" written with a combining mark counts once.
    return textWidthPerCharacter * static_cast<double>(text::graphemeCount(text));
}

}  // namespace mosaro::platform::sim
