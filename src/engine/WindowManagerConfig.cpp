// Configuration loading, watching and writing.
// (Minimal for now: each keeps the engine consistent while doing the least.)
#include "engine/WindowManager.hpp"

namespace mosaro {

void WindowManager::loadConfiguration(bool) {}
void WindowManager::reload(OperationSource) {}
void WindowManager::setSetting(const std::string&, const std::string&, const std::string&) {}
void WindowManager::rewriteSetting(const std::string&, const std::string&, const std::string&) {}
void WindowManager::setDisplayLayout(std::optional<LayoutKind>, const std::string&, OperationSource) {}

}  // namespace mosaro
