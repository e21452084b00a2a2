#pragma once
// A small desktop for command tests: two displays side by side (A at the origin, B to its
// right, 1000 × 800 each), one application "Editor" with two tiled windows on display A
// (w1 left half, w2 right half) and a floating window w3 on display B. w1 is focused. The
// engine is not started: the registry is refreshed and the model built by hand, so the
// commands meet exactly this state.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/support/MosaroLog.hpp"
#include "engine/WindowManager.hpp"
#include "platform/sim/SimDesktop.hpp"

namespace mosaro::testing {

struct CommandScene {
    CommandScene() {
        char pattern[] = "/tmp/mosaro-command-XXXXXX";
        root = mkdtemp(pattern);
        desktop.setScreens({platform::sim::SimDesktop::screen(Rect{0, 0, 1000, 800}, "A", 1),
                            platform::sim::SimDesktop::screen(Rect{1000, 0, 1000, 800}, "B", 2)},
                           false);
        app = desktop.addApplication("Editor");
        e1 = desktop.addWindow(app, platform::sim::SimWindowSpec::at(Rect{0, 0, 500, 800}, "one"));
        e2 = desktop.addWindow(app, platform::sim::SimWindowSpec::at(Rect{500, 0, 500, 800}, "two"));
        e3 = desktop.addWindow(app, platform::sim::SimWindowSpec::at(Rect{1200, 100, 400, 300}, "three"));
        engine = std::make_unique<WindowManager>(desktop.platform(), root);
        engine->refreshDisplays();
        engine->registry().refresh();
        WorkspaceState s(10);
        for (const char* id : {"w1", "w2", "w3"}) s.insert(WindowID(id), std::nullopt, false, WorkspaceState::InsertPosition::back);
        s.floating.insert(WindowID("w3"));
        s.focus(WindowID("w1"));
        engine->state.set(s);
        desktop.clearWrites();
        log.clear();
    }
    ~CommandScene() {
        engine.reset();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    WindowManager& e() { return *engine; }
    void focus(const char* id) {
        auto s = *engine->state;
        s.focus(WindowID(id));
        engine->state.set(s);
    }
    void run(const Command& command) { engine->perform(command, OperationSource::keyboard); }
    std::vector<WindowOperationRecord> records() const {
        auto list = engine->history->newestFirst();
        return {list.rbegin(), list.rend()};
    }
    std::vector<std::string> linesOf(std::string_view category) const {
        std::vector<std::string> out;
        for (const auto& r : log.records())
            if (r.category == category) out.push_back(r.message);
        return out;
    }
    bool logged(std::string_view message) const {
        for (const auto& r : log.records())
            if (r.message == message) return true;
        return false;
    }

    std::filesystem::path root;
    platform::sim::VirtualClock clock;
    platform::sim::SimDesktop desktop{clock};
    ScopedLogCapture log;
    std::unique_ptr<WindowManager> engine;
    pid_t app = 0;
    platform::ElementRef e1, e2, e3;
};

}  // namespace mosaro::testing
