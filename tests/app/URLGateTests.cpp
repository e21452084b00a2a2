// The URL gate: the switch of the declared origin, the parser, the policy for every origin,
// and the engine performing what passed under the origin's source.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "app/URLGate.hpp"
#include "core/support/FileIO.hpp"
#include "core/remote/RemoteControl.hpp"
#include "engine/EngineFixture.hpp"

namespace mosaro::testing {
namespace {

// Builds an engine without starting it and a gate over it; the gate is optional so that SetUp can
// emplace it only after makeEngine has created the engine it is bound to.
class URLGateTest : public EngineFixture {
protected:
    void SetUp() override {
        makeEngine();
        gate.emplace(*engine);
    }
    // In the file, which a start of the engine loads, and in the engine's configuration.
    void setSwitches(bool remote, bool mcp) {
        // The doubled braces in the format are literal braces and the bools print as true/false,
        // so an engine start triggered by an accepted URL, which reloads this file, keeps the same
        // switches.
        ASSERT_TRUE(fileio::writeFileAtomically(engine->configFile(), fmt::format("general {{\n    remote_control = {}\n    mcp_server = {}\n}}\n", remote, mcp)));
        // Copies the whole configuration, changes only the two switches and sets it back, so the
        // engine sees them without a start.
        auto config = *engine->config;
        config.general.remoteControlEnabled = remote;
        config.general.mcpServerEnabled = mcp;
        engine->config.set(config);
    }
    std::optional<app::URLGate> gate;
};

// Each case clears the log, hands one URL to the gate and compares every dispatch line exactly and
// in order. The static judge on the same configuration must then agree: it yields a command
// exactly when one was performed, and under the expected source.
TEST_F(URLGateTest, SwitchOriginPolicyMatrixGivesTheExactLines) {
    const std::string plain = "mosaro://dispatch/workspace?arg=2";
    const std::string viaMCP = "mosaro://dispatch/workspace?arg=2&via=mcp";
    const std::string exitPlain = "mosaro://dispatch/exit";
    const std::string exitMCP = "mosaro://dispatch/exit?via=mcp";
    const std::string killMCP = "mosaro://dispatch/killactive?via=MCP";
    const std::string execPlain = "mosaro://dispatch/exec?arg=xterm";
    const std::string exitRefusal = "MCP: exit ist über MCP gesperrt: Mosaro lässt sich nur am Rechner selbst beenden.";
    const std::string killRefusal = "MCP: killactive ist über MCP gesperrt: Ein geschlossenes Fenster lässt sich nicht zurückholen.";
    const std::string execRefusal = "MCP: exec ist über MCP gesperrt: Der Server ordnet Fenster an, er startet keine Programme.";
    struct Case {
        bool remote, mcp;
        std::string url;
        std::vector<std::string> lines;         // dispatch lines, in order
        std::optional<OperationSource> performedUnder;
    };
    const std::vector<Case> cases = {
        // Defaults: remote control on, MCP off.
        {true, false, plain, {"Fernsteuerung: " + plain + " \u2192 workspace 2", "dispatch workspace 2"}, OperationSource::remoteControl},
        {true, false, viaMCP, {"mcp abgeschaltet \u2014 " + viaMCP + " verworfen."}, std::nullopt},
        {true, false, exitPlain, {exitRefusal}, std::nullopt},
        {true, false, execPlain, {execRefusal}, std::nullopt},
        // Remote control off, MCP on: only URLs with the marker pass the switch.
        {false, true, plain, {"remote abgeschaltet \u2014 " + plain + " verworfen."}, std::nullopt},
        {false, true, viaMCP, {"Fernsteuerung: " + viaMCP + " \u2192 workspace 2", "dispatch workspace 2"}, OperationSource::mcp},
        {false, true, exitMCP, {exitRefusal}, std::nullopt},
        {false, true, killMCP, {killRefusal}, std::nullopt},
        // Both off / both on.
        {false, false, viaMCP, {"mcp abgeschaltet \u2014 " + viaMCP + " verworfen."}, std::nullopt},
        {true, true, plain, {"Fernsteuerung: " + plain + " \u2192 workspace 2", "dispatch workspace 2"}, OperationSource::remoteControl},
        {true, true, exitMCP, {exitRefusal}, std::nullopt},
    };
    for (const auto& c : cases) {
        setSwitches(c.remote, c.mcp);
        log.clear();
        gate->handle(c.url);
        // A performed command shows in the engine's own "dispatch …" line.
        EXPECT_EQ(linesOf("dispatch"), c.lines) << c.url << " remote=" << c.remote << " mcp=" << c.mcp;
        // The verdict comes from the configuration alone, so it can be checked after handle
        // without the engine's state affecting it.
        const auto verdict = app::URLGate::judge(c.url, *engine->config);
        EXPECT_EQ(verdict.command.has_value(), c.performedUnder.has_value()) << c.url;
        if (c.performedUnder) {
            EXPECT_EQ(verdict.source, *c.performedUnder) << c.url;
        }
    }
}

// With both switches off, neither URL reaches the parser: the non-mosaro URL and the unknown
// command are both reported as switched off, never as malformed. The marker alone picks which
// switch is named.
TEST_F(URLGateTest, SwitchIsReadBeforeTheURLIsParsed) {
    setSwitches(false, false);
    gate->handle("http://example.org/x");
    gate->handle("mosaro://dispatch/frobnicate?via=mcp");
    EXPECT_EQ(linesOf("dispatch"), (std::vector<std::string>{
                                       "remote abgeschaltet \u2014 http://example.org/x verworfen.",
                                       "mcp abgeschaltet \u2014 mosaro://dispatch/frobnicate?via=mcp verworfen.",
                                   }));
}

// No switches are set here, so the fixture's configuration applies. Each URL must leave exactly
// one error record, and its text ends with RemoteControl::command's own description for that URL,
// so the gate reports the parser's reason unchanged.
TEST_F(URLGateTest, MalformedURLsAreDroppedWithTheParsersReason) {
    const std::vector<std::string> urls = {"http://dispatch/movefocus?arg=l", "mosaro://window/movefocus?arg=l",
                                           "mosaro://dispatch", "mosaro://dispatch/frobnicate", "mosaro://dispatch/movefocus"};
    for (const auto& url : urls) {
        log.clear();
        gate->handle(url);
        const auto error = RemoteControl::command(url).error().description();
        EXPECT_EQ(log.records(), (std::vector<LogRecord>{{"dispatch", LogLevel::error, "Fernsteuerung: " + url + " \u2014 " + error}}))
            << url;
    }
    // A URL dropped by the parser performs nothing and does not start the engine either.
    EXPECT_EQ(*engine->lastCommand, std::nullopt);
    EXPECT_FALSE(engine->hasStarted());
}

// Both switches on, so both the plain URL and the one with the marker pass.
TEST_F(URLGateTest, AcceptedURLStartsTheEngineOnce) {
    setSwitches(true, true);
    ASSERT_FALSE(engine->hasStarted());
    gate->handle("mosaro://dispatch/workspace?arg=3");
    EXPECT_TRUE(engine->hasStarted());
    EXPECT_EQ(*engine->lastCommand, "workspace 3");
    // A second URL finds the engine started: the start-up's log line appears once.
    gate->handle("mosaro://dispatch/movefocus?arg=r&via=mcp");
    EXPECT_EQ(*engine->lastCommand, "movefocus r");
    // A single start-up line shows that the second URL ran on the already started engine instead
    // of starting it again.
    EXPECT_EQ(count("Activated \u2014 managing 0 windows."), 1u);
}

// The exit URL is refused by policy and the bogus one by the parser; the gate still handles the
// third, so neither refusal stops the URLs behind it.
TEST_F(URLGateTest, ARefusedURLDoesNotStopTheOnesBehindIt) {
    for (const auto* url : {"mosaro://dispatch/exit", "mosaro://dispatch/bogus", "mosaro://dispatch/workspace?arg=4"})
        gate->handle(url);
    EXPECT_EQ(*engine->lastCommand, "workspace 4");
}

}  // namespace
}  // namespace mosaro::testing
