// Status publishing and the history.
#include <ctime>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/layout/DisplayAssignment.hpp"
#include "core/support/MosaroLog.hpp"
#include "engine/StatusWriter.hpp"
#include "engine/WindowManager.hpp"

namespace mosaro {

namespace {

// "2026-01-01T12:00:00Z": UTC to the whole second.
std::string iso8601(platform::WallTime time) {
    // Flooring rather than truncating toward zero keeps a time before the epoch on the earlier
    // second: minus 0.5 s becomes minus 1 s, not 0.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(time.time_since_epoch()).count();
    const auto t = static_cast<std::time_t>(seconds);
    std::tm utc{};
    // A time that gmtime_r cannot convert yields an empty string instead of a malformed stamp.
    if (::gmtime_r(&t, &utc) == nullptr) return {};
    // std::tm counts years from 1900 and months from zero, so tm_mon 0 prints as 01; every field
    // is zero-padded to a fixed width.
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                       utc.tm_hour, utc.tm_min, utc.tm_sec);
}

// The operation for a log line: its case name, with its payload if any.
std::string caseText(const WindowOperation& op) {
    using Kind = WindowOperation::Kind;
    // Each kind returns its own text; only command, framesChanged and tilingEnabled add a payload,
    // as in framesChanged(stabilised: false).
    switch (op.kind) {
    case Kind::command: return "command(" + op.executedCommand.description() + ")";
    case Kind::framesChanged: return std::string("framesChanged(stabilised: ") + (op.stabilised ? "true" : "false") + ")";
    case Kind::tilingEnabled: return std::string("tilingEnabled(") + (op.enabled ? "true" : "false") + ")";
    case Kind::adopted: return "adopted";
    case Kind::removed: return "removed";
    case Kind::masterChanged: return "masterChanged";
    case Kind::parked: return "parked";
    case Kind::unparked: return "unparked";
    case Kind::focusFollowed: return "focusFollowed";
    case Kind::promoted: return "promoted";
    case Kind::reordered: return "reordered";
    }
    // Reached only for a kind value outside the listed enumerators, since every listed case
    // returns.
    return "unknown";
}

// How often titles and frames are read again for the MCP details when nothing announced
// a change.
constexpr platform::Duration statusDetailsInterval{1.0};

}  // namespace

