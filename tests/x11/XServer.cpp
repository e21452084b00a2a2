/*
 * Runs a private virtual X server for tests and, on request, window managers on it. Every program
 * is a ChildProcess started with posix_spawnp: its stdin and stdout are piped, and it is stopped
 * with a signal, a grace period and a kill. XServer::start launches the server, reads the display
 * number it writes to an inherited pipe, makes a temporary home and then launches the chosen
 * window manager. A manager only counts as started once a canary window shows up in its client
 * list. XProbe is a plain xcb connection that reads properties, frames and selection owners for
 * these checks. Destruction stops the managers newest first, then the server, then removes the
 * home.
 */
#include "XServer.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>

extern char** environ;

namespace mosaro::testing {

namespace {

// Steady-clock seconds as a double, so deadlines are not moved by changes of the wall clock.
double secondsNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// xcb replies are malloc'd buffers the caller must free; Reply ties that free to scope, and a null
// reply (an error) is simply an empty pointer.
template <typename T>
struct Freed {
    void operator()(T* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, Freed<T>>;

}  // namespace

// For example, window 4194305 gives "0x400001"; 16 bytes hold "0x", eight hex digits and the
// terminator.
std::string hex(xcb_window_t window) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", window);
    return text;
}

// An empty display falls back to the server's own. The caller's ASAN_OPTIONS are kept, and two
// options are appended; when it is unset, the entry is
// "ASAN_OPTIONS=:strict_string_checks=0:detect_leaks=0".
std::vector<std::string> programEnvironment(const XServer& server, const std::filesystem::path& home, const std::string& display) {
    const char* asan = std::getenv("ASAN_OPTIONS");
    return {"DISPLAY=" + (display.empty() ? server.display() : display),
            "HOME=" + home.string(),
            "XDG_CONFIG_HOME=" + (home / ".config").string(),
            "XDG_RUNTIME_DIR=" + (home / "run").string(),
            "QT_QPA_PLATFORM=xcb",
            std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":strict_string_checks=0:detect_leaks=0"};
}

// ------------------------------------------------------------------------------------------
std::expected<std::unique_ptr<ChildProcess>, std::string> ChildProcess::start(const std::vector<std::string>& argv,
                                                                               const Options& options) {
    // Both pipes are close-on-exec. Only the dup2'd copies at descriptors 0, 1 and 3 survive into
    // the child, because dup2 clears that flag on its target.
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) return std::unexpected(std::string("pipe: ") + std::strerror(errno));
    // The first pipe is already open, so it is closed before reporting the failure.
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return std::unexpected(std::string("pipe: ") + std::strerror(errno));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    if (options.quiet) posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // The passed descriptor becomes descriptor 3 in the child, the number XServer::start names in
    // -displayfd 3.
    if (options.passDescriptor >= 0) posix_spawn_file_actions_adddup2(&actions, options.passDescriptor, 3);

    std::vector<std::string> environment;
    // A parent variable is dropped when an extra entry has the same name up to and including '='.
    // For example, "HOME=/root" and "HOME=/tmp/h" both start with "HOME=", so only the extra one
    // is passed on.
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        bool replaced = false;
        for (const auto& extra : options.environment)
            if (entry.substr(0, entry.find('=') + 1) == extra.substr(0, extra.find('=') + 1)) replaced = true;
        if (!replaced) environment.push_back(entry);
    }
    for (const auto& extra : options.environment) environment.push_back(extra);
    std::vector<char*> envp;
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    // The argument strings are copied because posix_spawnp takes non-const char pointers; the
    // copies outlive the call.
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (auto& a : args) argp.push_back(a.data());
    argp.push_back(nullptr);

