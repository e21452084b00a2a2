// The end of the run when the session or the desktop ends it: the termination step alone,
// without the exit command before it, must give every hidden window back and stop the engine.

#include <gtest/gtest.h>

#include "app/AppFixture.hpp"
#include "core/display/ParkingSpot.hpp"

namespace mosaro::testing {
namespace {

class TerminationTest : public AppFixture {
protected:
    bool isParked(platform::ElementRef element) {
        std::vector<Rect> screens;
        for (const auto& s : desktop.screens()) screens.push_back(s.frame);
        return ParkingSpot::isParked(desktop.frameOf(element), screens);
    }
};

TEST_F(TerminationTest, TerminatingAloneBringsEveryParkedWindowBackAndStopsTheEngine) {
    const pid_t app = desktop.addApplication("Editor");
    const auto a = desktop.addWindow(app, platform::sim::SimWindowSpec::at({10, 30, 600, 500}));
    const auto b = desktop.addWindow(app, platform::sim::SimWindowSpec::at({20, 40, 600, 500}));
    auto& mosaro = makeApp();
    mosaro.launch();
    const Rect aTile = desktop.frameOf(a), bTile = desktop.frameOf(b);
    ASSERT_NE(aTile, bTile);
    mosaro.manager().perform(Command::workspace(WorkspaceTarget::index(2)), OperationSource::keyboard);
    ASSERT_TRUE(isParked(a));
    ASSERT_TRUE(isParked(b));

    mosaro.terminate();
    EXPECT_EQ(desktop.frameOf(a), aTile);
    EXPECT_EQ(desktop.frameOf(b), bTile);
    EXPECT_FALSE(mosaro.manager().hasStarted());
    EXPECT_EQ(count("Mosaro terminating"), 1u);
    EXPECT_EQ(count("dispatch exit"), 0u);

    // Stopped: the supervision no longer takes in new windows nor moves the old ones.
    const auto c = desktop.addWindow(app, platform::sim::SimWindowSpec::at({30, 50, 600, 500}));
    desktop.clearWrites();
    clock.advance(platform::Duration(5));
    EXPECT_EQ(mosaro.manager().registry().window(c), nullptr);
    EXPECT_TRUE(desktop.writes().empty());
}

}  // namespace
}  // namespace mosaro::testing
