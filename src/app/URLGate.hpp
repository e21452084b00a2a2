#pragma once
// The gate every mosaro:// URL passes before it may act: the switch of its declared origin,
// then the parser, then the MCP policy (for every origin), and only then the engine, which
// performs the command under the origin's operation source. A refused URL leaves a log line
// and nothing else; the sender is never answered.

#include <optional>
#include <string_view>

#include "core/config/MosaroConfig.hpp"
#include "core/dispatch/Command.hpp"
#include "core/history/OperationSource.hpp"

namespace mosaro {
class WindowManager;
}

namespace mosaro::app {

class URLGate {
public:
    explicit URLGate(WindowManager& manager) : manager_(manager) {}
    // One URL, on the main thread; never fails.
    void handle(std::string_view url);

    // What the gate makes of a URL under a configuration: the command to perform and the
    // source to perform it under, or no command when refused. Writes the log line of the
    // step that decided.
    struct Verdict {
        std::optional<Command> command;
        OperationSource source = OperationSource::remoteControl;
    };
    static Verdict judge(std::string_view url, const MosaroConfig& config);

private:
    WindowManager& manager_;
};

}  // namespace mosaro::app