    // The child starts with no blocked signals, whatever the test process has blocked, so a stop
    // signal reaches it.
    sigset_t empty;
    sigemptyset(&empty);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setsigmask(&attributes, &empty);
    short flags = POSIX_SPAWN_SETSIGMASK;
    // Process group 0 makes the child lead a new group whose id is its pid, which lets stop signal
    // -pid to reach everything it starts.
    if (options.ownGroup) {
        posix_spawnattr_setpgroup(&attributes, 0);
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    posix_spawnattr_setflags(&attributes, flags);

    pid_t pid = -1;
    // posix_spawnp searches PATH and returns its error code directly instead of setting errno.
    int error = posix_spawnp(&pid, args.front().c_str(), &actions, &attributes, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The parent drops the child's ends; a write end of the stdout pipe left open here would keep
    // reads from ever seeing end of file.
    close(in[0]);
    close(out[1]);
    if (error != 0) {
        close(in[1]);
        close(out[0]);
        return std::unexpected(args.front() + ": " + std::strerror(error));
    }
    std::unique_ptr<ChildProcess> child(new ChildProcess());
    child->pid_ = pid;
    child->ownGroup_ = options.ownGroup;
    child->stdin_ = in[1];
    child->stdout_ = out[0];
    // Non-blocking stdout lets readAvailable drain whatever is there and return when the pipe is
    // empty.
    fcntl(child->stdout_, F_SETFL, fcntl(child->stdout_, F_GETFL) | O_NONBLOCK);
    return child;
}

ChildProcess::~ChildProcess() {
    stop();
    if (stdin_ >= 0) close(stdin_);
    if (stdout_ >= 0) close(stdout_);
}

// Reads until read gives end of file or, on the empty non-blocking pipe, an error, then splits off
// complete lines. A partial tail waits in pending_: "ab\ncd" yields the line "ab" and keeps "cd"
// until its newline arrives.
void ChildProcess::readAvailable() {
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(stdout_, buffer, sizeof buffer);
        if (n <= 0) break;
        pending_.append(buffer, static_cast<std::size_t>(n));
    }
    for (auto end = pending_.find('\n'); end != std::string::npos; end = pending_.find('\n')) {
        lines_.push_back(pending_.substr(0, end));
        pending_.erase(0, end + 1);
    }
}

// An exact match against every line collected so far; output only counts after readAvailable has
// run.
bool ChildProcess::hasLine(const std::string& line) const {
    return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}

// rfind at position 0 is a prefix test. Lines before index from are skipped so callers can pass
// over output they have already seen, and the first match is returned.
std::optional<std::string> ChildProcess::lineStartingWith(const std::string& prefix, std::size_t from) const {
    for (std::size_t i = from; i < lines_.size(); ++i)
        if (lines_[i].rfind(prefix, 0) == 0) return lines_[i];
    return std::nullopt;
}

// Does nothing without a stdin pipe; the result of the single write is discarded.
void ChildProcess::write(const std::string& text) {
    if (stdin_ >= 0) [[maybe_unused]] auto n = ::write(stdin_, text.data(), text.size());
}

// A non-blocking waitpid whose result is cached. Once reaped, the pid is never waited for again,
// since the number may belong to another process by then.
bool ChildProcess::hasExited() {
    if (reaped_) return true;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        status_ = status;
    }
    return reaped_;
}

// Returns at once for a child that never started (pid_ 0 or less).
void ChildProcess::stop(int signal) {
    if (pid_ <= 0) return;
    // A group leader may have gone while helpers it started (a session bus, a wallpaper
    // message) still run in its group: they go with it.
    if (reaped_) {
        if (ownGroup_) kill(-pid_, SIGKILL);
        return;
    }
    // A child in its own group gets the signal in the whole group; otherwise only the child itself
    // gets it.
    kill(ownGroup_ ? -pid_ : pid_, signal);
    // A grace period for an orderly exit, then no more patience.
    const double deadline = secondsNow() + 5;
    while (!hasExited()) {
        if (secondsNow() > deadline) {
            // After five seconds the leader alone is killed and waited for in a blocking call; the
            // rest of its group goes in the kill below.
            kill(pid_, SIGKILL);
            waitpid(pid_, &status_, 0);
            reaped_ = true;
            break;
        }
        // poll with no descriptors serves as a 5 ms sleep between checks.
        poll(nullptr, 0, 5);
    }
    if (ownGroup_) kill(-pid_, SIGKILL);
}

// ------------------------------------------------------------------------------------------
XProbe::XProbe(const std::string& display) {
    // The probe watches the root for structure changes of its children and for property changes;
    // waitOnProbe drains these events so that the loop wakes when something changes.
    connection_ = xcb_connect(display.c_str(), nullptr);
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
}

