// The history tab of the diagnostics window while window operations are recorded: one new
// record appended to a full history (2000 records) with the tab open, under no filter and
// under a search. The tab inserts the new row and drops the oldest; it must not rebuild its
// table, which would stall every window operation while the window is open.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableView>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/diagnostics/HistoryTab.hpp"
#include "core/support/MosaroLog.hpp"
#include "engine/WindowManager.hpp"
#include "platform/sim/SimDesktop.hpp"

namespace {

using namespace mosaro;

// One application for the whole run, drawn offscreen.
QApplication& application() {
    static int argc = 1;
    static char name[] = "mosaro_bench";
    static char* argv[] = {name, nullptr};
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication app(argc, argv);
    return app;
}

class OpenHistory {
public:
    OpenHistory() {
        application();
        MosaroLog::setSink([](const LogRecord&) {});
        char pattern[] = "/tmp/mosaro-bench-XXXXXX";
        root_ = mkdtemp(pattern);
        engine = std::make_unique<WindowManager>(desktop.platform(), root_);
        for (std::int64_t i = 0; i < engine->history->capacity(); ++i) append("Fenster " + std::to_string(i));
        tab = std::make_unique<app::diagnostics::HistoryTab>(*engine);
        tab->resize(760, 500);
        tab->show();
        QApplication::processEvents();
    }
    ~OpenHistory() {
        tab.reset();
        engine.reset();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
        MosaroLog::setSink({});
    }

    void append(const std::string& title) {
        const auto date = std::chrono::system_clock::time_point(std::chrono::seconds(1'797'413'400 + ++count_));
        engine->history.modify([&](WindowOperationLog& log) {
            log.append(WindowOperation::adopted(), OperationSource::windowAppeared, {{WindowID("w" + std::to_string(count_)), "Safari", title}},
                       std::nullopt, date);
        });
    }

    platform::sim::VirtualClock clock;
    platform::sim::SimDesktop desktop{clock};
    std::unique_ptr<WindowManager> engine;
    std::unique_ptr<app::diagnostics::HistoryTab> tab;

private:
    std::string root_;
    std::int64_t count_ = 0;
};

void BM_HistoryAppendToFullHistory(benchmark::State& state) {
    OpenHistory history;
    for (auto _ : state) {
        history.append("neu");
        benchmark::DoNotOptimize(history.tab->table()->model()->rowCount());
    }
}
BENCHMARK(BM_HistoryAppendToFullHistory)->Unit(benchmark::kMicrosecond);

void BM_HistoryAppendToFullHistoryUnderAFilter(benchmark::State& state) {
    OpenHistory history;
    history.tab->setFilter(app::diagnostics::InitiatorFilter::system);
    for (auto _ : state) {
        history.append("Fenster neu");
        benchmark::DoNotOptimize(history.tab->table()->model()->rowCount());
    }
}
BENCHMARK(BM_HistoryAppendToFullHistoryUnderAFilter)->Unit(benchmark::kMicrosecond);

}  // namespace
