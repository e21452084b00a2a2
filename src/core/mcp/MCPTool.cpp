/*
 * Renders a tool as its tools/list entry. Only the read-only hint varies, and the destructive and
 * open-world hints are always false.
 */
#include "core/mcp/MCPTool.hpp"

namespace mosaro {

JSONValue MCPTool::json() const {
    return JSONValue::Object{
        {"name", name},
        {"description", description},
        {"inputSchema", inputSchema},
        {"annotations", JSONValue::Object{{"readOnlyHint", isReadOnly},
                                          {"destructiveHint", false},
                                          {"openWorldHint", false}}},
    };
}

}  // namespace mosaro
