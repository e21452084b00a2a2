// Workspace switches and supervision ticks of the engine on a private Xvfb with openbox
// (its stock configuration), at 10, 50, 100 and 200 client windows (processes of 5 windows).
//
// - Switch: all windows on workspace 1; one iteration hides them (workspace 2) and shows
//   them again (workspace 1), each half timed until the window manager has carried it out
//   (every window's WM_STATE iconic, then normal again, as seen on a connection of the
//   benchmark's own). The floor is the least any client must ask of the window manager for
//   the same result, sent by the benchmark itself in one flush: to hide, one WM_CHANGE_STATE
//   (iconic) per window; to show, one _NET_WM_STATE change (hidden off) and one MapWindow per
//   window. Everything Mosaro sends on top (reads, marks, moves) counts against it. Every
//   half, Mosaro's and the floor's, starts on a settled desktop: the server quiet for 0.1 s
//   (openbox animates frames for a while after it has set the states). The counters give
//   both halves, their ratios, and the engine's own CPU time per switch: its pass and its
//   handling of the events the switch causes, until the windows have their state, and in
//   all until the server is quiet again.
// - Tick: one supervision tick when nothing has changed (registry refresh and the tileable
//   filter), at 50 and 200 windows.
//
// Run with `make bench`; needs Xvfb and openbox.

#include <benchmark/benchmark.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "X11BenchClients.hpp"
#include "XServer.hpp"
#include "core/dispatch/CommandParser.hpp"
#include "core/support/MosaroLog.hpp"
#include "engine/WindowManager.hpp"
#include "platform/HeadlessPanelService.hpp"
#include "platform/linux/LoopApplicationService.hpp"
#include "platform/linux/PollLoop.hpp"
#include "platform/linux/SilentSoundService.hpp"
#include "platform/linux/XdgOpener.hpp"
#include "platform/x11/X11Platform.hpp"

namespace mosaro {
struct LayoutTestAccess {
    static void tick(WindowManager& e) { e.supervisionTick(); }
};
}  // namespace mosaro

namespace {

using namespace mosaro;
using namespace mosaro::platform;
using namespace mosaro::bench;
using Clock = std::chrono::steady_clock;

// CPU time of this thread in milliseconds: the engine and its X connection run on it; the
// benchmark's watcher has a thread of its own.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The benchmark's own view of the server, on a thread and a connection of its own: the
// ICCCM state of every window, kept up to date from PropertyNotify events. It wakes the main
// loop once the count it waits for is reached, so that waiting costs the engine nothing.
class Watcher {
public:
    Watcher(const std::string& display, PollLoop& loop) : loop_(loop) {
        c_ = xcb_connect(display.c_str(), nullptr);
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        wmState_ = intern(c_, "WM_STATE");
        // A window of its own to wake the thread with when it is to stop.
        stopWindow_ = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, stopWindow_, root_, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_flush(c_);
    }
    ~Watcher() {
        if (thread_.joinable()) {
            stop_ = true;
            xcb_client_message_event_t e{};
            e.response_type = XCB_CLIENT_MESSAGE;
            e.format = 32;
            e.window = stopWindow_;
            xcb_send_event(c_, 0, stopWindow_, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
            xcb_flush(c_);
            thread_.join();
        }
        xcb_disconnect(c_);
    }
    // XCB connections are thread-safe: the benchmark sends the floor's requests on this one.
    xcb_connection_t* xcb() const { return c_; }
    xcb_window_t root() const { return root_; }

    void follow(const std::vector<xcb_window_t>& windows) {
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        for (auto w : windows) xcb_change_window_attributes(c_, w, XCB_CW_EVENT_MASK, &mask);
        // The frames of the window manager: it animates them after a switch.
        const std::uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &rootMask);
        read(std::set<xcb_window_t>(windows.begin(), windows.end()));
        thread_ = std::thread([this] { run(); });
    }
    bool waitUntilIconic(std::size_t count, double seconds = 30) {
        target_ = count;
        waiting_ = true;
        const bool reached = loop_.runUntil([&] { return iconic_.load() == count; }, Duration(seconds));
        waiting_ = false;
        return reached;
    }
    // Until the server has been quiet for `quiet`: the window manager has finished what the
    // last switch started (openbox animates frames for a while after the states are set),
    // and the engine has handled every notice of it.
    void waitUntilQuiet(double quiet = 0.1, double seconds = 5) {
        const auto start = Clock::now();
        while (Clock::now() - start < std::chrono::duration<double>(seconds)) {
            const auto since = Clock::now() - Clock::time_point(Clock::duration(lastEvent_.load()));
            if (since >= std::chrono::duration<double>(quiet)) return;
            loop_.runUntil([] { return false; }, Duration(quiet) - std::chrono::duration_cast<Duration>(since));
        }
    }

private:
    void run() {
        while (auto* e = xcb_wait_for_event(c_)) {
            lastEvent_ = Clock::now().time_since_epoch().count();
            std::set<xcb_window_t> stale;
            for (auto* event = e; event; event = xcb_poll_for_queued_event(c_)) {
                if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
                    auto* p = reinterpret_cast<xcb_property_notify_event_t*>(event);
                    if (p->atom == wmState_ && states_.contains(p->window)) stale.insert(p->window);
                }
                std::free(event);
            }
            if (stop_) return;
            read(stale);
            // Wakes the loop once, when the count it waits for is reached.
            if (iconic_.load() == target_.load() && waiting_.exchange(false)) loop_.postToMain([] {});
        }
    }
    // Pipelined: every request before the first reply.
    void read(const std::set<xcb_window_t>& windows) {
        std::vector<std::pair<xcb_window_t, xcb_get_property_cookie_t>> cookies;
        for (auto w : windows) cookies.emplace_back(w, xcb_get_property(c_, 0, w, wmState_, wmState_, 0, 2));
        for (auto& [w, cookie] : cookies) {
            auto* r = xcb_get_property_reply(c_, cookie, nullptr);
            states_[w] = r && r->format == 32 && xcb_get_property_value_length(r) >= 4 &&
                         *static_cast<const std::uint32_t*>(xcb_get_property_value(r)) == XCB_ICCCM_WM_STATE_ICONIC;
            std::free(r);
        }
        std::size_t n = 0;
        for (const auto& [w, iconic] : states_) n += iconic ? 1 : 0;
        iconic_ = n;
    }

