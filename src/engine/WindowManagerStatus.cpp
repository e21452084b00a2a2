// Status publishing and the history.
// (Minimal for now: each keeps the engine consistent while doing the least.)
#include "engine/WindowManager.hpp"

namespace mosaro {

void WindowManager::publishStatus() {}
void WindowManager::flushStatus() {}
void WindowManager::clearHistory() { history.modify([](WindowOperationLog& log) { log.removeAll(); }); }
void WindowManager::record(const WindowOperation& operation, const std::vector<WindowID>& windows,
                           std::optional<std::string> detail, std::optional<OperationSource> source) {
    auto chosen = source ? *source : activeSource_.value_or(OperationSource::startup);
    std::vector<WindowOperationRecord::WindowReference> references;
    for (const auto& id : windows) {
        if (auto w = registry_[id]) references.push_back({id, w->applicationName(), w->title()});
        else references.push_back({id, "?", ""});
    }
    auto date = platform_.clock.wallNow();
    history.modify([&](WindowOperationLog& log) { log.append(operation, chosen, references, detail, date); });
}

}  // namespace mosaro
