// One supervision tick of the engine over 50 client windows (10 processes with 5 windows
// each) on a private Xvfb with openbox: the registry refresh and the tileable filter, which
// is what a tick does when nothing has changed. The cold variant connects a backend that
// has nothing cached and reads the applications and the attributes of all 50 windows (the
// start-up, or a tick after every client changed at once). Run with `make bench`; needs
// Xvfb and openbox.

#include <benchmark/benchmark.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "XServer.hpp"
#include "core/support/MosaroLog.hpp"
#include "engine/WindowManager.hpp"
#include "platform/HeadlessPanelService.hpp"
#include "platform/linux/LoopApplicationService.hpp"
#include "platform/linux/PollLoop.hpp"
#include "platform/linux/SilentSoundService.hpp"
#include "platform/linux/XdgOpener.hpp"
#include "platform/x11/X11Platform.hpp"

namespace {

using namespace mosaro;
using namespace mosaro::platform;

constexpr int clientProcesses = 10;
constexpr int windowsPerProcess = 5;

class NoProcesses final : public ProcessService {
public:
    void run(const ChildSpec&, std::function<void(ChildResult)> done) override {
        if (done) done(ChildResult{0, false, true, {}});
    }
    bool isExecutable(const std::string&) override { return false; }
    std::optional<std::string> environment(const std::string&) override { return std::nullopt; }
};

class NoLoginItem final : public LoginItemService {
public:
    LoginItemStatus status() override { return LoginItemStatus::notFound; }
    std::expected<void, std::string> setEnabled(bool) override { return std::unexpected(std::string("none")); }
};

// A client process with a few plain windows; it lives until its parent does.
[[noreturn]] void runClient(const std::string& display, int index) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(c)) _exit(1);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    auto atom = [&](const char* name) {
        auto* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        xcb_atom_t a = r ? r->atom : XCB_NONE;
        std::free(r);
        return a;
    };
    const xcb_atom_t pidAtom = atom("_NET_WM_PID"), typeAtom = atom("_NET_WM_WINDOW_TYPE"), normal = atom("_NET_WM_WINDOW_TYPE_NORMAL");
    const std::uint32_t pid = static_cast<std::uint32_t>(getpid());
    const std::string wmClass = "bench" + std::to_string(index) + '\0' + "Bench" + std::to_string(index) + '\0';
    for (int w = 0; w < windowsPerProcess; ++w) {
        xcb_window_t id = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, id, screen->root, 0, 0, 300, 200, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, 0, nullptr);
        const std::string title = "Bench " + std::to_string(index) + "." + std::to_string(w);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(title.size()),
                            title.data());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            static_cast<std::uint32_t>(wmClass.size()), wmClass.data());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, pidAtom, XCB_ATOM_CARDINAL, 32, 1, &pid);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, typeAtom, XCB_ATOM_ATOM, 32, 1, &normal);
        xcb_map_window(c, id);
    }
    xcb_flush(c);
    while (auto* e = xcb_wait_for_event(c)) std::free(e);
    _exit(0);
}

struct Session {
    std::unique_ptr<testing::XServer> server;
    std::vector<pid_t> children;
    PollLoop loop;
    std::unique_ptr<x11::X11Platform> x11;
    std::filesystem::path configDirectory;
    XdgOpener opener{loop};
    NoProcesses processes;
    NoLoginItem loginItem;
    SilentSoundService sound;
    HeadlessPanelService panels;
    LoopApplicationService application{loop};
    std::unique_ptr<WindowManager> engine;
    std::string error;

    Session() {
        auto started = testing::XServer::start(1920, 1080);
        if (!started) {
            error = started.error();
            return;
        }
        server = std::move(*started);
        for (int i = 0; i < clientProcesses; ++i) {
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
        if (!loop.runUntil([&] { return x11->desktop().clients().size() == std::size_t(clientProcesses * windowsPerProcess); }, Duration(30))) {
            error = "openbox did not manage the benchmark's windows";
            return;
        }
        char pattern[] = "/tmp/mosaro-bench-XXXXXX";
        configDirectory = mkdtemp(pattern);
        MosaroLog::setSink([](const LogRecord&) {});
        engine = std::make_unique<WindowManager>(x11->platform({opener, processes, loginItem, sound, application, panels}), configDirectory);
        engine->start();
        loop.runUntil([] { return false; }, Duration(0.5));  // let the first layout settle
    }
    ~Session() {
        engine.reset();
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
};

Session& session() {
    static Session s;
    return s;
}

void SupervisionTickUnchanged(benchmark::State& state) {
    auto& s = session();
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    std::size_t registered = 0;
    for (auto _ : state) {
        auto delta = s.engine->registry().refresh();
        auto tiled = s.engine->tileableActiveWindows();
        benchmark::DoNotOptimize(delta);
        benchmark::DoNotOptimize(tiled);
        registered = s.engine->registry().count();
    }
    state.counters["windows"] = static_cast<double>(registered);
}
BENCHMARK(SupervisionTickUnchanged)->Unit(benchmark::kMicrosecond);

void ColdAttributeBatch(benchmark::State& state) {
    auto& s = session();
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    std::vector<ElementRef> elements;
    for (auto w : s.x11->desktop().clients()) elements.push_back(ElementRef{w});
    for (auto _ : state) {
        auto fresh = x11::X11Platform::connect(s.loop, s.server->display());
        auto apps = (*fresh)->windows().runningApplications();
        auto attributes = (*fresh)->windows().attributes(elements);
        benchmark::DoNotOptimize(apps);
        benchmark::DoNotOptimize(attributes);
        state.PauseTiming();
        fresh->reset();
        state.ResumeTiming();
    }
    state.counters["windows"] = static_cast<double>(elements.size());
}
BENCHMARK(ColdAttributeBatch)->Unit(benchmark::kMicrosecond);

}  // namespace
