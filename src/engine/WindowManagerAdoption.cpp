// Adoption of new windows under the window rules: which workspace a window enters, where in
// its list, whether it floats (centred when its application already has a window), and the
// frame it is brought back to after parking.
//
// A window managed before carries a memo (workspace, floating, place, last shown frame) on
// the desktop, written after every layout pass: when the window manager is replaced or
// restarted, or this process ends without letting go (killed), the window is taken back as
// it was, as far as the rules leave that open: the rules decide whether a window is taken
// in at all, and a `workspace`, `float` or `tile` rule what it names. A window that carries
// the hidden mark was hidden by this engine (or an earlier run), whoever manages it now, and
// is the engine's to show again.
#include <fmt/format.h>

#include <limits>

#include "core/display/ParkingSpot.hpp"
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

bool WindowManager::adoptFromMemo(AXWindow& window, const std::optional<Rule>& rule) {
    auto memo = window.readMemo();
    if (!memo) return false;
    window.memo = memo;
    const WindowID& id = window.id();
    std::int64_t target =
        memo->workspace >= 1 && memo->workspace <= state->workspaceCount() ? memo->workspace : state->activeWorkspace;
    bool floating = memo->floating;
    // What a rule decides, it decides also for a window managed before.
    if (rule && rule->action == Action::workspace)
        if (auto named = ruleWorkspace(*rule, state->workspaceCount())) target = *named;
    if (rule && rule->action == Action::float_) floating = true;
    if (rule && rule->action == Action::tile) floating = false;
    const bool placeKept = target == memo->workspace;
    state.modify([&](WorkspaceState& s) {
        if (!s.insert(id, target, false, WorkspaceState::InsertPosition::back)) return;
        if (placeKept) {
            // Its place: before the first window of the list that its memo puts after it.
            auto& list = s.windowsByWorkspace[target];
            list.pop_back();
            auto before = std::find_if(list.begin(), list.end(), [&](const WindowID& other) {
                auto w = registry_[other];
                return w && w->memo && w->memo->workspace == target && w->memo->order > memo->order;
            });
            list.insert(before, id);
        }
        if (floating) s.floating.insert(id);
    });
    return true;
}

void WindowManager::letGo(AXWindow& window, const std::optional<Rect>& hiddenFrom) {
    if (window.readMemo()) window.writeMemo(std::nullopt);
    if (!hiddenFrom) return;
    if (window.isMinimized()) {
        window.setMinimized(false);
    } else {
        window.setFrame(shownAgainFrame(window, *hiddenFrom, displayLayout_.fullAreas()));
    }
}

void WindowManager::writeMemos() {
    const auto& s = *state;
    for (const auto& [workspace, list] : s.windowsByWorkspace) {
        const bool shown = workspace == s.activeWorkspace;
        // Orders only grow along the list; a window keeps the order it has while that holds,
        // so that a window gone for a while (its window manager restarting) finds its place
        // between the others again.
        std::int64_t last = std::numeric_limits<std::int64_t>::min();
        for (const auto& id : list) {
            auto window = registry_[id];
            if (!window) continue;
            platform::WindowMemo memo;
            memo.workspace = workspace;
            memo.floating = s.floating.contains(id);
            const bool keeps = window->memo && window->memo->workspace == workspace && window->memo->order > last;
            memo.order = keeps ? window->memo->order : (last == std::numeric_limits<std::int64_t>::min() ? 0 : last + 1);
            last = memo.order;
            if (auto frame = currentFrames_.find(id); shown && frame != currentFrames_.end()) {
                memo.frame = frame->second;
            } else if (!shown && !memo.floating && window->memo && window->memo->workspace == workspace &&
                       !window->memo->floating) {
                // A tiled window hidden with its workspace keeps the tile it last had there
                // (where it really stood may differ by the window's size steps): nothing to
                // write at every switch.
                memo.frame = window->memo->frame;
            } else if (!shown && !window->wasMinimizedByMosaro && window->restoreFrame) {
                memo.frame = *window->restoreFrame;
            } else {
                memo.frame = window->frameOrZero();
            }
            if (window->memo != memo) window->writeMemo(memo);
        }
    }
}

void WindowManager::adopt(const std::vector<AXWindowRef>& windows, bool justAppeared, bool byMemo) {
    std::size_t readopted = 0;
    for (const auto& window : windows) {
        const WindowID& id = window->id();
        // Hidden by this engine or an earlier run (the mark tells), whoever manages it now:
        // it returns to the frame it was hidden from, and a minimized one is ours to show.
        const auto mark = window->hiddenMark();
        const bool hiddenByMosaro =
            mark && (window->isMinimized() || window->isParkedByPlatform() ||
                     ParkingSpot::isParked(window->frameOrZero(), displayLayout_.fullAreas()));
        const bool hasManagedWindow = justAppeared && applicationHasManagedWindow(*window);
        auto resolution = SecondaryWindowPlacement::resolve(window->applicationName(), hasManagedWindow, config->rules);
        const std::optional<Rule>& rule = resolution.rule;

        // The rules decide whether a window is taken in; a memo restores only what they leave
        // open. A window an `ignore` rule names is let go, whatever a run before this one
        // made of it.
        if (rule && rule->action == Action::ignore) {
            letGo(*window, hiddenByMosaro ? mark : std::nullopt);
            // Never registered again while the window exists: no new identifier, adoption
            // and relayout at every supervision tick.
            registry_.ignore(id);
            continue;
        }
        if (byMemo && adoptFromMemo(*window, rule)) {
            ++readopted;
            window->restoreFrame = hiddenByMosaro ? *mark : window->frameOrZero();
            if (hiddenByMosaro && window->isMinimized()) window->wasMinimizedByMosaro = true;
            recordAdoption(*window, std::nullopt);
            continue;
        }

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

        window->restoreFrame = hiddenByMosaro ? *mark : window->frameOrZero();
        if (hiddenByMosaro && window->isMinimized()) window->wasMinimizedByMosaro = true;
        recordAdoption(*window, rule);
    }
    if (readopted > 0)
        MosaroLog::windows.info(fmt::format("Re-adopted {} window(s) from their memos (workspace, floating, place).", readopted));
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
