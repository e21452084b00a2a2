// Adoption of new windows under the window rules: which workspace a window enters, where in
// its list, whether it floats (centred when its application already has a window), and the
// frame it is brought back to after parking.
#include <fmt/format.h>

#include "core/layout/DisplayAssignment.hpp"
#include "core/support/MosaroLog.hpp"
#include "core/support/Numbers.hpp"
#include "core/support/Text.hpp"
#include "core/workspace/SecondaryWindowPlacement.hpp"
#include "engine/WindowManager.hpp"

namespace mosaro {

namespace {

using Rule = MosaroConfig::WindowRule;
using Action = Rule::Action;

// The workspace a `workspace` rule names: its argument as a decimal integer within
// 1…count. Anything else (no argument, a word, a number outside the workspaces) means the
// active workspace, so that the window is never left in no workspace at all.
std::optional<std::int64_t> ruleWorkspace(const Rule& rule, std::int64_t count) {
    if (!rule.argument) return std::nullopt;
    auto number = numbers::parseInt64(text::trimView(*rule.argument));
    if (!number || *number < 1 || *number > count) return std::nullopt;
    return number;
}

}  // namespace

void WindowManager::adopt(const std::vector<AXWindowRef>& windows, bool justAppeared) {
    for (const auto& window : windows) {
        const WindowID& id = window->id();
        const bool hasManagedWindow = justAppeared && applicationHasManagedWindow(*window);
        auto resolution = SecondaryWindowPlacement::resolve(window->applicationName(), hasManagedWindow, config->rules);
        const std::optional<Rule>& rule = resolution.rule;

        if (resolution.kind == SecondaryWindowPlacement::Resolution::Kind::centered) {
            state.modify([&](WorkspaceState& s) {
                s.insert(id, std::nullopt, false, WorkspaceState::InsertPosition::back);
                s.toggleFloating(id);
            });
            center(*window);
        } else if (!rule || rule->action == Action::tile) {
            auto position = newWindowPosition();
            state.modify([&](WorkspaceState& s) { s.insert(id, std::nullopt, false, position); });
        } else if (rule->action == Action::float_) {
            auto position = newWindowPosition();
            state.modify([&](WorkspaceState& s) {
                s.insert(id, std::nullopt, false, position);
                s.toggleFloating(id);
            });
        } else if (rule->action == Action::ignore) {
            // Never registered again while the window exists: no new identifier, adoption
            // and relayout at every supervision tick.
            registry_.ignore(id);
            continue;
        } else if (rule->action == Action::workspace) {
            auto target = ruleWorkspace(*rule, state->workspaceCount());
            state.modify([&](WorkspaceState& s) { s.insert(id, target, false, WorkspaceState::InsertPosition::back); });
        } else {  // master (a center rule always resolves as centered or not at all)
            const bool takesFront = state->tiledActiveWindows().empty();
            state.modify([&](WorkspaceState& s) {
                s.insert(id, std::nullopt, false,
                         takesFront ? WorkspaceState::InsertPosition::front : WorkspaceState::InsertPosition::back);
            });
            if (takesFront)
                MosaroLog::windows.info(
                    fmt::format("windowrule master: {} takes the free master slot", window->applicationName()));
        }

        window->restoreFrame = window->frameOrZero();
        recordAdoption(*window, rule);
    }
    if (!state->focused) {
        const auto& list = state->activeWindows();
        if (!list.empty()) focus(list.back());
    }
}

WorkspaceState::InsertPosition WindowManager::newWindowPosition() const {
    const LayoutKind kind = layoutKind(state->focused);
    if (hasMasterSlot(kind) && !config->master.pinned) return state->insertPosition(config->master.newStatus);
    return WorkspaceState::InsertPosition::back;
}

bool WindowManager::applicationHasManagedWindow(const AXWindow& besides) const {
    const auto managed = state->allManagedWindows();
    for (const auto& other : registry_.all()) {
        if (other->id() == besides.id() || other->processIdentifier() != besides.processIdentifier()) continue;
        if (managed.contains(other->id())) return true;
    }
    return false;
}

void WindowManager::recordAdoption(const AXWindow& window, const std::optional<MosaroConfig::WindowRule>& rule) {
    std::optional<std::string> detail;
    if (rule) detail = fmt::format("windowrule = {}, {}", configToken(rule->action), rule->appPattern);
    record(WindowOperation::adopted(), {window.id()}, detail);
}

void WindowManager::center(const AXWindow& window) {
    const auto areas = displayLayout_.usableAreas();
    if (areas.empty()) return;
    const Rect frame = window.frameOrZero();
    const std::size_t display = DisplayAssignment::displayIndex(frame, areas);
    const Rect target = SecondaryWindowPlacement::centeredFrame(frame.size(), areas[display]);
    if (target.width != frame.width || target.height != frame.height) {
        window.setFrame(target);
    } else {
        window.setPosition(target.origin());
    }
    MosaroLog::windows.info(fmt::format("windowrule center: {} {} floats centred on display {}",
                                        window.applicationName(), window.id().rawValue, display));
}

}  // namespace mosaro