XProbe::~XProbe() { xcb_disconnect(connection_); }

// only_if_exists is 0, so an unknown name is created on the server rather than returned as none;
// XCB_NONE comes back only when the reply fails.
xcb_atom_t XProbe::atom(const std::string& name) {
    Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr));
    return r ? r->atom : XCB_NONE;
}

// The length argument counts 32-bit units, so up to 4096 values are read, and the value length is
// in bytes, hence the division by 4. A missing property has type NONE and gives nullopt, as does
// any property whose format is not 32.
std::optional<std::vector<std::uint32_t>> XProbe::cardinals(xcb_window_t window, const std::string& property) {
    Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 4096), nullptr));
    if (!r || r->type == XCB_NONE || r->format != 32) return std::nullopt;
    auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(r.get()));
    return std::vector<std::uint32_t>(data, data + xcb_get_property_value_length(r.get()) / 4);
}

// Both requests go out before either reply is awaited, so the two cost a single round trip.
std::optional<Rect> XProbe::frame(xcb_window_t window) {
    auto position = xcb_translate_coordinates(connection_, window, root_, 0, 0);
    auto geometry = xcb_get_geometry(connection_, window);
    Reply<xcb_translate_coordinates_reply_t> p(xcb_translate_coordinates_reply(connection_, position, nullptr));
    Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(connection_, geometry, nullptr));
    if (!p || !g) return std::nullopt;
    // _NET_FRAME_EXTENTS is left, right, top, bottom. For a window whose inside is at (100, 50),
    // size 400x300, with border 0 and extents {2, 2, 20, 2}, this gives Rect{98, 30, 404, 322},
    // the outside of the decorations.
    auto extents = cardinals(window, "_NET_FRAME_EXTENTS").value_or(std::vector<std::uint32_t>{0, 0, 0, 0});
    if (extents.size() != 4) extents = {0, 0, 0, 0};
    const double b = g->border_width;
    return Rect{p->dst_x - b - extents[0], p->dst_y - b - extents[2], g->width + 2 * b + extents[0] + extents[1],
                g->height + 2 * b + extents[2] + extents[3]};
}

// In the ICCCM WM_STATE property, 3 is the iconic state.
bool XProbe::isIconic(xcb_window_t window) {
    auto state = cardinals(window, "WM_STATE");
    return state && !state->empty() && (*state)[0] == 3;
}

// The reply arrives only after the server has handled every earlier request on this connection.
void XProbe::sync() { std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }

// Returns 0 when no window is active or the property is missing.
xcb_window_t XProbe::activeWindow() {
    auto v = cardinals(root_, "_NET_ACTIVE_WINDOW");
    return v && !v->empty() ? (*v)[0] : 0;
}

std::vector<xcb_window_t> XProbe::clients() {
    auto list = cardinals(root_, "_NET_CLIENT_LIST");
    return list ? std::vector<xcb_window_t>(list->begin(), list->end()) : std::vector<xcb_window_t>{};
}

// WM_CLASS holds the instance and the class, each ending in a NUL; the class part is returned, so
// "xmessage\0Xmessage\0" gives "Xmessage". A value with no NUL gives an empty string.
std::string XProbe::className(xcb_window_t window) {
    Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr));
    if (!r || r->format != 8) return {};
    std::string both(static_cast<const char*>(xcb_get_property_value(r.get())),
                     static_cast<std::size_t>(xcb_get_property_value_length(r.get())));
    auto zero = both.find('\0');
    if (zero == std::string::npos) return {};
    auto rest = both.substr(zero + 1);
    return rest.substr(0, rest.find('\0'));
}

// The current desktop picks a group of four values, and desktop 0 is used when that property is
// missing. With twelve values, desktop 2 reads values 8 to 11, while desktop 5 needs 24 values and
// gives nullopt.
std::optional<Rect> XProbe::workArea() {
    auto area = cardinals(root_, "_NET_WORKAREA");
    auto desktop = cardinals(root_, "_NET_CURRENT_DESKTOP");
    const std::size_t index = desktop && !desktop->empty() ? (*desktop)[0] : 0;
    if (!area || area->size() < 4 * (index + 1)) return std::nullopt;
    const auto* a = area->data() + 4 * index;
    return Rect{double(a[0]), double(a[1]), double(a[2]), double(a[3])};
}

