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

#include "X11BenchClients.hpp"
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
using namespace mosaro::bench;

// Ten processes of windowsPerProcess windows each give the 50 windows the benchmarks run over.
constexpr int clientProcesses = 10;

// Members are declared so that loop exists before the services built with it; the destructor then
// tears down in reverse of setup.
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
    // Non-empty when setup stopped part way; both benchmarks then skip with this text.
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
            // runClient never returns, so only the parent reaches push_back.
            if (pid == 0) runClient(server->display(), i);
            children.push_back(pid);
        }
        auto platform = x11::X11Platform::connect(loop, server->display());
        if (!platform) {
            error = platform.error();
            return;
        }
        x11 = std::move(*platform);
        // The engine starts only after the backend sees all 50 clients (10 × 5) managed by the
        // window manager, waiting up to 30 s.
        if (!loop.runUntil([&] { return x11->desktop().clients().size() == std::size_t(clientProcesses * windowsPerProcess); }, Duration(30))) {
            error = "openbox did not manage the benchmark's windows";
            return;
        }
        char pattern[] = "/tmp/mosaro-bench-XXXXXX";
        configDirectory = mkdtemp(pattern);
        // Log records are discarded so that logging does not weigh on the timings.
        MosaroLog::setSink([](const LogRecord&) {});
        engine = std::make_unique<WindowManager>(x11->platform({opener, processes, loginItem, sound, application, panels}), configDirectory);
        engine->start();
        // The predicate never holds, so this just runs the loop for half a second.
        loop.runUntil([] { return false; }, Duration(0.5));  // let the first layout settle
    }
    ~Session() {
        // The engine goes before the backend it uses, and the clients before the server they are
        // connected to.
        engine.reset();
        x11.reset();
        for (auto pid : children) {
            // waitpid reaps each child after SIGTERM so none is left behind.
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        server.reset();
        MosaroLog::setSink({});
        std::error_code ec;
        // The path is empty when setup stopped before the directory was made.
        if (!configDirectory.empty()) std::filesystem::remove_all(configDirectory, ec);
    }
};

// Built on first use and shared by both benchmarks, so the server and its clients start once per
// run; the static is destroyed at program exit.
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
    // The count from the last iteration is the one reported.
    std::size_t registered = 0;
    for (auto _ : state) {
        // The timed work is what a quiet tick does: refresh the registry, then filter the tileable
        // windows.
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
    // The window list is taken once from the session's backend; every fresh backend reads these
    // same windows.
    for (auto w : s.x11->desktop().clients()) elements.push_back(ElementRef{w});
    for (auto _ : state) {
        // A new connection each iteration means nothing is cached, so the reads below go to the
        // server in full.
        auto fresh = x11::X11Platform::connect(s.loop, s.server->display());
        auto apps = (*fresh)->windows().runningApplications();
        auto attributes = (*fresh)->windows().attributes(elements);
        benchmark::DoNotOptimize(apps);
        benchmark::DoNotOptimize(attributes);
        // Dropping the backend is left out of the timing, which then covers only the connect and
        // the two reads.
        state.PauseTiming();
        fresh->reset();
        state.ResumeTiming();
    }
    state.counters["windows"] = static_cast<double>(elements.size());
}
BENCHMARK(ColdAttributeBatch)->Unit(benchmark::kMicrosecond);

}  // namespace
