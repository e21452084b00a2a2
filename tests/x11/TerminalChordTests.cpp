// The default configuration on a real X display: its terminal chord (SUPER+Q, SUPER being
// Alt) starts Debian's x-terminal-emulator through the user's login shell, and a new
// terminal window appears.

#include <gtest/gtest.h>
#include <X11/keysym.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "X11EngineFixture.hpp"
#include "core/config/DefaultConfigTemplate.hpp"
#include "core/support/FileIO.hpp"
#include "engine/WindowManager.hpp"
#include "platform/HeadlessPanelService.hpp"
#include "platform/linux/LoopApplicationService.hpp"
#include "platform/linux/PosixProcessService.hpp"
#include "platform/linux/SilentSoundService.hpp"
#include "platform/linux/XdgOpener.hpp"

using namespace mosaro;
using namespace mosaro::platform;
using namespace mosaro::testing;

namespace {

class TerminalChordTest : public X11EngineFixture {
protected:
    void TearDown() override {
        // The terminals end with their connection, and their shells with them.
        for (xcb_window_t w : started) xcb_kill_client(probe->xcb(), w);
        if (probe) xcb_flush(probe->xcb());
        X11EngineFixture::TearDown();
    }

    // The class part of WM_CLASS ("XTerm", "UXTerm"), empty when unset.
    std::string windowClass(xcb_window_t window) {
        auto cookie = xcb_get_property(probe->xcb(), 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256);
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(xcb_get_property_reply(probe->xcb(), cookie, nullptr),
                                                                              &std::free);
        if (!reply) return {};
        const auto* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
        const std::string both(data, static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
        const auto split = both.find('\0');
        if (split == std::string::npos) return {};
        return both.substr(split + 1, both.find('\0', split + 1) - split - 1);
    }
    // Debian's xterm alternatives (xterm, uxterm, lxterm) name their class XTerm or UXTerm.
    std::vector<xcb_window_t> terminals() {
        std::vector<xcb_window_t> out;
        for (std::uint32_t w : probe->cardinals(probe->root(), "_NET_CLIENT_LIST").value_or(std::vector<std::uint32_t>{}))
            if (windowClass(w).ends_with("XTerm")) out.push_back(w);
        return out;
    }

    std::vector<xcb_window_t> started;
};

}  // namespace

TEST_F(TerminalChordTest, TheDefaultTerminalChordOpensANewTerminalWindow) {
    // The engine writes the default file into its empty directory and reads it.
    auto& a = launch({"--title", "A"});
    startEngine();
    ASSERT_EQ(fileio::readFile(configDirectory / "mosaro.conf"), std::string(DefaultConfigTemplate::contents));
    ASSERT_EQ(engine->config->keybinds.terminal, "x-terminal-emulator");
    // Tiled: the engine runs and its key grabs are in place.
    ASSERT_TRUE(waitFor([&] {
        const auto f = frame(a.window());
        return f && f->x == 12 && f->y == 12;  // at the outer gap of the default file
    })) << ::testing::PrintToString(frame(a.window()));
    x11->connection().sync();
    ASSERT_TRUE(terminals().empty());

    typeChord({XK_Alt_L}, XK_q);

    const bool opened = waitFor([&] { return !terminals().empty(); }, 30);
    started = terminals();
    ASSERT_TRUE(opened) << "no terminal window; log:\n" << ::testing::PrintToString(log.lines());
    // Nothing failed on the way (a missing program or a shell error would be logged).
    for (const std::string& line : log.lines()) EXPECT_FALSE(line.starts_with("dispatch: exec ")) << line;
}
