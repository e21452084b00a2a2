// The engine's periodic and per-command work over the in-memory desktop, whose own cost is
// close to nothing: one supervision tick that finds nothing changed, and one full layout
// pass, each with 50 windows (the pass also with the MCP server's details in the status).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/support/MosaroLog.hpp"
#include "engine/WindowManager.hpp"
#include "platform/sim/SimDesktop.hpp"

namespace mosaro {

// The engine-internal layout pass, reached as the engine tests reach it.
struct LayoutTestAccess {
    static void applyLayout(WindowManager& e, bool stabilising) { e.applyLayout(e.forcedSplitOverride_, stabilising); }
};

}  // namespace mosaro

namespace {

using namespace mosaro;
using namespace mosaro::platform;
using namespace mosaro::platform::sim;

class Desk {
public:
    Desk(int applications, int windowsEach, bool twoDisplays) {
        MosaroLog::setSink([](const LogRecord&) {});
        char pattern[] = "/tmp/mosaro-bench-XXXXXX";
        root_ = mkdtemp(pattern);
        if (twoDisplays)
            desktop.setScreens({SimDesktop::screen({0, 0, 1440, 900}, "Built-in Display", 0, 25),
                                SimDesktop::screen({1440, 0, 2560, 1440}, "Studio Display", 7)},
                               false);
        for (int a = 0; a < applications; ++a) {
            const pid_t app = desktop.addApplication("App " + std::to_string(a));
            for (int w = 0; w < windowsEach; ++w) {
                // Half of the windows on each display when there are two.
                const double x = twoDisplays && a % 2 == 1 ? 1600 : 100;
                desktop.addWindow(app, SimWindowSpec::at({x + 10 * w, 100.0 + 10 * w, 800, 600}));
            }
        }
        engine = std::make_unique<WindowManager>(desktop.platform(), root_);
        engine->start();
        clock.advance(Duration(1.4));  // settle: two ticks
        desktop.clearWrites();
    }
    ~Desk() {
        engine.reset();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
        MosaroLog::setSink({});
    }

    VirtualClock clock;
    SimDesktop desktop{clock};
    std::unique_ptr<WindowManager> engine;

private:
    std::filesystem::path root_;
};

void supervisionTick(benchmark::State& state) {
    Desk desk(10, 5, false);
    const auto before = desk.engine->history->records().size();
    for (auto _ : state) desk.clock.advance(Duration(0.7));
    if (desk.engine->history->records().size() != before || !desk.desktop.writes().empty())
        state.SkipWithError("a quiet tick changed something");
    state.counters["windows"] = static_cast<double>(desk.engine->registry().count());
}
BENCHMARK(supervisionTick)->Unit(benchmark::kMicrosecond);

void layoutPass(benchmark::State& state) {
    Desk desk(10, 5, true);
    for (auto _ : state) {
        LayoutTestAccess::applyLayout(*desk.engine, false);
        desk.desktop.clearWrites();  // the write log would grow without end
    }
    state.counters["windows"] = static_cast<double>(desk.engine->currentFrames().size());
    state.counters["displays"] = static_cast<double>(desk.engine->displays->size());
}
BENCHMARK(layoutPass)->Unit(benchmark::kMicrosecond);

// The same pass while the MCP server is on: the status then carries every window's title and
// frame; those that change unannounced are read again at most once a second.
void layoutPassWithMCPDetails(benchmark::State& state) {
    Desk desk(10, 5, true);
    desk.engine->config.modify([](MosaroConfig& c) { c.general.mcpServerEnabled = true; });
    for (auto _ : state) {
        LayoutTestAccess::applyLayout(*desk.engine, false);
        desk.desktop.clearWrites();
    }
    state.counters["windows"] = static_cast<double>(desk.engine->currentFrames().size());
}
BENCHMARK(layoutPassWithMCPDetails)->Unit(benchmark::kMicrosecond);

}  // namespace
