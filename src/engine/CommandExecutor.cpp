/*
 * Starts each command line as the argument of `-c` to a login shell and logs only failures. The
 * destructor clears a shared flag, so a completion callback that arrives later does nothing.
 */
#include "engine/CommandExecutor.hpp"

#include <fmt/format.h>

#include "core/support/MosaroLog.hpp"
#include "core/support/Text.hpp"

namespace mosaro {

CommandExecutor::CommandExecutor(platform::ProcessService& processes) : processes_(&processes) {}

// Callbacks hold only a weak pointer to this flag; false or expired makes them return before
// logging.
CommandExecutor::~CommandExecutor() { *alive_ = false; }

std::string CommandExecutor::shellPath(platform::ProcessService& processes) {
    if (auto shell = processes.environment("SHELL"); shell && !shell->empty()) return *shell;
    if (processes.isExecutable("/bin/zsh")) return "/bin/zsh";
    return "/bin/sh";
}

void CommandExecutor::run(std::string_view commandLine) {
    std::string command = text::trim(commandLine);
    if (command.empty()) return;
    platform::ChildSpec spec;
    spec.program = shellPath(*processes_);
    // The trimmed command goes to `-c` as one argument, so the shell does all parsing; `-l` makes
    // it a login shell.
    spec.arguments = {"-l", "-c", command};
    spec.captureErrorOutput = true;
    std::weak_ptr<bool> alive = alive_;
    processes_->run(spec, [alive, command](platform::ChildResult result) {
        if (auto a = alive.lock(); !a || !*a) return;
        if (result.spawnFailed) {
            MosaroLog::dispatch.error(fmt::format("exec could not start '{}': {}", command, result.errorOutput));
            return;
        }
        // Exit status 0 without a signal is success and leaves no trace.
        if (result.exitStatus == 0 && !result.killedBySignal) return;
        // Error output that is not valid UTF-8 is left out of the log line rather than logged as
        // raw bytes.
        std::string_view output = text::isValidUtf8(result.errorOutput) ? std::string_view(result.errorOutput) : std::string_view();
        MosaroLog::dispatch.error(fmt::format("exec failed with status {}: {} \u2014 {}", result.exitStatus, command,
                                              text::trimWhitespaceAndLineBreaks(output)));
    });
}

}  // namespace mosaro
