/*
 * judge() takes a URL through four checks in order: the origin's switch in the configuration, the
 * RemoteControl parser, then MCPPolicy. It logs the step that ended it and returns a Verdict whose
 * command is set only when all checks passed. handle() judges each URL against the manager's
 * current configuration and performs an accepted command on the WindowManager, starting the
 * manager first if needed.
 */
#include "app/URLGate.hpp"

#include <fmt/format.h>

#include "core/mcp/MCPPolicy.hpp"
#include "core/remote/RemoteControl.hpp"
#include "core/support/MosaroLog.hpp"
#include "engine/WindowManager.hpp"

namespace mosaro::app {

URLGate::Verdict URLGate::judge(std::string_view url, const MosaroConfig& config) {
    const auto origin = RemoteControl::origin(url);
    Verdict verdict;
    // The source is set before any check. A refused verdict still carries it but has no command,
    // and any origin other than mcp counts as remote control.
    verdict.source = origin == RemoteControl::Origin::mcp ? OperationSource::mcp : OperationSource::remoteControl;
    const auto& general = config.general;
    // The switch comes before the parser: with it off, even a malformed URL is reported as
    // switched off.
    const bool switchedOn = origin == RemoteControl::Origin::mcp ? general.mcpServerEnabled : general.remoteControlEnabled;
    if (!switchedOn) {
        MosaroLog::dispatch.info(fmt::format("{} abgeschaltet \u2014 {} verworfen.", configToken(origin), url));
        return verdict;
    }
    auto command = RemoteControl::command(url);
    if (!command) {
        MosaroLog::dispatch.error(fmt::format("Fernsteuerung: {} \u2014 {}", url, command.error().description()));
        return verdict;
    }
    // The policy holds for every sender, whatever origin the URL declares.
    if (auto reason = MCPPolicy::rejection(*command)) {
        MosaroLog::dispatch.error("MCP: " + *reason);
        return verdict;
    }
    MosaroLog::dispatch.info(fmt::format("Fernsteuerung: {} \u2192 {}", url, command->description()));
    verdict.command = std::move(*command);
    return verdict;
}

void URLGate::handle(std::string_view url) {
    // The configuration is read anew for each URL, so a switch turned off takes effect from the
    // next URL on.
    auto verdict = judge(url, *manager_.config);
    if (!verdict.command) return;
    // The manager is started only by the first accepted command; a refused URL never starts it.
    if (!manager_.hasStarted()) manager_.start();
    manager_.perform(*verdict.command, verdict.source);
}

}  // namespace mosaro::app
