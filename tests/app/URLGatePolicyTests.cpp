// Closing a window cannot be undone, so no URL may do it, whichever origin it declares: the
// gate refuses every spelling of the command with and without the MCP marker.

#include <gtest/gtest.h>

#include <fstream>

#include "app/URLGate.hpp"
#include "engine/EngineFixture.hpp"

namespace mosaro::testing {
namespace {

class URLGatePolicyTest : public EngineFixture {};

TEST_F(URLGatePolicyTest, EverySpellingOfClosingIsRefusedForEveryOrigin) {
    const std::string refusal = "MCP: killactive ist über MCP gesperrt: Ein geschlossenes Fenster lässt sich nicht zurückholen.";
    const pid_t app = desktop.addApplication("Editor");
    const auto window = desktop.addWindow(app);
    std::ofstream(configDirectory / "mosaro.conf") << "general {\n    remote_control = true\n    mcp_server = true\n}\n";
    auto& e = makeEngine();
    e.start();
    ASSERT_TRUE(e.state->focused.has_value());
    app::URLGate gate(e);
    for (const char* url : {"mosaro://dispatch/killactive", "mosaro://dispatch/closewindow", "mosaro://dispatch/close",
                            "mosaro://dispatch/killactive?via=mcp", "mosaro://dispatch/closewindow?via=mcp",
                            "mosaro://dispatch/close?via=mcp"}) {
        log.clear();
        gate.handle(url);
        EXPECT_EQ(linesOf("dispatch"), std::vector<std::string>{refusal}) << url;
        EXPECT_EQ(app::URLGate::judge(url, *e.config).command, std::nullopt) << url;
    }
    EXPECT_EQ(desktop.writeKinds(window).find("close"), std::string::npos) << desktop.writeKinds(window);
    EXPECT_EQ(*e.lastCommand, std::nullopt);
}

}  // namespace
}  // namespace mosaro::testing
