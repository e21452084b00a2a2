#pragma once
// One tool the MCP server offers: name, German description, input schema, read-only flag.

#include <string>

#include "core/mcp/JSONValue.hpp"

namespace mosaro {

struct MCPTool {
    std::string name;
    std::string description;
    JSONValue inputSchema;
    bool isReadOnly = false;

    // The form listed by tools/list, with the annotations clients show.
    JSONValue json() const;

    bool operator==(const MCPTool&) const = default;
};

}  // namespace mosaro