    PollLoop& loop_;
    xcb_connection_t* c_;
    xcb_window_t root_;
    xcb_atom_t wmState_;
    xcb_window_t stopWindow_;
    std::map<xcb_window_t, bool> states_;  // the watcher thread's own
    std::atomic<std::size_t> iconic_{0};
    std::atomic<std::size_t> target_{0};
    std::atomic<bool> waiting_{false};
    std::atomic<bool> stop_{false};
    std::atomic<Clock::rep> lastEvent_{0};
    std::thread thread_;
};

struct Session {
    std::unique_ptr<testing::XServer> server;
    std::vector<pid_t> children;
    PollLoop loop;
    std::unique_ptr<x11::X11Platform> x11;
    std::unique_ptr<Watcher> watcher;
    std::vector<xcb_window_t> windows;
    std::filesystem::path configDirectory;
    XdgOpener opener{loop};
    NoProcesses processes;
    NoLoginItem loginItem;
    SilentSoundService sound;
    HeadlessPanelService panels;
    LoopApplicationService application{loop};
    std::unique_ptr<WindowManager> engine;
    std::string error;

    explicit Session(int count) {
        auto started = testing::XServer::start(1920, 1080);
        if (!started) {
            error = started.error();
            return;
        }
        server = std::move(*started);
        for (int i = 0; i < count / windowsPerProcess; ++i) {
            pid_t pid = fork();
            if (pid == 0) runClient(server->display(), i);
            children.push_back(pid);
        }
        auto platform = x11::X11Platform::connect(loop, server->display());
        if (!platform) {
            error = platform.error();
            return;
        }
        x11 = std::move(*platform);
        if (!loop.runUntil([&] { return x11->desktop().clients().size() == std::size_t(count); }, Duration(60))) {
            error = "openbox did not manage the benchmark's windows";
            return;
        }
        windows = x11->desktop().clients();
        watcher = std::make_unique<Watcher>(server->display(), loop);
        watcher->follow(windows);
        char pattern[] = "/tmp/mosaro-bench-XXXXXX";
        configDirectory = mkdtemp(pattern);
        // A grid gives every one of 200 windows a tile it can take.
        std::ofstream(configDirectory / "mosaro.conf") << "general {\n    layout = grid\n    hide_strategy = offscreen\n}\n";
        MosaroLog::setSink([](const LogRecord&) {});
        engine = std::make_unique<WindowManager>(x11->platform({opener, processes, loginItem, sound, application, panels}),
                                                 configDirectory);
        engine->start();
        loop.runUntil([] { return false; }, Duration(1.0));  // let the first layout settle
    }
    ~Session() {
        engine.reset();
        watcher.reset();
        x11.reset();
        for (auto pid : children) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        server.reset();
        MosaroLog::setSink({});
        std::error_code ec;
        if (!configDirectory.empty()) std::filesystem::remove_all(configDirectory, ec);
    }

    void perform(const std::string& text) {
        if (auto command = CommandParser::parseTail(text)) engine->perform(*command, OperationSource::remoteControl);
    }
};

Session& session(int count) {
    static std::map<int, std::unique_ptr<Session>> sessions;
    auto& s = sessions[count];
    if (!s) {
        sessions.clear();  // one X server at a time
        sessions[count] = std::make_unique<Session>(count);
        return *sessions[count];
    }
    return *s;
}

double since(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }


