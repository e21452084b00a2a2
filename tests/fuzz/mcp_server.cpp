// Fuzzes the MCP server with one message line and an in-memory host. Whatever the bytes, the
// answer is nothing or exactly one line of JSON with the envelope of JSON-RPC 2.0; bytes
// that are not JSON get a parse error; a notification is never answered and never runs a
// command; a command reaches the host only while the switch is on and the policy allows it,
// and it travels through its URL unchanged.

#include <vector>

#include "core/mcp/JSONValue.hpp"
#include "core/mcp/MCPPolicy.hpp"
#include "core/mcp/MCPServer.hpp"
#include "core/remote/RemoteControl.hpp"
#include "fuzz/FuzzSupport.hpp"

using namespace mosaro;
using fuzz::check;

namespace {

// A fixed status gives the status tools something to render: a focused master window on workspace
// 1, a floating window on workspace 2, and a single display.
StatusSnapshot sampleStatus() {
    StatusSnapshot::Window focused;
    focused.id = "w1";
    focused.app = "Terminal";
    focused.workspace = 1;
    focused.isMaster = true;
    focused.isFocused = true;
    focused.title = "zsh — 80×24";
    focused.frame = StatusSnapshot::Frame{0, 25, 960, 1055};
    focused.display = 1;
    StatusSnapshot::Window other;
    other.id = "w2";
    other.app = "Safari";
    other.workspace = 2;
    other.isFloating = true;
    return StatusSnapshot("2026-01-01T00:00:00Z", true, true, true, LayoutKind::master, 1, 10, {1, 2},
                          std::nullopt, 0.55, std::string("movefocus l"), {focused, other}, true,
                          std::vector{StatusSnapshot::Display::make(1, "Built-in Retina Display", LayoutKind::master)});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    // The first byte picks the host's behaviour as three flags: 1 turns the switch on, 2 makes a
    // status available, and 4 makes every dispatch fail with a message. For example, byte 5 gives
    // an enabled server with no status whose dispatches fail. The rest of the input is the message
    // line.
    const std::uint8_t host = in.byte();
    const std::string_view line = in.rest();
    // The quoted line is cut to 600 bytes so that a failure report stays short.
    const std::string shown = fuzz::quoted(line.substr(0, 600));

    // The status is static, so it is built once for all runs. The lambda below reads it without
    // capturing it.
    static const StatusSnapshot status = sampleStatus();
    std::vector<Command> dispatched;
    MCPEnvironment environment;
    environment.isEnabled = [host] { return (host & 1) != 0; };
    environment.status = [host]() -> std::optional<StatusSnapshot> {
        if (host & 2) return status;
        return std::nullopt;
    };
    // Every command that reaches the host is recorded, so the checks after handle() can see what
    // ran. The vector is captured by reference and outlives the server.
    environment.dispatch = [host, &dispatched](const Command& c) -> std::optional<std::string> {
        dispatched.push_back(c);
        if (host & 4) return std::string("Die Adresse konnte nicht geöffnet werden.");
        return std::nullopt;
    };
    const MCPServer server(std::move(environment));

    const std::optional<std::string> answer = server.handle(line);
    // The line is decoded on its own so that the answer can be judged against whether the input
    // was JSON at all.
    const std::optional<JSONValue> message = JSONValue::decode(line);
    // No answer is allowed only for a JSON object with no "id" key, which is a notification.
    if (!answer) {
        check(message && message->ifObject() && (*message)["id"] == nullptr,
              "only a notification goes unanswered", shown);
        check(dispatched.empty(), "a notification runs nothing", shown);
        return 0;
    }
    check(answer->find('\n') == std::string::npos && answer->find('\r') == std::string::npos,
          "an answer is one line", fuzz::quoted(*answer));
    const auto decoded = JSONValue::decode(*answer);
    check(decoded.has_value() && decoded->ifObject() != nullptr, "an answer is a JSON object", fuzz::quoted(*answer));
    // Encoding the decoded answer again must give the same bytes, which pins the answer to compact
    // output with sorted keys.
    check(decoded->encodedLine() == *answer, "an answer is compact with sorted keys", fuzz::quoted(*answer));
    const JSONValue* version = (*decoded)["jsonrpc"];
    check(version && version->stringValue() == "2.0", "an answer names JSON-RPC 2.0", fuzz::quoted(*answer));
    // The two presence flags are compared with !=, which acts as an exclusive or: an answer holds
    // exactly one of result and error.
    check(((*decoded)["result"] != nullptr) != ((*decoded)["error"] != nullptr),
          "an answer holds a result or an error", fuzz::quoted(*answer));
    check((*decoded)["id"] != nullptr, "an answer carries an id", fuzz::quoted(*answer));
    // The error code is pinned only for bytes that are not JSON. Valid JSON that is not a proper
    // request may get other errors.
    if (!message) {
        const JSONValue* error = (*decoded)["error"];
        check(error && (*error)["code"] && (*error)["code"]->intValue() == MCPServer::ErrorCode::parseError,
              "bytes that are not JSON get a parse error", shown + " -> " + fuzz::quoted(*answer));
    }
    check(dispatched.size() <= 1, "one message runs at most one command", shown);
    check(dispatched.empty() || (host & 1) != 0, "a switched-off server runs nothing", shown);
    for (const Command& c : dispatched) {
        check(MCPPolicy::isAllowed(c), "a refused command never reaches the host", shown);
        // The command is written as a URL with the MCP origin and read back. Its config fields are
        // compared rather than the whole command, since a ratio keeps only hundredths.
        const std::string url = RemoteControl::url(c, RemoteControl::Origin::mcp);
        const auto back = RemoteControl::command(url);
        check(back && back->configFields() == c.configFields() && RemoteControl::origin(url) == RemoteControl::Origin::mcp,
              "a dispatched command survives its URL", shown + " -> " + fuzz::quoted(url));
    }
    return 0;
}
