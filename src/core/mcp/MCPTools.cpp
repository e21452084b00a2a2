// The tool part of the MCP server: the six tools, their descriptions and their runner.

#include <algorithm>
#include <cctype>

#include "core/config/ConfigLocation.hpp"
#include "core/dispatch/CommandParser.hpp"
#include "core/mcp/MCPPolicy.hpp"
#include "core/mcp/MCPServer.hpp"
#include "core/support/Text.hpp"

namespace mosaro {

namespace {

// The position of each token matches its WorkspaceAction: workspaceAction compares by index, and
// tools lists these tokens as the schema's enum. Changing a token therefore changes both the
// parsing and the advertised value.
constexpr std::string_view workspaceActionTokens[] = {"switch", "move", "move_silent"};

// The application writes its status as soon as it starts, window manager or not.
constexpr std::string_view noStatusText = "Mosaro hat noch keine Statusdatei geschrieben. Läuft die App?";

// The schema for tools without arguments: additionalProperties false tells clients that no member
// is expected.
JSONValue emptySchema() {
    return JSONValue::Object{{"type", "object"}, {"properties", JSONValue::emptyObject()},
                             {"additionalProperties", false}};
}

// The required list is added only when non-empty, so tools without required members carry no empty
// array.
JSONValue schema(JSONValue::Object properties, std::vector<std::string_view> required) {
    JSONValue::Object o{{"type", "object"}, {"properties", std::move(properties)}, {"additionalProperties", false}};
    if (!required.empty()) {
        JSONValue::Array list;
        for (const auto r : required) list.emplace_back(r);
        o.emplace("required", std::move(list));
    }
    return o;
}

// Tokens follow allCases order, so the set_layout schema enum and its error message name the same
// layouts in the same order.
std::vector<std::string_view> layoutTokens() {
    std::vector<std::string_view> tokens;
    for (const auto k : allCases<LayoutKind>()) tokens.push_back(configToken(k));
    return tokens;
}

// Letters without regard to case, runs of digits by their numeric value: w2 before w10.
bool naturalLess(std::string_view a, std::string_view b) {
    // Compares run by run. Digit runs lose their leading zeros and are compared first by length,
    // then lexically. So "w2" < "w10" because 2 has fewer digits, and "w007" ties with "w7" at
    // that step.
    std::size_t i = 0, j = 0;
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    while (i < a.size() && j < b.size()) {
        if (digit(a[i]) && digit(b[j])) {
            std::size_t ie = i, je = j;
            while (ie < a.size() && digit(a[ie])) ++ie;
            while (je < b.size() && digit(b[je])) ++je;
            std::string_view ra = a.substr(i, ie - i), rb = b.substr(j, je - j);
            while (ra.size() > 1 && ra.front() == '0') ra.remove_prefix(1);
            while (rb.size() > 1 && rb.front() == '0') rb.remove_prefix(1);
            // Without leading zeros, the shorter run is the smaller number, so runs longer than
            // any integer type still compare without parsing.
            if (ra.size() != rb.size()) return ra.size() < rb.size();
            if (ra != rb) return ra < rb;
            i = ie;
            j = je;
            continue;
        }
        // The cast to unsigned char comes first because tolower needs a value representable as
        // unsigned char, and UTF-8 bytes can be negative as char.
        const auto ca = std::tolower(static_cast<unsigned char>(a[i]));
        const auto cb = std::tolower(static_cast<unsigned char>(b[j]));
        if (ca != cb) return ca < cb;
        ++i;
        ++j;
    }
    // Once one side is used up, the side with less left is smaller: "ab" before "abc". Equal
    // leftovers give false, as a strict ordering requires.
    return (a.size() - i) < (b.size() - j);
}

}  // namespace

// The match is exact and case-sensitive, so "Switch" yields nullopt.
std::optional<MCPServer::WorkspaceAction> MCPServer::workspaceAction(std::string_view token) {
    if (token == workspaceActionTokens[0]) return WorkspaceAction::switchTo;
    if (token == workspaceActionTokens[1]) return WorkspaceAction::move;
    if (token == workspaceActionTokens[2]) return WorkspaceAction::moveSilent;
    return std::nullopt;
}

// Builds new descriptors on each call, and respond renders them only once into its cached
// tools/list. The workspace schema's maximum of 20 is also the bound runWorkspace uses when no
// status is published.
std::vector<MCPTool> MCPServer::tools() {
    JSONValue::Array layoutEnum;
    for (const auto t : layoutTokens()) layoutEnum.emplace_back(t);
    JSONValue::Array actionEnum;
    for (const auto t : workspaceActionTokens) actionEnum.emplace_back(t);
    return {
        {std::string(ToolName::status),
         "Liest den Zustand von Mosaro: Layout, aktive Arbeitsfläche, belegte Arbeitsflächen, Bildschirme, "
         "Schalter und den zuletzt ausgeführten Befehl.",
         emptySchema(), true},
        {std::string(ToolName::listWindows),
         "Listet die von Mosaro verwalteten Fenster mit Programm, Titel, Arbeitsfläche, Bildschirm, Rahmen "
         "(Punkte, Ursprung oben links) und den Rollen Hauptfenster, fokussiert, schwebend, Vollbild.",
         schema({{"workspace", JSONValue::Object{{"type", "integer"},
                                                 {"minimum", 1},
                                                 {"description", "Nur Fenster dieser Arbeitsfläche. Ohne Angabe: alle."}}}},
                {}),
         true},
        {std::string(ToolName::listCommands),
         "Listet die Befehle, die mosaro_dispatch annimmt, mit Dispatcher, Argument und Kurzbeschreibung.",
         emptySchema(), true},
        {std::string(ToolName::dispatch),
         "Führt einen Mosaro-Befehl aus, etwa movefocus l, swapwindow r, togglefloating, fullscreen 1 oder "
         "layoutmsg swapwithmaster. Wirkt auf das fokussierte Fenster. exec, exit und killactive sind gesperrt.",
         schema({{"dispatcher", JSONValue::Object{{"type", "string"},
                                                  {"description", "Name des Befehls, z. B. movefocus, swapwindow, layoutmsg."}}},
                 {"argument", JSONValue::Object{{"type", "string"},
                                                {"description", "Argument des Befehls, z. B. l, r, u, d oder mfact 0.6."}}}},
                {"dispatcher"}),
         false},
        {std::string(ToolName::setLayout), "Schaltet das Layout um.",
         schema({{"layout", JSONValue::Object{{"type", "string"},
                                              {"enum", std::move(layoutEnum)},
                                              {"description", "Name des Layouts."}}}},
                {"layout"}),
         false},
        {std::string(ToolName::workspace),
         "Wechselt die Arbeitsfläche oder schiebt das fokussierte Fenster auf eine andere.",
         schema({{"action", JSONValue::Object{{"type", "string"},
                                              {"enum", std::move(actionEnum)},
                                              {"description",
                                               "switch: Arbeitsfläche wechseln. move: Fenster verschieben und "
                                               "mitgehen. move_silent: Fenster verschieben und bleiben."}}},
                 {"workspace", JSONValue::Object{{"type", "integer"},
                                                 {"minimum", 1},
                                                 {"maximum", 20},
                                                 {"description", "Nummer der Arbeitsfläche."}}}},
                {"action", "workspace"}),
         false},
    };
}

// The two result forms differ only in isError. The text goes out as a single content item of type
// text.
JSONValue MCPServer::toolText(std::string text) {
    return JSONValue::Object{
        {"content", JSONValue::Array{JSONValue::Object{{"type", "text"}, {"text", std::move(text)}}}},
        {"isError", false},
    };
}

JSONValue MCPServer::toolError(std::string text) {
    return JSONValue::Object{
        {"content", JSONValue::Array{JSONValue::Object{{"type", "text"}, {"text", std::move(text)}}}},
        {"isError", true},
    };
}

JSONValue MCPServer::call(std::string_view tool, const JSONValue& arguments) const {
    // An unset isEnabled counts as off. The check comes before any tool runs, so even read-only
    // tools answer with the how-to-enable error.
    if (!environment_.isEnabled || !environment_.isEnabled()) {
        return toolError("Der MCP-Server von Mosaro ist abgeschaltet. Einschalten: in " +
                         ConfigLocation::configFile().string() +
                         " im Abschnitt general { } die Zeile 'mcp_server = true' setzen — oder in den "
                         "Einstellungen unter Allgemein → MCP-Server.");
    }
    if (tool == ToolName::status) return runStatus();
    if (tool == ToolName::listWindows) return runListWindows(arguments);
    if (tool == ToolName::listCommands) return runListCommands();
    if (tool == ToolName::dispatch) return runDispatch(arguments);
    if (tool == ToolName::setLayout) return runSetLayout(arguments);
    if (tool == ToolName::workspace) return runWorkspace(arguments);
    // Only direct callers can reach this, since respond rejects unknown names before calling.
    return toolError("Unbekanntes Werkzeug '" + std::string(tool) + "'.");
}

JSONValue MCPServer::runStatus() const {
    // An unset status callback is treated like no published status.
    const auto s = environment_.status ? environment_.status() : std::nullopt;
    if (!s) return toolError(std::string(noStatusText));
    JSONValue::Array occupied;
    for (const auto n : s->occupiedWorkspaces) occupied.emplace_back(n);
    // Derived from the window list rather than stored in the snapshot. For example, windows on
    // workspaces 1, 1 and 3 with workspace 1 active give 2.
    const auto onActive = std::count_if(s->windows.begin(), s->windows.end(), [&](const auto& w) {
        return w.workspace == s->activeWorkspace;
    });
    JSONValue::Object o{
        {"generatedAt", s->generatedAt},
        {"isEnabled", s->isEnabled},
        {"accessibilityGranted", s->accessibilityGranted},
        {"layout", s->layout},
        {"layoutName", s->layoutName},
        {"activeWorkspace", s->activeWorkspace},
        {"workspaceCount", s->workspaceCount},
        {"occupiedWorkspaces", std::move(occupied)},
        {"masterRatio", s->masterRatio},
        {"windowCount", static_cast<std::int64_t>(s->windows.size())},
        {"windowsOnActiveWorkspace", static_cast<std::int64_t>(onActive)},
    };
    // Optional members appear only when the snapshot has them, so clients see them absent rather
    // than null.
    if (s->visibleSpecial) o.emplace("visibleSpecial", *s->visibleSpecial);
    if (s->lastCommand) o.emplace("lastCommand", *s->lastCommand);
    if (s->displays) {
        JSONValue::Array list;
        for (const auto& d : *s->displays) {
            list.push_back(JSONValue::Object{{"index", d.index}, {"name", d.name}, {"layout", d.layout}});
        }
        o.emplace("displays", std::move(list));
    }
    // The status goes out as indented JSON inside a text item, not as structured content.
    return toolText(JSONValue(std::move(o)).prettyString());
}

JSONValue MCPServer::runListWindows(const JSONValue& arguments) const {
    const auto s = environment_.status ? environment_.status() : std::nullopt;
    if (!s) return toolError(std::string(noStatusText));
    // A copy, because the filter and sort below change it.
    std::vector<StatusSnapshot::Window> windows = s->windows;
    if (const JSONValue* filter = arguments["workspace"]) {
        // intValue also takes whole-number doubles, so 2.0 is accepted, while 2.5, "2" and 0 are
        // refused.
        const auto n = filter->intValue();
        if (!n || *n < 1) return toolError("'workspace' muss eine ganze Zahl ab 1 sein.");
        std::erase_if(windows, [&](const auto& w) { return w.workspace != *n; });
    }
    // Sorted by workspace, then master window first, then natural id order. stable_sort keeps
    // snapshot order among ties such as "w07" and "w7".
    std::stable_sort(windows.begin(), windows.end(), [](const auto& a, const auto& b) {
        if (a.workspace != b.workspace) return a.workspace < b.workspace;
        if (a.isMaster != b.isMaster) return a.isMaster;
        return naturalLess(a.id, b.id);
    });
    JSONValue::Array list;
    for (const auto& w : windows) list.push_back(w.json());
    const auto count = static_cast<std::int64_t>(list.size());
    // activeWorkspace is reported even when the filter selects another workspace.
    return toolText(JSONValue(JSONValue::Object{{"activeWorkspace", s->activeWorkspace},
                                                {"count", count},
                                                {"windows", std::move(list)}})
                        .prettyString());
}

JSONValue MCPServer::runListCommands() const {
    JSONValue::Array list;
    for (const auto& command : MCPPolicy::offeredCommands()) {
        // The argument is left out when absent or empty, so argument-less commands show only
        // dispatcher and summary.
        const auto fields = command.configFields();
        JSONValue::Object o{{"dispatcher", fields.dispatcher}, {"summary", command.summary()}};
        if (fields.argument && !fields.argument->empty()) o.emplace("argument", *fields.argument);
        list.push_back(std::move(o));
    }
    const auto count = static_cast<std::int64_t>(list.size());
    // The blocked list is literal text naming the three kinds that rejection refuses.
    return toolText(JSONValue(JSONValue::Object{
                                  {"count", count},
                                  {"commands", std::move(list)},
                                  {"blocked", JSONValue::Array{"exec", "exit", "killactive"}},
                              })
                        .prettyString());
}

JSONValue MCPServer::runDispatch(const JSONValue& arguments) const {
    const JSONValue* dispatcher = arguments["dispatcher"];
    // A blank dispatcher such as "  " counts as missing. A missing or non-string argument becomes
    // the empty string before parsing.
    if (dispatcher == nullptr || dispatcher->ifString() == nullptr || text::isBlank(*dispatcher->ifString())) {
        return toolError("'dispatcher' fehlt.");
    }
    const JSONValue* argument = arguments["argument"];
    const std::string a = (argument && argument->ifString()) ? *argument->ifString() : std::string();
    // A parse failure comes back as a tool error carrying the parser's own description, not as a
    // JSON-RPC error.
    const auto command = CommandParser::parse(*dispatcher->ifString(), a);
    if (!command) return toolError(command.error().description());
    return deliver(*command);
}

JSONValue MCPServer::runSetLayout(const JSONValue& arguments) const {
    const JSONValue* layout = arguments["layout"];
    if (layout && layout->ifString()) {
        // The name is lowercased before the token lookup, so any casing of a listed token is
        // accepted.
        if (const auto kind = fromToken<LayoutKind>(text::lowercased(*layout->ifString()))) {
            return deliver(Command::setLayout(*kind));
        }
    }
    // Missing, non-string and unknown names all fall through to the same message listing the
    // accepted tokens.
    return toolError("'layout' muss eines von " + text::joined(layoutTokens(), ", ") + " sein.");
}

JSONValue MCPServer::runWorkspace(const JSONValue& arguments) const {
    const JSONValue* actionMember = arguments["action"];
    const auto action = (actionMember && actionMember->ifString()) ? workspaceAction(*actionMember->ifString())
                                                                  : std::nullopt;
    if (!action) return toolError("'action' muss eines von " + text::joined(workspaceActionTokens, ", ") + " sein.");
    const JSONValue* number = arguments["workspace"];
    // Whole-number doubles are accepted through intValue, as in runListWindows.
    const auto n = number ? number->intValue() : std::nullopt;
    if (!n) return toolError("'workspace' muss eine ganze Zahl sein.");
    const auto s = environment_.status ? environment_.status() : std::nullopt;
    // The bound is the published workspaceCount, or 20 (the schema's maximum) without a status.
    // For example, with 9 workspaces, 12 is refused as outside 1 to 9.
    const std::int64_t max = s ? s->workspaceCount : 20;
    if (*n < 1 || *n > max) {
        return toolError("Es gibt die Arbeitsflächen 1 bis " + std::to_string(max) + "; " + std::to_string(*n) +
                         " liegt außerhalb.");
    }
    const auto target = WorkspaceTarget::index(*n);
    switch (*action) {
        case WorkspaceAction::switchTo: return deliver(Command::workspace(target));
        case WorkspaceAction::move: return deliver(Command::moveToWorkspace(target));
        case WorkspaceAction::moveSilent: return deliver(Command::moveToWorkspaceSilent(target));
    }
    return toolError("'action' muss eines von " + text::joined(workspaceActionTokens, ", ") + " sein.");
}

JSONValue MCPServer::deliver(const Command& command) const {
    // Every tool that sends a command passes through here, so the policy check also covers
    // set_layout and workspace, not only dispatch.
    if (const auto refusal = MCPPolicy::rejection(command)) return toolError(*refusal);
    // Without a dispatch callback, delivery fails with its own reason instead of being skipped.
    const auto failure = environment_.dispatch ? environment_.dispatch(command)
                                               : std::optional<std::string>("kein Zustellweg");
    const std::string d = command.description();
    // nullopt from dispatch means the command was handed over, not that it was performed, hence
    // the hint to read the status afterwards.
    if (!failure) {
        return toolText("Zugestellt: " + d +
                        ". Mosaro bestätigt Befehle nicht — mosaro_status oder mosaro_list_windows zeigen den "
                        "Zustand danach.");
    }
    return toolError("Der Befehl '" + d + "' konnte nicht zugestellt werden: " + *failure);
}

}  // namespace mosaro