// A compositor on screen 0 shows as an owner of the _NET_WM_CM_S0 selection.
bool XProbe::hasCompositor() {
    Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, atom("_NET_WM_CM_S0")), nullptr));
    return owner && owner->owner != XCB_NONE;
}

// A geometry request on a window that is gone fails, and the reply is null.
bool XProbe::exists(xcb_window_t window) {
    Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
    return g != nullptr;
}

// ------------------------------------------------------------------------------------------
std::string nameOf(WindowManagerKind kind) {
    // "?" covers values outside the enumerators.
    switch (kind) {
    case WindowManagerKind::none: return "none";
    case WindowManagerKind::openbox: return "openbox";
    case WindowManagerKind::openboxPicom: return "openbox+picom";
    case WindowManagerKind::xfwm4: return "xfwm4";
    case WindowManagerKind::xfwm4Compositor: return "xfwm4+compositor";
    case WindowManagerKind::fluxbox: return "fluxbox";
    case WindowManagerKind::icewm: return "icewm";
    case WindowManagerKind::jwm: return "jwm";
    case WindowManagerKind::metacity: return "metacity";
    case WindowManagerKind::standIn: return "stand-in";
    case WindowManagerKind::standInDropsTwo: return "stand-in dropping two shows";
    }
    return "?";
}

namespace {

// Runs until `done` holds, reading the probe's events meanwhile; false at the deadline.
bool waitOnProbe(XProbe& probe, double deadline, const std::function<bool()>& done) {
    // The condition is checked before any wait, so one that already holds returns at once. Each
    // pass waits up to 50 ms for traffic and frees every queued event, so the connection's queue
    // cannot grow.
    while (!done()) {
        if (secondsNow() > deadline) return false;
        pollfd p{xcb_get_file_descriptor(probe.xcb()), POLLIN, 0};
        poll(&p, 1, 50);
        while (auto* e = xcb_poll_for_event(probe.xcb())) std::free(e);
    }
    return true;
}

}  // namespace

// Every window manager and helper gets the server's display and the private home, with its config,
// cache and data folders inside it, and no descriptor passed at 3.
std::unique_ptr<ChildProcess> XServer::spawn(const std::vector<std::string>& argv, std::string& error) {
    auto child = ChildProcess::start(argv, ChildProcess::Options{{"DISPLAY=" + display_, "HOME=" + home_,
                                                                  "XDG_CONFIG_HOME=" + home_ + "/.config",
                                                                  "XDG_CACHE_HOME=" + home_ + "/.cache",
                                                                  "XDG_DATA_HOME=" + home_ + "/.local/share"},
                                                                 -1, true, true});
    if (!child) {
        error = child.error();
        return nullptr;
    }
    return std::move(*child);
}

