/*
 * Drives the MCP server with single JSON-RPC request lines and compares the reply lines it
 * returns. FakeHost supplies the three callbacks of MCPEnvironment: whether the server is switched
 * on, the current status snapshot, and command delivery. It counts or records each use, so tests
 * can show which requests reach the host at all. Protocol tests pin exact replies for ping,
 * initialize, errors and tools/list. The tool tests, run under a temporary home, check each tool's
 * argument validation, refusal texts and the commands it delivers.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/config/ConfigLocation.hpp"
#include "core/mcp/MCPPolicy.hpp"
#include "core/mcp/MCPServer.hpp"
#include "core/remote/RemoteControl.hpp"
#include "support/TempHome.hpp"

namespace mosaro {
namespace {

// An in-memory host that records what the server asks of it.
struct FakeHost {
    // Returned by the switch callback. Tool calls read it, while protocol methods such as
    // initialize and tools/list do not.
    bool enabled = true;
    // Empty means no status is available, which the status-based tools report as an error result.
    std::optional<StatusSnapshot> snapshot;
    // When set, delivery fails with this text. The callback records the command before returning
    // it.
    std::optional<std::string> dispatchFailure;
    int enabledCalls = 0;
    int statusCalls = 0;
    // Every command passed to delivery, in order, including those whose delivery failed.
    std::vector<Command> delivered;

    // Each request gets a freshly built server. The callbacks capture this, so the host must
    // outlive every server it builds.
    MCPServer server() {
        return MCPServer(MCPEnvironment{
            [this] {
                ++enabledCalls;
                return enabled;
            },
            [this] {
                ++statusCalls;
                return snapshot;
            },
            [this](const Command& c) {
                delivered.push_back(c);
                return dispatchFailure;
            },
        });
    }

    std::string line(const std::string& request) { return server().handle(request).value_or("<none>"); }

    // The text of a tools/call result, with "!" in front when it is an error result.
    std::string call(const std::string& tool, const std::string& arguments = "") {
        // Arguments are spliced in as raw JSON text, so callers can pass non-objects such as [1].
        // Without arguments the key is left out.
        const std::string params = arguments.empty() ? R"({"name":")" + tool + "\"}"
                                                     : R"({"name":")" + tool + R"(","arguments":)" + arguments + "}";
        const auto answer = JSONValue::decode(line(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":)" +
                                                   params + "}"));
        EXPECT_TRUE(answer);
        const JSONValue* result = (*answer)["result"];
        // A protocol-level error has no result. Returning the encoded reply makes the mismatch
        // readable in the failure message.
        if (result == nullptr) return "<no result> " + answer->encodedLine();
        const auto& content = *(*result)["content"]->ifArray();
        EXPECT_EQ(content.size(), 1u);
        EXPECT_EQ(content[0]["type"]->stringValue(), "text");
        // Every tool result is expected to carry isError and exactly one text item. An error
        // result gets the "!" prefix.
        return ((*result)["isError"]->boolValue() == true ? "!" : "") + *content[0]["text"]->stringValue();
    }
};

// Three windows, deliberately out of list order: w2 on workspace 1, w1 the titled master of
// workspace 2, and w10 the focused master of workspace 1 with a frame. Workspace 1 is active of
// 10, and the master ratio is 0.55.
StatusSnapshot sampleStatus() {
    using W = StatusSnapshot::Window;
    return StatusSnapshot("2026-01-01T10:00:00Z", true, true, false, LayoutKind::master, 1, 10, {1, 2},
                          std::nullopt, 0.55, "movefocus l",
                          {
                              W{.id = "w2", .app = "Notes", .workspace = 1},
                              W{.id = "w1", .app = "Mail", .workspace = 2, .isMaster = true, .title = "Inbox"},
                              W{.id = "w10", .app = "Terminal", .workspace = 1, .isMaster = true, .isFocused = true,
                                .frame = StatusSnapshot::Frame{0, 25, 800, 600}, .display = 0},
                          });
}

// Replies are encoded with sorted keys, so id precedes jsonrpc and result or error. The codes are
// the JSON-RPC ones: −32700 for unreadable text (id null, since none could be read), −32600 when
// there is no object or no string method (id echoed when present), −32601 for an unknown method,
// and −32602 for bad tools/call parameters. Method and tool names match case-sensitively.
TEST(MCPServerProtocol, ExactReplyLines) {
    FakeHost host;
    const std::pair<std::string, std::string> cases[] = {
        {R"({"jsonrpc":"2.0","id":7,"method":"ping"})", R"({"id":7,"jsonrpc":"2.0","result":{}})"},
        {R"({"method":"ping","id":null})", R"({"id":null,"jsonrpc":"2.0","result":{}})"},
        {R"(  {"method":"ping","id":"a"}  )", R"({"id":"a","jsonrpc":"2.0","result":{}})"},
        {R"({"method":"ping","id":{"x":[1.5]},"params":7})", R"({"id":{"x":[1.5]},"jsonrpc":"2.0","result":{}})"},
        {"not json", R"({"error":{"code":-32700,"message":"Kein gültiges JSON."},"id":null,"jsonrpc":"2.0"})"},
        {"{\"id\":1,\"method\":\"ping\",\"x\":\"\xff\"}",
         R"({"error":{"code":-32700,"message":"Kein gültiges JSON."},"id":null,"jsonrpc":"2.0"})"},
        {std::string(100000, '['),
         R"({"error":{"code":-32700,"message":"Kein gültiges JSON."},"id":null,"jsonrpc":"2.0"})"},
        {R"([{"jsonrpc":"2.0","id":1,"method":"ping"}])",
         R"({"error":{"code":-32600,"message":"Erwartet wird ein JSON-RPC-Objekt mit 'method'."},"id":null,"jsonrpc":"2.0"})"},
        {R"({"id":4})",
         R"({"error":{"code":-32600,"message":"Erwartet wird ein JSON-RPC-Objekt mit 'method'."},"id":4,"jsonrpc":"2.0"})"},
        {"{}",
         R"({"error":{"code":-32600,"message":"Erwartet wird ein JSON-RPC-Objekt mit 'method'."},"id":null,"jsonrpc":"2.0"})"},
        {R"({"id":5,"method":3})",
         R"({"error":{"code":-32600,"message":"Erwartet wird ein JSON-RPC-Objekt mit 'method'."},"id":5,"jsonrpc":"2.0"})"},
        {R"({"method":3})",
         R"({"error":{"code":-32600,"message":"Erwartet wird ein JSON-RPC-Objekt mit 'method'."},"id":null,"jsonrpc":"2.0"})"},
        {"42",
         R"({"error":{"code":-32600,"message":"Erwartet wird ein JSON-RPC-Objekt mit 'method'."},"id":null,"jsonrpc":"2.0"})"},
        {R"({"id":2,"method":"Ping"})",
         R"({"error":{"code":-32601,"message":"Unbekannte Methode 'Ping'."},"id":2,"jsonrpc":"2.0"})"},
        {R"({"id":2,"method":"tools/List"})",
         R"({"error":{"code":-32601,"message":"Unbekannte Methode 'tools/List'."},"id":2,"jsonrpc":"2.0"})"},
        {R"({"id":3,"method":"tools/call","params":{"name":5}})",
         R"({"error":{"code":-32602,"message":"tools/call ohne 'name'."},"id":3,"jsonrpc":"2.0"})"},
        {R"({"id":3,"method":"tools/call"})",
         R"({"error":{"code":-32602,"message":"tools/call ohne 'name'."},"id":3,"jsonrpc":"2.0"})"},
        {R"({"id":3,"method":"tools/call","params":{"name":"MOSARO_STATUS"}})",
         R"({"error":{"code":-32602,"message":"Unbekanntes Werkzeug 'MOSARO_STATUS'."},"id":3,"jsonrpc":"2.0"})"},
        {R"({"jsonrpc":"2.0","method":"notifications/initialized"})", "<none>"},
        {R"({"jsonrpc":"2.0","method":"tools/call","params":{"name":"mosaro_dispatch","arguments":{"dispatcher":"reload"}}})",
         "<none>"},
    };
    for (const auto& [request, reply] : cases) EXPECT_EQ(host.line(request), reply) << request.substr(0, 80);
    // Neither notifications nor unknown tools reach the host.
    EXPECT_EQ(host.enabledCalls, 0);
    EXPECT_TRUE(host.delivered.empty());
}

// initialize is answered while the server is switched off and never reads the switch. A known
// protocol version is echoed, and an unknown, non-string or missing one gets the same fallback
// version.
TEST(MCPServerProtocol, InitializeNegotiatesTheVersion) {
    FakeHost host;
    host.enabled = false;  // answered all the same
    const std::string expectedTail =
        R"("capabilities":{"tools":{}},"instructions":"Mosaro ist ein Tiling-Window-Manager für X11-Desktops unter Linux; er läuft neben dem Fenstermanager des Desktops. mosaro_status und mosaro_list_windows lesen die Anordnung, mosaro_set_layout, mosaro_workspace und mosaro_dispatch ändern sie. Befehle wirken auf das fokussierte Fenster; mit movefocus oder cyclenext wird der Fokus vorher gesetzt. Mosaro bestätigt Befehle nicht — danach mosaro_status lesen.",)";
    const std::pair<std::string, std::string> cases[] = {
        {R"({"id":1,"method":"initialize","params":{"protocolVersion":"2024-11-05","capabilities":{}}})", "2024-11-05"},
        {R"({"id":1,"method":"initialize","params":{"protocolVersion":"2025-03-26"}})", "2025-03-26"},
        {R"({"id":1,"method":"initialize","params":{"protocolVersion":"2099-01-01"}})", "2025-06-18"},
        {R"({"id":1,"method":"initialize","params":{"protocolVersion":20241105}})", "2025-06-18"},
        {R"({"id":1,"method":"initialize"})", "2025-06-18"},
    };
    for (const auto& [request, version] : cases) {
        // Result keys are sorted, so capabilities and instructions come before protocolVersion and
        // serverInfo.
        EXPECT_EQ(host.line(request),
                  R"({"id":1,"jsonrpc":"2.0","result":{)" + expectedTail + R"("protocolVersion":")" + version +
                      R"(","serverInfo":{"name":"mosaro","title":"Mosaro","version":"0.1.0"}}})")
            << request;
    }
    EXPECT_EQ(host.enabledCalls, 0);
}

// Order matters: the first three tools carry readOnlyHint true, and none sets destructiveHint or
// openWorldHint.
TEST(MCPServerProtocol, ToolsListShowsSixToolsInOrder) {
    FakeHost host;
    host.enabled = false;
    const auto answer = JSONValue::decode(host.line(R"({"id":1,"method":"tools/list"})"));
    ASSERT_TRUE(answer);
    const auto& tools = *(*(*answer)["result"])["tools"]->ifArray();
    const std::vector<std::string> names{"mosaro_status",   "mosaro_list_windows", "mosaro_list_commands",
                                         "mosaro_dispatch", "mosaro_set_layout",   "mosaro_workspace"};
    ASSERT_EQ(tools.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(tools[i]["name"]->stringValue(), names[i]);
        const JSONValue& annotations = *tools[i]["annotations"];
        EXPECT_EQ(annotations["readOnlyHint"]->boolValue(), i < 3);
        EXPECT_EQ(annotations["destructiveHint"]->boolValue(), false);
        EXPECT_EQ(annotations["openWorldHint"]->boolValue(), false);
    }
    // Schemas are compared as encoded lines, so their keys appear sorted. Every schema sets
    // additionalProperties to false.
    const std::string emptySchema = R"({"additionalProperties":false,"properties":{},"type":"object"})";
    const std::string schemas[] = {
        emptySchema,
        R"({"additionalProperties":false,"properties":{"workspace":{"description":"Nur Fenster dieser Arbeitsfläche. Ohne Angabe: alle.","minimum":1,"type":"integer"}},"type":"object"})",
        emptySchema,
        R"({"additionalProperties":false,"properties":{"argument":{"description":"Argument des Befehls, z. B. l, r, u, d oder mfact 0.6.","type":"string"},"dispatcher":{"description":"Name des Befehls, z. B. movefocus, swapwindow, layoutmsg.","type":"string"}},"required":["dispatcher"],"type":"object"})",
        R"({"additionalProperties":false,"properties":{"layout":{"description":"Name des Layouts.","enum":["dwindle","master","master-left","master-right","centered","scrolling","grid"],"type":"string"}},"required":["layout"],"type":"object"})",
        R"({"additionalProperties":false,"properties":{"action":{"description":"switch: Arbeitsfläche wechseln. move: Fenster verschieben und mitgehen. move_silent: Fenster verschieben und bleiben.","enum":["switch","move","move_silent"],"type":"string"},"workspace":{"description":"Nummer der Arbeitsfläche.","maximum":20,"minimum":1,"type":"integer"}},"required":["action","workspace"],"type":"object"})",
    };
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(tools[i]["inputSchema"]->encodedLine(), schemas[i]) << names[i];
    }
    EXPECT_EQ(tools[3]["description"]->stringValue(),
              "Führt einen Mosaro-Befehl aus, etwa movefocus l, swapwindow r, togglefloating, fullscreen 1 oder "
              "layoutmsg swapwithmaster. Wirkt auf das fokussierte Fenster. exec, exit und killactive sind gesperrt.");
}

// TempHome provides home_, a temporary home directory whose path appears in the switch-off hint.
class MCPTools : public testing::TempHome {
protected:
    FakeHost host;
};

TEST_F(MCPTools, SwitchOffAnswersEveryToolWithTheHintAndTakesEffectPerCall) {
    host.enabled = false;
    // The home's name holds a space and an "ä": the path is plain text, not percent-escaped.
    const std::string hint =
        "!Der MCP-Server von Mosaro ist abgeschaltet. Einschalten: in " + home_.string() +
        "/.config/mosaro/mosaro.conf im Abschnitt general { } die Zeile 'mcp_server = true' "
        "setzen — oder in den Einstellungen unter Allgemein → MCP-Server.";
    for (const auto& tool : MCPServer::tools()) EXPECT_EQ(host.call(tool.name), hint) << tool.name;
    // Six tools give six reads of the switch, one per call and before any status read or delivery.
    // Setting enabled below therefore takes effect on the very next call.
    EXPECT_EQ(host.enabledCalls, 6);
    EXPECT_EQ(host.statusCalls, 0);
    EXPECT_TRUE(host.delivered.empty());
    host.enabled = true;
    EXPECT_EQ(host.call("mosaro_dispatch", R"({"dispatcher":"togglefloating"})"),
              "Zugestellt: togglefloating. Mosaro bestätigt Befehle nicht — mosaro_status oder "
              "mosaro_list_windows zeigen den Zustand danach.");
    EXPECT_EQ(host.delivered, std::vector{Command::toggleFloating()});
}

TEST_F(MCPTools, DispatchParsesRefusesAndReportsDelivery) {
    // Blocked dispatchers are refused regardless of case (EXIT), each with its own reason. A
    // dispatcher that is blank, not a string or missing, and arguments that are not an object, all
    // give the same "missing" text. A non-string argument and an unknown dispatcher reuse the
    // keybinding errors' descriptions.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"dispatcher":"exec","argument":"open -a Safari"})",
         "!exec ist über MCP gesperrt: Der Server ordnet Fenster an, er startet keine Programme."},
        {R"({"dispatcher":"EXIT"})", "!exit ist über MCP gesperrt: Mosaro lässt sich nur am Rechner selbst beenden."},
        {R"({"dispatcher":"killactive"})",
         "!killactive ist über MCP gesperrt: Ein geschlossenes Fenster lässt sich nicht zurückholen."},
        {R"({"dispatcher":"  "})", "!'dispatcher' fehlt."},
        {R"({"dispatcher":3})", "!'dispatcher' fehlt."},
        {"{}", "!'dispatcher' fehlt."},
        {"[1]", "!'dispatcher' fehlt."},
        {R"({"dispatcher":"movefocus","argument":5})",
         "!" + KeybindingError::missingArgument("movefocus").description()},
        {R"({"dispatcher":"frob"})", "!" + KeybindingError::unknownDispatcher("frob").description()},
    };
    for (const auto& [arguments, text] : cases) EXPECT_EQ(host.call("mosaro_dispatch", arguments), text) << arguments;
    EXPECT_EQ(host.call("mosaro_dispatch"), "!'dispatcher' fehlt.");  // no arguments at all
    EXPECT_TRUE(host.delivered.empty());

    // Extra properties are ignored here even though the schema forbids them. The reply names the
    // dispatcher and argument as given.
    EXPECT_EQ(host.call("mosaro_dispatch", R"({"dispatcher":"movefocus","argument":"l","extra":1})"),
              "Zugestellt: movefocus l. Mosaro bestätigt Befehle nicht — mosaro_status oder mosaro_list_windows "
              "zeigen den Zustand danach.");
    // The host's failure text is appended to the refusal. The command was still recorded, so
    // delivered lists both commands below.
    host.dispatchFailure = "open endete mit Status 1 — ist Mosaro installiert?";
    EXPECT_EQ(host.call("mosaro_dispatch", R"({"dispatcher":"layoutmsg","argument":"mfact 0.6"})"),
              "!Der Befehl 'layoutmsg mfact 0.6' konnte nicht zugestellt werden: open endete mit Status 1 — ist "
              "Mosaro installiert?");
    // Argument text becomes typed commands: "l" maps to Direction::left, and "layoutmsg mfact 0.6"
    // to a master ratio of 0.6.
    EXPECT_EQ(host.delivered, (std::vector{Command::moveFocus(Direction::left), Command::setMasterRatio(0.6)}));
}

TEST_F(MCPTools, SetLayoutAndWorkspaceCheckTheirArguments) {
    const std::string layoutText =
        "!'layout' muss eines von dwindle, master, master-left, master-right, centered, scrolling, grid sein.";
    const std::string actionText = "!'action' muss eines von switch, move, move_silent sein.";
    const std::string numberText = "!'workspace' muss eine ganze Zahl sein.";
    // A leading space makes the layout name invalid. Case is ignored, though, so "GRID" below
    // selects grid.
    const std::pair<std::string, std::string> layoutCases[] = {
        {R"({"layout":" grid"})", layoutText},
        {R"({"layout":5})", layoutText},
        {"{}", layoutText},
    };
    for (const auto& [arguments, text] : layoutCases) EXPECT_EQ(host.call("mosaro_set_layout", arguments), text);
    EXPECT_TRUE(host.delivered.empty());
    EXPECT_FALSE(host.call("mosaro_set_layout", R"({"layout":"GRID"})").starts_with("!"));
    EXPECT_EQ(host.delivered.back(), Command::setLayout(LayoutKind::grid));

    // The action is checked first and case-sensitively, then the workspace must be an integral
    // number. 2.0 counts as integral, while 2.5, 1e300 and "2" do not.
    const std::pair<std::string, std::string> workspaceCases[] = {
        {R"({"action":"Switch","workspace":2})", actionText},
        {R"({"workspace":"x"})", actionText},
        {R"({"action":"move","workspace":"2"})", numberText},
        {R"({"action":"move","workspace":2.5})", numberText},
        {R"({"action":"move","workspace":1e300})", numberText},
        {R"({"action":"move"})", numberText},
        {R"({"action":"move","workspace":21})", "!Es gibt die Arbeitsflächen 1 bis 20; 21 liegt außerhalb."},
        {R"({"action":"move","workspace":0})", "!Es gibt die Arbeitsflächen 1 bis 20; 0 liegt außerhalb."},
        {R"({"action":"move","workspace":-3})", "!Es gibt die Arbeitsflächen 1 bis 20; -3 liegt außerhalb."},
    };
    for (const auto& [arguments, text] : workspaceCases) EXPECT_EQ(host.call("mosaro_workspace", arguments), text);
    // Only the three range cases reach the status read. With no snapshot the range is 1 to 20.
    EXPECT_EQ(host.statusCalls, 3);  // only for a valid action and a whole number
    host.snapshot = sampleStatus();
    // With the snapshot's 10 workspaces the upper bound drops to 10, and nothing is delivered.
    EXPECT_EQ(host.call("mosaro_workspace", R"({"action":"switch","workspace":11})"),
              "!Es gibt die Arbeitsflächen 1 bis 10; 11 liegt außerhalb.");
    EXPECT_EQ(host.delivered.size(), 1u);

    EXPECT_FALSE(host.call("mosaro_workspace", R"({"action":"move","workspace":2.0})").starts_with("!"));
    EXPECT_FALSE(host.call("mosaro_workspace", R"({"action":"switch","workspace":10})").starts_with("!"));
    EXPECT_FALSE(host.call("mosaro_workspace", R"({"action":"move_silent","workspace":1})").starts_with("!"));
    // The actions map to distinct commands: move follows the window, move_silent stays behind, and
    // switch only changes workspace.
    EXPECT_EQ(host.delivered, (std::vector{Command::setLayout(LayoutKind::grid),
                                           Command::moveToWorkspace(WorkspaceTarget::index(2)),
                                           Command::workspace(WorkspaceTarget::index(10)),
                                           Command::moveToWorkspaceSilent(WorkspaceTarget::index(1))}));
}

TEST_F(MCPTools, StatusAndWindowListReadTheSnapshot) {
    const std::string noStatus = "!Mosaro hat noch keine Statusdatei geschrieben. Läuft die App?";
    // Without a snapshot both tools fail before looking at their arguments, so even an invalid
    // workspace gets the no-status text.
    EXPECT_EQ(host.call("mosaro_status"), noStatus);
    EXPECT_EQ(host.call("mosaro_list_windows", R"({"workspace":"bad"})"), noStatus);

    host.snapshot = sampleStatus();
    // Compared after decoding, so key order does not matter. The reply adds windowCount,
    // windowsOnActiveWorkspace and layoutName, and omits displays and visibleSpecial while they
    // are unset.
    EXPECT_EQ(*JSONValue::decode(host.call("mosaro_status")),
              *JSONValue::decode(R"({"accessibilityGranted":true,"activeWorkspace":1,"generatedAt":"2026-01-01T10:00:00Z",
                 "isEnabled":true,"lastCommand":"movefocus l","layout":"master","layoutName":"Master","masterRatio":0.55,
                 "occupiedWorkspaces":[1,2],"windowCount":3,"windowsOnActiveWorkspace":2,"workspaceCount":10})"));
    // Once set, even an empty display list appears in the reply, and so does the special name.
    host.snapshot->displays = std::vector<StatusSnapshot::Display>{};
    host.snapshot->visibleSpecial = "magic";
    const auto withDisplays = JSONValue::decode(host.call("mosaro_status"));
    EXPECT_EQ((*withDisplays)["displays"]->encodedLine(), "[]");
    EXPECT_EQ((*withDisplays)["visibleSpecial"]->stringValue(), "magic");

    const auto ids = [&](const std::string& arguments) {
        const std::string text = host.call("mosaro_list_windows", arguments);
        if (text.starts_with("!")) return text;
        const auto v = JSONValue::decode(text);
        std::string out = "count " + std::to_string(*(*v)["count"]->intValue()) + ":";
        for (const auto& w : *(*v)["windows"]->ifArray()) out += " " + *w["id"]->stringValue();
        return out;
    };
    // Windows are grouped by workspace in ascending order, with the master first within each: w10
    // (master of 1), then w2, then w1 on workspace 2.
    EXPECT_EQ(ids("{}"), "count 3: w10 w2 w1");
    EXPECT_EQ(ids(R"({"workspace":2})"), "count 1: w1");
    // A workspace with no windows gives an empty list rather than an error. null, 0 and the string
    // "1" are refused.
    EXPECT_EQ(ids(R"({"workspace":99})"), "count 0:");
    for (const auto bad : {R"({"workspace":null})", R"({"workspace":0})", R"({"workspace":"1"})"}) {
        EXPECT_EQ(ids(bad), "!'workspace' muss eine ganze Zahl ab 1 sein.") << bad;
    }
    host.snapshot->windows[0].isMaster = true;  // w2 now master of workspace 1
    host.snapshot->windows[2].isMaster = false;
    // Swapping the master flags reverses the order on workspace 1, so the order follows isMaster
    // rather than id or list position.
    EXPECT_EQ(ids("{}"), "count 3: w2 w10 w1");

    const auto full = JSONValue::decode(host.call("mosaro_list_windows", R"({"workspace":1})"));
    EXPECT_EQ((*full)["activeWorkspace"]->intValue(), 1);
    // Index 1 is now w10, no longer master. Its title is unset, so the entry has no title key, but
    // unset flags such as isFloating are written as false.
    EXPECT_EQ((*(*full)["windows"]->ifArray())[1].encodedLine(),
              R"({"app":"Terminal","display":0,"frame":{"height":600,"width":800,"x":0,"y":25},"id":"w10","isFloating":false,"isFocused":true,"isFullscreen":false,"isMaster":false,"workspace":1})");
}

TEST_F(MCPTools, ListCommandsOffersFiftyFiveWithoutReadingTheStatus) {
    // Listing commands needs no status. Each entry carries a dispatcher, a summary and, where
    // needed, an argument, and the blocked names come alongside.
    const auto v = JSONValue::decode(host.call("mosaro_list_commands"));
    ASSERT_TRUE(v);
    EXPECT_EQ((*v)["count"]->intValue(), 55);
    EXPECT_EQ((*v)["blocked"]->encodedLine(), R"(["exec","exit","killactive"])");
    const auto& commands = *(*v)["commands"]->ifArray();
    ASSERT_EQ(commands.size(), 55u);
    EXPECT_EQ(commands[0].encodedLine(), R"({"dispatcher":"togglefloating","summary":"Toggle floating"})");
    EXPECT_EQ(commands[4].encodedLine(), R"({"dispatcher":"cyclenext","summary":"Focus next window"})");
    EXPECT_EQ(commands[5].encodedLine(),
              R"({"argument":"prev","dispatcher":"cyclenext","summary":"Focus previous window"})");
    EXPECT_EQ(commands[54]["dispatcher"]->stringValue(), "restoreframe");
    EXPECT_EQ(host.statusCalls, 0);

    // The featured commands without the two refused ones, in their order.
    std::vector<Command> expected;
    // offeredCommands is the featured list without killActive and exit, in the same order.
    for (const auto& c : RemoteControl::featuredCommands()) {
        if (c != Command::killActive() && c != Command::exit()) expected.push_back(c);
    }
    EXPECT_EQ(MCPPolicy::offeredCommands(), expected);
}

}  // namespace
}  // namespace mosaro