// Mosaro's switch against the least the window manager must be asked for the same result.
void WorkspaceSwitch(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    auto& s = session(count);
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    auto* c = s.watcher->xcb();
    const xcb_atom_t changeState = intern(c, "WM_CHANGE_STATE"), netState = intern(c, "_NET_WM_STATE"),
                     hiddenState = intern(c, "_NET_WM_STATE_HIDDEN");
    auto send = [&](xcb_window_t w, xcb_atom_t type, std::array<std::uint32_t, 5> data) {
        xcb_client_message_event_t e{};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = w;
        e.type = type;
        std::copy(data.begin(), data.end(), e.data.data32);
        xcb_send_event(c, 0, s.watcher->root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&e));
    };
    // Each switch starts on a settled desktop: every state set, every animation over, every
    // notice handled by the engine (that is part of what a switch costs it).
    auto settle = [&] { s.watcher->waitUntilQuiet(); };

    // Per switch; the counters report medians (one slow switch on a busy machine says little).
    std::vector<double> mosaroHide, mosaroShow, floorHide, floorShow, hidePass, showPass, engineCpu, switchCpu;
    std::uint64_t hideTrips = 0, showTrips = 0;
    std::int64_t n = 0;
    for (auto _ : state) {
        const double cpuStart = threadCpuMs();
        auto trips = s.x11->desktop().roundTrips();
        auto start = Clock::now();
        s.perform("workspace, 2");
        hidePass.push_back(since(start));
        hideTrips += s.x11->desktop().roundTrips() - trips;
        if (!s.watcher->waitUntilIconic(s.windows.size())) state.SkipWithError("the windows were not hidden");
        mosaroHide.push_back(since(start));
        double cpuInSwitch = threadCpuMs() - cpuStart;
        state.PauseTiming();
        settle();
        state.ResumeTiming();
        trips = s.x11->desktop().roundTrips();
        const double cpuShow = threadCpuMs();
        start = Clock::now();
        s.perform("workspace, 1");
        showPass.push_back(since(start));
        showTrips += s.x11->desktop().roundTrips() - trips;
        if (!s.watcher->waitUntilIconic(0)) state.SkipWithError("the windows were not shown");
        mosaroShow.push_back(since(start));
        cpuInSwitch += threadCpuMs() - cpuShow;
        switchCpu.push_back(cpuInSwitch);
        state.PauseTiming();
        settle();
        engineCpu.push_back(threadCpuMs() - cpuStart);

        // The floor, sent by us in one flush each.
        start = Clock::now();
        for (auto w : s.windows) send(w, changeState, {XCB_ICCCM_WM_STATE_ICONIC, 0, 0, 0, 0});
        xcb_flush(c);
        s.watcher->waitUntilIconic(s.windows.size());
        floorHide.push_back(since(start));
        settle();
        start = Clock::now();
        for (auto w : s.windows) {
            send(w, netState, {0, hiddenState, 0, 2, 0});
            xcb_map_window(c, w);
        }
        xcb_flush(c);
        s.watcher->waitUntilIconic(0);
        floorShow.push_back(since(start));
        settle();
        state.ResumeTiming();
        ++n;
    }
    if (n == 0) return;
    const double d = static_cast<double>(n);
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        const auto m = v.size() / 2;
        return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
    };
    state.counters["windows"] = count;
    state.counters["hide_ms"] = median(mosaroHide);
    state.counters["show_ms"] = median(mosaroShow);
    state.counters["floor_hide_ms"] = median(floorHide);
    state.counters["floor_show_ms"] = median(floorShow);
    state.counters["ratio_hide"] = median(mosaroHide) / median(floorHide);
    state.counters["ratio_show"] = median(mosaroShow) / median(floorShow);
    // Blocking round trips of the engine's own switch (the pass, not the waiting after it).
    state.counters["hide_trips"] = static_cast<double>(hideTrips) / d;
    state.counters["show_trips"] = static_cast<double>(showTrips) / d;
    // The engine's own pass (until its requests are sent), within the times above.
    state.counters["hide_pass_ms"] = median(hidePass);
    state.counters["show_pass_ms"] = median(showPass);
    // The engine's CPU time for both halves: its passes and its handling of every event
    // the switch caused, until the windows had settled; and that against its two passes.
    state.counters["engine_cpu_ms"] = median(engineCpu);
    // Of that, the part until the windows had their new state (the rest is the window
    // manager's aftermath: animations, and the engine reading ahead what they changed).
    state.counters["engine_cpu_switch_ms"] = median(switchCpu);
    state.counters["cpu_per_pass"] = median(engineCpu) / (median(hidePass) + median(showPass));
}
BENCHMARK(WorkspaceSwitch)->Arg(10)->Arg(50)->Arg(200)->Iterations(31)->Unit(benchmark::kMillisecond);

// One supervision tick when nothing has changed.
void SupervisionTick(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    auto& s = session(count);
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    for (auto _ : state) LayoutTestAccess::tick(*s.engine);
    state.counters["windows"] = static_cast<double>(s.engine->registry().count());
}
BENCHMARK(SupervisionTick)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