std::expected<std::unique_ptr<XServer>, std::string> XServer::start(const Options& options) {
    int fds[2];
    // The pipe's write end becomes the server's descriptor 3, the one named by -displayfd.
    if (pipe2(fds, O_CLOEXEC) != 0) return std::unexpected(std::string("Xvfb cannot start: no pipe"));
    std::unique_ptr<XServer> server(new XServer());
    // -noreset: what a short-lived tool set on the server (monitors declared with xrandr)
    // stays when its connection ends.
    std::vector<std::string> argv{"Xvfb", "-displayfd", "3", "-screen", "0",
                                  std::to_string(options.width) + "x" + std::to_string(options.height) + "x24", "-nolisten", "tcp", "-noreset"};
    // Caller arguments come after the defaults.
    argv.insert(argv.end(), options.serverArguments.begin(), options.serverArguments.end());
    auto xvfb = ChildProcess::start(argv, ChildProcess::Options{{}, fds[1], true, false});
    // Only the child keeps the write end now, so a server that dies before writing gives end of
    // file instead of a hang.
    close(fds[1]);
    if (!xvfb) {
        close(fds[0]);
        return std::unexpected("Xvfb cannot start: " + xvfb.error());
    }
    server->xvfb_ = std::move(*xvfb);
    // Xvfb writes the display number once it accepts connections.
    std::string number;
    // Each poll waits at most for the time left of 20 seconds; for example, a reported "99\n"
    // makes the display ":99".
    const double deadline = secondsNow() + 20;
    while (number.find('\n') == std::string::npos) {
        pollfd p{fds[0], POLLIN, 0};
        int left = static_cast<int>((deadline - secondsNow()) * 1000);
        if (left <= 0 || poll(&p, 1, left) <= 0) break;
        char buffer[32];
        ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        number.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) return std::unexpected(std::string("Xvfb cannot start: it never reported a display"));
    server->display_ = ":" + number.substr(0, number.find('\n'));

    // The window managers write their first-start files into a home of their own.
    char pattern[] = "/tmp/mosaro-x11-home-XXXXXX";
    // mkdtemp fills in the X's of pattern in place, so the buffer then holds the created path.
    if (!mkdtemp(pattern)) return std::unexpected(std::string("no home folder for the window manager"));
    server->home_ = pattern;
    if (options.windowManager != WindowManagerKind::none)
        if (auto started = server->startWindowManager(options.windowManager); !started) return std::unexpected(started.error());
    return server;
}

std::expected<void, std::string> XServer::startWindowManager(WindowManagerKind kind) { return launchWindowManager(kind, false); }

std::expected<void, std::string> XServer::replaceWindowManager(WindowManagerKind kind) { return launchWindowManager(kind, true); }

// Stops only the newest child that still runs, which after a manager that brought a compositor
// along is the compositor.
void XServer::stopWindowManager(int signal) {
    for (auto it = managers_.rbegin(); it != managers_.rend(); ++it)
        if (!(*it)->hasExited()) {
            (*it)->stop(signal);
            return;
        }
}

