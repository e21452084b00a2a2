#include <gtest/gtest.h>

#include "EngineFixture.hpp"

using namespace mosaro;
using namespace mosaro::platform::sim;
using mosaro::testing::EngineFixture;

class DisplayKeyTest : public EngineFixture {};

// Two monitors of one model are told apart by their serials; when one of them is swapped for
// a third of the same model on the same connector (same name), that is a new display with a
// key of its own, not the one it replaced.
TEST_F(DisplayKeyTest, AMonitorSwappedForTheSameModelIsANewDisplay) {
    desktop.setScreens({SimDesktop::screen({0, 0, 1440, 900}, "Studio Display", 11), SimDesktop::screen({1440, 0, 1440, 900}, "Studio Display", 22)},
                       false);
    DisplayLayout layout(desktop);
    auto keys = [&] {
        std::vector<std::string> list;
        for (const auto& d : layout.connectedDisplays()) list.push_back(d.key);
        return list;
    };
    EXPECT_EQ(keys(), (std::vector<std::string>{"studio-display-11", "studio-display-22"}));
    desktop.setScreens({SimDesktop::screen({0, 0, 1440, 900}, "Studio Display", 11), SimDesktop::screen({1440, 0, 1440, 900}, "Studio Display", 33)},
                       false);
    EXPECT_EQ(keys(), (std::vector<std::string>{"studio-display-11", "studio-display-33"}));
}
