/*
 * Turns one JSON-RPC message into its answer: handle decodes the bytes and encodes the answer,
 * while respond checks the envelope and routes by method. initialize negotiates a protocol
 * version, ping answers an empty object, and tools/list returns the cached tool descriptions.
 * tools/call checks the tool name before passing its arguments to call. Protocol problems become
 * error responses with a code, while problems inside a tool come back as successful responses that
 * carry a tool error.
 */
#include "core/mcp/MCPServer.hpp"

#include <algorithm>

namespace mosaro {

namespace {

JSONValue success(const JSONValue& id, JSONValue result) {
    return JSONValue::Object{{"id", id}, {"jsonrpc", "2.0"}, {"result", std::move(result)}};
}

JSONValue failure(const JSONValue& id, std::int64_t code, std::string message) {
    return JSONValue::Object{
        {"error", JSONValue::Object{{"code", code}, {"message", std::move(message)}}},
        {"id", id},
        {"jsonrpc", "2.0"},
    };
}

JSONValue initializeResult(const JSONValue& params) {
    const JSONValue* requested = params["protocolVersion"];
    // Unless the client asks for a supported version, the first listed one is offered. For
    // example, a request for "2025-03-26" gets it back, while one for "1.0" gets "2025-06-18".
    std::string_view version = MCPServer::supportedProtocolVersions.front();
    if (requested != nullptr && requested->ifString() != nullptr) {
        const auto& wanted = *requested->ifString();
        const auto& supported = MCPServer::supportedProtocolVersions;
        if (std::find(supported.begin(), supported.end(), wanted) != supported.end()) version = wanted;
    }
    return JSONValue::Object{
        {"protocolVersion", version},
        {"capabilities", JSONValue::Object{{"tools", JSONValue::emptyObject()}}},
        {"serverInfo", JSONValue::Object{{"name", MCPServer::serverName},
                                         {"title", MCPServer::serverTitle},
                                         {"version", MCPServer::serverVersion}}},
        {"instructions", MCPServer::instructions},
    };
}

}  // namespace

const std::string_view MCPServer::instructions =
    "Mosaro ist ein Tiling-Window-Manager für X11-Desktops unter Linux; er läuft neben dem Fenstermanager des "
    "Desktops. mosaro_status und mosaro_list_windows lesen die "
    "Anordnung, mosaro_set_layout, mosaro_workspace und mosaro_dispatch ändern sie. Befehle wirken auf das "
    "fokussierte Fenster; mit movefocus oder cyclenext wird der Fokus vorher gesetzt. Mosaro bestätigt "
    "Befehle nicht — danach mosaro_status lesen.";

std::optional<std::string> MCPServer::handle(std::string_view line) const {
    const auto message = JSONValue::decode(line);
    // Undecodable bytes get a parse error with a null id, since no id could be read.
    if (!message) return failure(JSONValue(), ErrorCode::parseError, "Kein gültiges JSON.").encodedLine();
    const auto answer = respond(*message);
    if (!answer) return std::nullopt;
    return answer->encodedLine();
}

std::optional<JSONValue> MCPServer::respond(const JSONValue& message) const {
    const JSONValue::Object* object = message.ifObject();
    const JSONValue* method = message["method"];
    // A non-object, an empty object, or a missing or non-string method is an invalid request. The
    // id is echoed when present so the client can match the error.
    if (object == nullptr || object->empty() || method == nullptr || method->ifString() == nullptr) {
        const JSONValue* id = message["id"];
        return failure(id ? *id : JSONValue(), ErrorCode::invalidRequest,
                       "Erwartet wird ein JSON-RPC-Objekt mit 'method'.");
    }
    const JSONValue* idMember = message["id"];
    if (idMember == nullptr) return std::nullopt;  // a notification: nothing runs
    const JSONValue& id = *idMember;
    const JSONValue* paramsMember = message["params"];
    // Missing params count as an empty object, so the member lookups below simply find nothing.
    const JSONValue params = paramsMember ? *paramsMember : JSONValue::emptyObject();
    const std::string& name = *method->ifString();

    if (name == "initialize") return success(id, initializeResult(params));
    if (name == "ping") return success(id, JSONValue::emptyObject());
    if (name == "tools/list") {
        // The tool list never changes while the program runs: build its tree once.
        static const JSONValue toolList = [] {
            JSONValue::Array list;
            for (const auto& tool : tools()) list.push_back(tool.json());
            return JSONValue(JSONValue::Object{{"tools", std::move(list)}});
        }();
        return success(id, toolList);
    }
    if (name == "tools/call") {
        const JSONValue* toolName = params["name"];
        if (toolName == nullptr || toolName->ifString() == nullptr) {
            return failure(id, ErrorCode::invalidParams, "tools/call ohne 'name'.");
        }
        const std::string& tool = *toolName->ifString();
        // The name is checked here so that an unknown tool becomes a JSON-RPC invalidParams error,
        // not a tool error from call.
        static constexpr std::string_view known[] = {ToolName::status,   ToolName::listWindows,
                                                     ToolName::listCommands, ToolName::dispatch,
                                                     ToolName::setLayout, ToolName::workspace};
        if (std::find(std::begin(known), std::end(known), tool) == std::end(known)) {
            return failure(id, ErrorCode::invalidParams, "Unbekanntes Werkzeug '" + tool + "'.");
        }
        const JSONValue* arguments = params["arguments"];
        // Missing arguments become an empty object, and tools with required members then report
        // the gap as a tool error.
        return success(id, call(tool, arguments ? *arguments : JSONValue::emptyObject()));
    }
    // Any other method that carries an id, such as resources/list, answers methodNotFound.
    return failure(id, ErrorCode::methodNotFound, "Unbekannte Methode '" + name + "'.");
}

}  // namespace mosaro
