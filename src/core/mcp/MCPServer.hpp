#pragma once
// The transport-free MCP server: one JSON-RPC 2.0 message in, one answer line out, or
// nothing for a notification. It keeps no state between messages; everything from outside
// comes through its environment.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/mcp/JSONValue.hpp"
#include "core/mcp/MCPEnvironment.hpp"
#include "core/mcp/MCPTool.hpp"

namespace mosaro {

class MCPServer {
public:
    static constexpr std::string_view serverName = "mosaro";
    static constexpr std::string_view serverTitle = "Mosaro";
    static constexpr std::string_view serverVersion = "0.1.0";
    static constexpr std::array<std::string_view, 3> supportedProtocolVersions{"2025-06-18", "2025-03-26",
                                                                                "2024-11-05"};
    static const std::string_view instructions;

    struct ErrorCode {
        static constexpr std::int64_t parseError = -32700;
        static constexpr std::int64_t invalidRequest = -32600;
        static constexpr std::int64_t methodNotFound = -32601;
        static constexpr std::int64_t invalidParams = -32602;
    };

    struct ToolName {
        static constexpr std::string_view status = "mosaro_status";
        static constexpr std::string_view listWindows = "mosaro_list_windows";
        static constexpr std::string_view listCommands = "mosaro_list_commands";
        static constexpr std::string_view dispatch = "mosaro_dispatch";
        static constexpr std::string_view setLayout = "mosaro_set_layout";
        static constexpr std::string_view workspace = "mosaro_workspace";
    };

    enum class WorkspaceAction { switchTo, move, moveSilent };
    static std::optional<WorkspaceAction> workspaceAction(std::string_view token);

    explicit MCPServer(MCPEnvironment environment) : environment_(std::move(environment)) {}

    const MCPEnvironment& environment() const { return environment_; }

    // One message's bytes in; the encoded answer, or nullopt when no answer is due.
    std::optional<std::string> handle(std::string_view line) const;
    // One decoded message in; the answer, or nullopt when no answer is due.
    std::optional<JSONValue> respond(const JSONValue& message) const;

    // The six tools, in the order tools/list shows them.
    static std::vector<MCPTool> tools();
    // Runs a tool (after asking the switch) and gives its result object.
    JSONValue call(std::string_view tool, const JSONValue& arguments) const;

    // The two result forms of a tool.
    static JSONValue toolText(std::string text);
    static JSONValue toolError(std::string text);

private:
    JSONValue deliver(const Command& command) const;
    JSONValue runStatus() const;
    JSONValue runListWindows(const JSONValue& arguments) const;
    JSONValue runListCommands() const;
    JSONValue runDispatch(const JSONValue& arguments) const;
    JSONValue runSetLayout(const JSONValue& arguments) const;
    JSONValue runWorkspace(const JSONValue& arguments) const;

    MCPEnvironment environment_;
};

}  // namespace mosaro
