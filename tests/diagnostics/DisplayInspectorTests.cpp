/*
 * Tests how DisplayInspector merges the simulated desktop's screens with the displays a fake
 * hardware source reports, and how the real RandR source and the EDID parser behave. Each fixture
 * test puts screens on the desktop, fills `fake` with online displays and a colour depth, then
 * reads the merged list. Screens that carry a display number come first, in screen order. Hardware
 * displays that no screen claimed follow them. The RandR tests start a private Xvfb through
 * PrivateXServer and skip when it is not installed.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "core/display/DisplayDetailTree.hpp"
#include "diagnostics/DiagnosticsFixture.hpp"
#include "diagnostics/DisplayInspector.hpp"
#include "diagnostics/RandRDisplayHardware.hpp"

namespace mosaro {
namespace {

using platform::sim::SimDesktop;

class DisplayInspectorTest : public testing::DiagnosticsFixture {
protected:
    // The engine is built here, so each test can use `engine` over the simulated desktop at once.
    DisplayInspectorTest() { makeEngine(); }

    // The display number is what ties a screen to a hardware display's displayID; a screen without
    // one yields no record. A panel of 30 shrinks the usable area by 30 from the top.
    static platform::Screen screen(Rect frame, std::string name, std::optional<std::uint32_t> number, double panel = 0) {
        platform::Screen s = SimDesktop::screen(frame, std::move(name), 0, panel);
        s.displayNumber = number;
        s.backingScale = 2;
        return s;
    }
    // Sets the identity, size and mode fields, so a test can see which of them survive the merge.
    // The current mode is also the first entry of `modes`.
    static DisplayDetails hardware(std::uint32_t id, std::string connector) {
        DisplayDetails d;
        d.displayID = id;
        d.name = std::move(connector);
        d.vendorNumber = 0x10AC;
        d.modelNumber = 0xA0C1;
        d.serialNumber = 123456;
        d.isOnline = true;
        d.isActive = true;
        d.physicalSizeMillimetres = {600, 340};
        d.currentMode = DisplayModeDescriptor{1920, 1080, 1920, 1080, 60};
        d.modes = {*d.currentMode, DisplayModeDescriptor{1280, 720, 1280, 720, 60}};
        return d;
    }
    // managedWindowCount counts the entries whose number equals the screen's index plus one. Here
    // two entries with 1 go to index 0 and one with 3 goes to index 2.
    static WindowInventoryEntry onDisplay(std::optional<std::int64_t> number) {
        WindowInventoryEntry e;
        e.displayNumber = number;
        return e;
    }

    // The test sets `online` and `depth` before it calls displayDetails.
    testing::FakeDisplayHardware fake;
};

TEST_F(DisplayInspectorTest, ScreensFirstThenTheDisplaysWithoutAScreen) {
    desktop.setScreens({screen({0, 0, 1920, 1080}, "Dell U2720Q", 70, 30),
                        screen({1920, 0, 1280, 720}, "Beamer", std::nullopt),  // no number: no record
                        screen({3200, 0, 1920, 1080}, "LG", 90)});
    // x 3300 lies inside the third screen, whose frame starts at x 3200, so only that record has
    // the pointer.
    desktop.movePointer({3300, 500});
    DisplayDetails builtin = hardware(70, "eDP-1");
    builtin.isBuiltin = true;
    builtin.isMain = true;
    builtin.isInMirrorSet = true;
    // Display 110 has no screen of its own, so it is appended after the screens as the last
    // record.
    DisplayDetails mirror = hardware(110, "HDMI-1");
    mirror.isInMirrorSet = true;
    mirror.mirrorsDisplayID = 70;
    // The hardware order differs from the result order, which follows the screens.
    fake.online = {mirror, builtin, hardware(90, "DP-2")};
    fake.depth = ColourDepth{24, 8};
    const auto connected = engine->displayLayout().connectedDisplays();
    setConfig([&](MosaroConfig& c) {
        c.general.layout = LayoutKind::grid;
        // Only the third screen gets a layout of its own; the first falls back to the general
        // grid, so hasOwnLayout is true only for the third.
        c.displayLayouts[connected[2].key] = LayoutKind::masterLeft;
    });
    const std::vector<WindowInventoryEntry> inventory = {onDisplay(1), onDisplay(3), onDisplay(1), onDisplay(std::nullopt),
                                                         onDisplay(2)};

    const auto details = DisplayInspector::displayDetails(*engine, inventory, fake);
    ASSERT_EQ(details.size(), 3u);

    const DisplayDetails& first = details[0];
    EXPECT_EQ(first.name, "Dell U2720Q");  // the screen's name, not the connector's
    EXPECT_EQ(first.displayID, 70u);
    EXPECT_TRUE(first.isBuiltin && first.isMain && first.isInMirrorSet);
    EXPECT_EQ(first.serialNumber, 123456u);
    EXPECT_EQ(first.modes.size(), 2u);
    EXPECT_FALSE(first.hasPointer);
    EXPECT_EQ(first.index, 0);
    EXPECT_EQ(first.configKey, connected[0].key);
    EXPECT_EQ(first.layoutName, "Grid");
    EXPECT_FALSE(first.hasOwnLayout);
    EXPECT_EQ(first.managedWindowCount, 2);
    EXPECT_EQ(first.usableArea, (Rect{0, 30, 1920, 1050}));
    // In X11 coordinates, as the server has them: the panel at the top starts the visible
    // area at y 30.
    EXPECT_EQ(first.frame, (Rect{0, 0, 1920, 1080}));
    EXPECT_EQ(first.visibleFrame, (Rect{0, 30, 1920, 1050}));
    EXPECT_EQ(first.scaleFactor, 2.0);
    EXPECT_EQ(first.bitsPerPixel, 24);
    EXPECT_EQ(first.bitsPerSample, 8);
    // What X11 does not have stays absent.
    EXPECT_FALSE(first.uuid || first.safeAreaTop || first.maximumFramesPerSecond || first.minimumRefreshInterval ||
                 first.colorSpaceName || first.supportsP3 || first.currentEDRHeadroom);

    const DisplayDetails& third = details[1];
    EXPECT_EQ(third.name, "LG");
    EXPECT_EQ(third.index, 2);  // the skipped screen keeps its position
    EXPECT_EQ(third.configKey, connected[2].key);
    EXPECT_EQ(third.layoutName, "Master Links");
    EXPECT_TRUE(third.hasOwnLayout);
    EXPECT_TRUE(third.hasPointer);
    EXPECT_EQ(third.managedWindowCount, 1);  // display 3; the entry on display 2 counts nowhere

    const DisplayDetails& mirrored = details[2];
    // A display without a screen is named from its ID and keeps only hardware facts; every
    // screen-derived field stays empty.
    EXPECT_EQ(mirrored.name, "Display 110 (ohne eigene Fläche)");
    EXPECT_EQ(mirrored.mirrorsDisplayID, 70u);
    EXPECT_FALSE(mirrored.index || mirrored.configKey || mirrored.layoutName || mirrored.usableArea ||
                 mirrored.frame || mirrored.scaleFactor || mirrored.bitsPerPixel);
    EXPECT_FALSE(mirrored.hasPointer || mirrored.hasOwnLayout);
    EXPECT_EQ(mirrored.managedWindowCount, 0);

    // Absent values have no row in the detail text.
    const auto lines = DisplayDetailTree::plainText(DisplayDetailTree::nodes(details), 1);
    // The diagonal comes from the 600 × 340 mm size: sqrt(600² + 340²) ≈ 689.6 mm, which is about
    // 27.15 inches and shows as 27,2.
    EXPECT_EQ(lines.front(), "  1 · Dell U2720Q — 1920 × 1080 px · 27,2″ · Hauptbildschirm");
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("UUID") != std::string::npos; }), 0);
}

TEST_F(DisplayInspectorTest, AScreenTheHardwareDoesNotKnowKeepsOnlyItsNameAndScreenFacts) {
    desktop.setScreens({screen({0, 0, 1440, 900}, "Eingebaut", 5)});
    // `fake` lists nothing here, so the screen's own number 5 becomes displayID while the
    // hardware-only fields stay unset.
    const auto details = DisplayInspector::displayDetails(*engine, {}, fake);
    ASSERT_EQ(details.size(), 1u);
    EXPECT_EQ(details[0].name, "Eingebaut");
    EXPECT_EQ(details[0].displayID, 5u);
    EXPECT_FALSE(details[0].isOnline);
    EXPECT_FALSE(details[0].currentMode);
    EXPECT_EQ(details[0].index, 0);
    EXPECT_FALSE(details[0].bitsPerPixel);  // no colour depth from the system
}

TEST_F(DisplayInspectorTest, NoScreensAndNoDisplaysGiveNothing) {
    desktop.setScreens({});
    EXPECT_TRUE(DisplayInspector::displayDetails(*engine, {}, fake).empty());
}

// Builds a 128-byte block with the 8-byte header and the identity bytes at offsets 8 to 15.
// Product code and serial are read little-endian, and the vendor in the byte order written.
TEST(Edid, IdentityNumbersOfTheBaseBlock) {
    std::vector<std::uint8_t> block(128, 0);
    const std::uint8_t header[] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    std::copy(std::begin(header), std::end(header), block.begin());
    block[8] = 0x10;  // "DEL": D=4, E=5, L=12 → 0b0'00100'00101'01100
    block[9] = 0xAC;
    block[10] = 0xC1;  // product code 0xA0C1, little-endian
    block[11] = 0xA0;
    block[12] = 0x4C;  // serial 0x3530344C, little-endian
    block[13] = 0x34;
    block[14] = 0x30;
    block[15] = 0x35;
    EXPECT_EQ(parseEdid(block), (EdidIdentity{0x10AC, 0xA0C1, 0x3530344C}));

    EXPECT_FALSE(parseEdid(std::span(block).first(127)));  // not a whole block
    block[1] = 0x00;
    EXPECT_FALSE(parseEdid(block));  // no header
    EXPECT_FALSE(parseEdid({}));
}

// A display name that cannot be opened gives an empty list and no depth rather than an error.
TEST(RandRDisplayHardware, WithoutAnXServerThereAreNoDisplays) {
    RandRDisplayHardware hardware(std::string("no display here"));
    EXPECT_TRUE(hardware.onlineDisplays().empty());
    EXPECT_FALSE(hardware.colourDepth());
}

// A private X server for one test; it tells its display number through a pipe when ready.
class PrivateXServer {
public:
    // With -displayfd 3, Xvfb writes its chosen display number and a newline to descriptor 3, the
    // pipe's write end in the child. If Xvfb is missing or the pipe fails, display_ stays empty
    // and the test skips.
    PrivateXServer() {
        if (!std::filesystem::exists("/usr/bin/Xvfb")) return;
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(fds[1], 3);  // a descriptor that survives exec
            // Xvfb's stderr goes to /dev/null so its messages stay out of the test output.
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 2);
            ::execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        // The parent closed its write end, so if the child's exec fails, _exit closes the last
        // writer. read then returns 0 and the number stays empty.
        std::string number;
        char c = 0;
        while (pid_ > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    // pid_ stays -1 when no child was started, and nothing is killed.
    ~PrivateXServer() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    const std::optional<std::string>& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::optional<std::string> display_;
};

// Xvfb's single 1280×800 screen at depth 24 should appear as one output at the origin, and its
// current mode should be among its modes.
TEST(RandRDisplayHardware, DescribesTheOutputsOfARealXServer) {
    PrivateXServer server;
    if (!server.display()) GTEST_SKIP() << "no Xvfb";
    RandRDisplayHardware hardware(*server.display());
    const auto displays = hardware.onlineDisplays();
    ASSERT_FALSE(displays.empty());
    const DisplayDetails& d = displays.front();
    EXPECT_NE(d.displayID, 0u);
    EXPECT_FALSE(d.name.empty());
    EXPECT_TRUE(d.isOnline && d.isActive && d.isMain);
    EXPECT_EQ(d.bounds, (Rect{0, 0, 1280, 800}));
    ASSERT_TRUE(d.currentMode);
    EXPECT_EQ(d.currentMode->pixelWidth, 1280);
    EXPECT_EQ(d.currentMode->pixelHeight, 800);
    EXPECT_NE(std::find(d.modes.begin(), d.modes.end(), *d.currentMode), d.modes.end());
    EXPECT_EQ(d.rotationDegrees, 0);
    EXPECT_FALSE(d.uuid || d.mirrorsDisplayID || d.isInMirrorSet);
    // Depth 24 from the -screen argument gives 24 bits per pixel and 8 per sample.
    EXPECT_EQ(hardware.colourDepth(), (ColourDepth{24, 8}));
}

}  // namespace
}  // namespace mosaro