std::expected<void, std::string> XServer::launchWindowManager(WindowManagerKind kind, bool replace) {
    const std::string name = nameOf(kind);
    std::vector<std::string> argv;
    switch (kind) {
    case WindowManagerKind::none: return {};
    case WindowManagerKind::openbox:
    case WindowManagerKind::openboxPicom:
        argv = {"openbox", "--config-file", "/etc/xdg/openbox/rc.xml", "--sm-disable"};
        break;
    // xfwm4 reads its settings from xfconf, which it reaches over a session bus.
    case WindowManagerKind::xfwm4: argv = {"dbus-run-session", "--", "xfwm4", "--compositor=off"}; break;
    case WindowManagerKind::xfwm4Compositor: argv = {"dbus-run-session", "--", "xfwm4", "--compositor=on"}; break;
    case WindowManagerKind::fluxbox: argv = {"fluxbox"}; break;
    case WindowManagerKind::icewm: argv = {"icewm"}; break;
    case WindowManagerKind::jwm: argv = {"jwm"}; break;
    case WindowManagerKind::metacity: argv = {"metacity"}; break;
    case WindowManagerKind::standIn:
    case WindowManagerKind::standInDropsTwo:
#ifdef MOSARO_BINARY_DIR
        argv = {MOSARO_BINARY_DIR "/tests/x11/programs/mosaro_x11_standin_wm"};
        if (kind == WindowManagerKind::standIn) argv.push_back("--drops-first-show");
        else argv.insert(argv.end(), {"--drops-shows", "2"});
        break;
#else
        return std::unexpected(name + " is built with the tests only");
#endif
    }
    XProbe probe(display_);
    // The check window counts only while it still exists, so a property left behind by a manager
    // that has gone reads as none.
    auto checkWindow = [&]() -> xcb_window_t {
        auto onRoot = probe.cardinals(probe.root(), "_NET_SUPPORTING_WM_CHECK");
        if (!onRoot || onRoot->empty() || !probe.exists((*onRoot)[0])) return XCB_NONE;
        return (*onRoot)[0];
    };
    // Taken before the spawn, so a replacement is recognised by a check window different from this
    // one.
    const xcb_window_t previous = checkWindow();
    // The flag goes at the end of the command, after the program that a session-bus wrapper runs.
    if (replace) argv.push_back("--replace");
    std::string error;
    auto manager = spawn(argv, error);
    if (!manager) return std::unexpected(name + " cannot start: " + error);
    auto* wm = manager.get();
    // Kept before any waiting, so a manager that fails a later check is still stopped by the
    // destructor.
    managers_.push_back(std::move(manager));

    // A window manager claims the screen (its check window on the root) before it handles
    // requests, and a window mapped in between can go unmanaged. A canary window tells when
    // it works: mapped (again, should the request have been lost) until it is listed.
    auto* c = probe.xcb();
    // Only a replacement waits for its own check window, because the old manager still owns the
    // screen until it gives way.
    if (replace && !waitOnProbe(probe, secondsNow() + 30, [&] {
            const auto now = checkWindow();
            return now != XCB_NONE && now != previous;
        }))
        return std::unexpected(name + " did not replace the running window manager");
    // A bare 50x50 top-level window, made before the loop that maps it; it only counts once the
    // manager lists it in _NET_CLIENT_LIST.
    xcb_window_t canary = xcb_generate_id(c);
    std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, canary, probe.root(), 0, 0, 50, 50, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    auto listed = [&] {
        auto list = probe.clients();
        return std::find(list.begin(), list.end(), canary) != list.end();
    };
    const double deadline = secondsNow() + 30;
    double nextMap = 0;
    // The canary is unmapped and mapped again at most once a second; a manager that exits ends the
    // wait early with a failure.
    const bool managing = waitOnProbe(probe, deadline, [&] {
        if (listed()) return true;
        if (wm->hasExited()) return false;
        if (secondsNow() >= nextMap) {
            xcb_unmap_window(c, canary);
            xcb_map_window(c, canary);
            xcb_flush(c);
            nextMap = secondsNow() + 1;
        }
        return false;
    });
    if (!managing) return std::unexpected(name + " did not take over the display");
    // Waiting until the canary leaves the client list means a test starts with only its own
    // windows listed. This wait shares the 30-second deadline with the canary wait.
    xcb_destroy_window(c, canary);
    xcb_flush(c);
    if (!waitOnProbe(probe, deadline, [&] { return !listed(); })) return std::unexpected(name + " kept the canary window");

    if (kind == WindowManagerKind::fluxbox) {
        // Fluxbox's first start tells in a message window that no wallpaper is set; a user
        // closes it.
        xcb_window_t message = XCB_NONE;
        auto find = [&] {
            message = XCB_NONE;
            for (auto w : probe.clients())
                if (probe.className(w) == "Xmessage") message = w;
            return message != XCB_NONE;
        };
        if (!waitOnProbe(probe, deadline, find)) return std::unexpected(std::string("fluxbox showed no wallpaper message"));
        // Killing the client closes the connection that owns the message window, which takes the
        // window with it.
        xcb_kill_client(c, message);
        xcb_flush(c);
        if (!waitOnProbe(probe, deadline, [&] { return !find(); })) return std::unexpected(std::string("the wallpaper message stayed"));
    }
    if (kind == WindowManagerKind::openboxPicom) {
        // The compositor is a separate child pushed after the manager, so it is stopped first at
        // teardown.
        auto picom = spawn({"picom"}, error);
        if (!picom) return std::unexpected("picom cannot start: " + error);
        managers_.push_back(std::move(picom));
    }
    // Both compositing kinds wait, on the same deadline, until some program owns the compositing
    // selection.
    if (kind == WindowManagerKind::openboxPicom || kind == WindowManagerKind::xfwm4Compositor)
        if (!waitOnProbe(probe, deadline, [&] { return probe.hasCompositor(); }))
            return std::unexpected(name + ": no compositing manager came up");
    return {};
}

// Managers stop newest first and the server last, so no manager loses its display while it is
// still running.
XServer::~XServer() {
    for (auto it = managers_.rbegin(); it != managers_.rend(); ++it) (*it)->stop();
    managers_.clear();
    if (xvfb_) xvfb_->stop();
    std::error_code ec;
    if (!home_.empty()) std::filesystem::remove_all(home_, ec);
}

}  // namespace mosaro::testing
