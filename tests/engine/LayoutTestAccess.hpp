#pragma once
// Reaches the engine-internal operations of adoption, supervision, layout and parking, and
// a fixture that starts an engine over the in-memory desktop with windows of a few
// applications.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "EngineFixture.hpp"
#include "core/layout/LayoutEngine.hpp"

namespace mosaro {

struct LayoutTestAccess {
    static void applyLayout(WindowManager& e, bool stabilising) { e.applyLayout(e.forcedSplitOverride_, stabilising); }
    static void restoreAllWindows(WindowManager& e) { e.restoreAllWindows(); }
    static WorkspaceState::InsertPosition newWindowPosition(const WindowManager& e) { return e.newWindowPosition(); }
    static const std::map<std::int64_t, std::int64_t>& centeredRightCounts(const WindowManager& e) {
        return e.centeredRightCounts_;
    }
    static const std::set<WindowID>& lastTiledSignature(const WindowManager& e) { return e.lastTiledSignature_; }
    static const std::optional<WindowID>& previouslyFocused(const WindowManager& e) { return e.previouslyFocused_; }
};

namespace testing {

class WindowFlowFixture : public EngineFixture {
protected:
    static constexpr platform::Duration tickPeriod{0.7};

    // Starts the engine (activation adopts every window already open).
    WindowManager& startEngine() {
        auto& e = makeEngine();
        e.start();
        return e;
    }
    void configure(const std::function<void(MosaroConfig&)>& change) { engine->config.modify(change); }
    void changeState(const std::function<void(WorkspaceState&)>& change) { engine->state.modify(change); }
    // What a command does after changing the model: one layout pass under its source.
    void relayout(OperationSource source = OperationSource::keyboard, bool stabilising = false) {
        engine->runUnder(source, [&] { LayoutTestAccess::applyLayout(*engine, stabilising); });
    }
    void tick() { clock.advance(tickPeriod); }

    platform::ElementRef open(pid_t app, Rect frame = {100, 100, 800, 600}, std::string title = {}) {
        return desktop.addWindow(app, platform::sim::SimWindowSpec::at(frame, std::move(title)));
    }
    WindowID idOf(platform::ElementRef element) const {
        auto window = engine->registry().window(element);
        return window ? window->id() : WindowID("?");
    }
    AXWindowRef windowOf(platform::ElementRef element) const { return engine->registry().window(element); }
    const WorkspaceState& model() const { return *engine->state; }

    std::vector<WindowOperationRecord> records() const {
        const auto& all = engine->history->records();
        return {all.begin(), all.end()};
    }
    std::vector<WindowOperationRecord> recordsOf(WindowOperation::Kind kind) const {
        std::vector<WindowOperationRecord> out;
        for (const auto& r : engine->history->records())
            if (r.operation.kind == kind) out.push_back(r);
        return out;
    }
    static std::vector<WindowID> idsOf(const WindowOperationRecord& record) {
        std::vector<WindowID> ids;
        for (const auto& w : record.windows) ids.push_back(w.id);
        return ids;
    }
    // The frames the layout engine gives these windows on an area under the configuration.
    FrameMap expectedFrames(LayoutKind kind, const std::vector<WindowID>& windows, const Rect& area) const {
        return LayoutRegistry::engine(kind).arrange(windows, area, engine->config->layoutOptions());
    }

    // The primary screen of the in-memory desktop: 1440 × 900 with a 25-point menu bar.
    static constexpr Rect primary{0, 0, 1440, 900};
    static constexpr Rect primaryUsable{0, 25, 1440, 875};
};

}  // namespace testing
}  // namespace mosaro
