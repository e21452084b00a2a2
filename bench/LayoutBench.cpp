// arrange() of every layout kind over growing window counts on a 2560 × 1440 display.
// Run with `make bench`; the "per_window" counter is the time of one arrange divided by the
// number of windows.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/layout/LayoutEngine.hpp"

namespace {

using namespace mosaro;

void arrangeKind(benchmark::State& state, LayoutKind kind) {
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<WindowID> windows;
    windows.reserve(n);
    for (std::size_t i = 1; i <= n; ++i) windows.emplace_back("w" + std::to_string(i));
    LayoutOptions options = LayoutOptions::defaults();
    options.focusedIndex = static_cast<std::int64_t>(n / 2);  // scrolls the strip when it is wider than the area
    const Rect area{0, 25, 2560, 1415};
    const LayoutEngine& engine = LayoutRegistry::engine(kind);
    for (auto _ : state) {
        FrameMap frames = engine.arrange(windows, area, options);
        benchmark::DoNotOptimize(frames);
    }
    state.counters["per_window"] = benchmark::Counter(static_cast<double>(n),
                                                      benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}

void registerAll() {
    for (LayoutKind kind : allCases<LayoutKind>()) {
        const std::string name = "arrange/" + std::string(configToken(kind));
        benchmark::RegisterBenchmark(name.c_str(), arrangeKind, kind)->Arg(1)->Arg(10)->Arg(100)->Arg(1000);
    }
}

const int registered = (registerAll(), 0);

}  // namespace