// Builds a StatusSnapshot from the model, the configuration and the registry and hands it to the
// writer. The build is skipped when the input versions show no change, and the write is skipped
// when the snapshot equals the last one published.
void WindowManager::publishStatus() {
    const MosaroConfig& cfg = *config;
    const WorkspaceState& model = *state;
    // The MCP flag decides whether titles, frames, display indices and the display list are
    // gathered, and whether written frames count as an input.
    const bool mcp = cfg.general.mcpServerEnabled;
    // The snapshot follows from announced values (and, with the MCP details, from the frames
    // the layout wrote): nothing to build while none of them changed. The MCP details also
    // hold titles and frames that windows change unannounced; those are read again at most
    // once a second.
    const std::array<std::uint64_t, 8> inputs{config.version(), state.version(), isEnabled.version(),
                                              accessibilityGranted.version(), lastCommand.version(),
                                              static_cast<std::uint64_t>(registry_.count()),
                                              static_cast<std::uint64_t>(registry_.nextIdentifier()),
                                              mcp ? writtenFramesVersion_ : 0};
    const auto now = platform_.clock.now();
    // With MCP details, a re-read is due on the first call or once the interval has passed since
    // the last read: after a read at 10.0 s, a call at 10.4 s is not due and one at 11.0 s is.
    const bool detailsDue = mcp && (!statusDetailsReadAt_ || now >= *statusDetailsReadAt_ + statusDetailsInterval);
    // Until a snapshot has been published, every call builds one, whatever the inputs.
    if (lastPublishedStatus_ && inputs == lastStatusInputs_ && !detailsDue) return;
    // The inputs are stored before building, so a pass that ends in an identical snapshot still
    // marks them as seen.
    lastStatusInputs_ = inputs;
    if (mcp) statusDetailsReadAt_ = now;
    // Without MCP the areas stay empty, so no window is given a display index.
    const std::vector<Rect> areas = mcp ? displayLayout_.usableAreas() : std::vector<Rect>{};
    const std::vector<WindowID> tiled = model.tiledActiveWindows();

    std::vector<StatusSnapshot::Window> windows;
    for (const WindowID& id : model.allManagedWindows()) {  // plain text order: w10 before w2
        const AXWindowRef window = registry_[id];
        StatusSnapshot::Window entry;
        entry.id = id.rawValue;
        // An identifier the registry no longer knows shows its raw identifier in place of the
        // application name.
        entry.app = window ? window->applicationName() : id.rawValue;
        // A window with no workspace of its own is reported on the active workspace.
        entry.workspace = model.workspace(id).value_or(model.activeWorkspace);
        // The master is the first tiled active window; when none is tiled, no entry is master.
        entry.isMaster = !tiled.empty() && tiled.front() == id;
        entry.isFocused = model.focused == id;
        entry.isFloating = model.floating.contains(id);
        entry.isFullscreen = model.fullscreen == id;
        if (mcp) {
            if (window) entry.title = window->title();
            std::optional<Rect> frame;
            // The frame the layout last wrote wins; a fresh read is taken only for windows the
            // layout has not placed.
            if (auto written = currentFrames_.find(id); written != currentFrames_.end()) frame = written->second;
            else if (window) frame = window->frameOrZero();
            if (frame) {
                entry.frame = StatusSnapshot::Frame::from(*frame);
                // A display index needs both a frame that the snapshot accepted and at least one
                // usable area.
                if (entry.frame && !areas.empty())
                    entry.display = static_cast<std::int64_t>(DisplayAssignment::displayIndex(*frame, areas));
            }
        }
        windows.push_back(std::move(entry));
    }

    // Left as nullopt without MCP, so a missing display list differs from an empty one.
    std::optional<std::vector<StatusSnapshot::Display>> displayList;
    if (mcp) {
        displayList.emplace();
        for (const ConnectedDisplay& d : *displays)
            displayList->push_back(StatusSnapshot::Display::make(d.index, d.name, cfg.layout(std::string_view(d.key))));
    }

    // The timestamp is left empty here so that the equality check below compares content only.
    StatusSnapshot snapshot("", *isEnabled, *accessibilityGranted, cfg.general.remoteControlEnabled, cfg.general.layout,
                            model.activeWorkspace, cfg.general.workspaceCount, model.occupiedWorkspaces(),
                            model.visibleSpecial, cfg.master.ratio, *lastCommand, std::move(windows), mcp,
                            std::move(displayList));
    if (lastPublishedStatus_ == snapshot) return;
    // The stored copy keeps the empty timestamp, so the next comparison again ignores time.
    lastPublishedStatus_ = snapshot;

    snapshot.generatedAt = iso8601(platform_.clock.wallNow());
    // The writer is made on the first publish, and its lambda copies configDirectory_ at that
    // moment; a later change of that member does not reach it.
    if (!statusWriter_) {
        statusWriter_ = std::make_unique<StatusWriter>(
            [directory = configDirectory_](const StatusSnapshot& s) { return s.write(directory); });
    }
    statusWriter_->submit(std::move(snapshot));
}

void WindowManager::flushStatus() {
    // Before the first publish there is no writer and nothing to flush.
    if (statusWriter_) statusWriter_->flush();
}

void WindowManager::clearHistory() {
    history.modify([](WindowOperationLog& log) { log.removeAll(); });
}

void WindowManager::record(const WindowOperation& operation, const std::vector<WindowID>& windows,
                           std::optional<std::string> detail, std::optional<OperationSource> source) {
    // The source comes from the argument first, then from activeSource_, and otherwise falls back
    // to startup with a log line.
    OperationSource chosen = OperationSource::startup;
    if (source) {
        chosen = *source;
    } else if (activeSource_) {
        chosen = *activeSource_;
    } else {
        MosaroLog::windows.info("history: no source for " + caseText(operation) + " \u2014 recorded as startup");
    }

    std::vector<WindowOperationRecord::WindowReference> references;
    references.reserve(windows.size());
    for (const WindowID& id : windows) {
        if (const AXWindowRef window = registry_[id]) {
            WindowOperationRecord::WindowReference reference{id, window->applicationName(), window->title()};
            // The latest name and title are cached per identifier, so a record made after the
            // window has left the registry can still name it.
            windowReferences_.insert_or_assign(id, reference);
            references.push_back(std::move(reference));
        } else if (auto known = windowReferences_.find(id); known != windowReferences_.end()) {
            references.push_back(known->second);
        } else {
            // A window that is not registered and was never cached gets "?" as its application and
            // an empty title.
            references.push_back({id, "?", ""});
        }
    }

    const auto date = platform_.clock.wallNow();
    history.modify([&](WindowOperationLog& log) { log.append(operation, chosen, std::move(references), detail, date); });

    // The cache entry is dropped only after the removal itself has been appended with the cached
    // name; later records for that identifier show "?".
    if (operation.kind == WindowOperation::Kind::removed) {
        for (const WindowID& id : windows) windowReferences_.erase(id);
    }
}

}  // namespace mosaro
