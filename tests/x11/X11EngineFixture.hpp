/*
 * Builds a window manager engine on the X fixture's display. It is wired to process, opener and
 * application services that share the fixture's loop, plus a headless panel service, silent sound
 * and a login item that is never found. SetUp makes a temporary configuration directory, and
 * writeConfiguration puts the configuration file into it. The engine is built from that directory,
 * so startEngine comes after any writeConfiguration, and perform then drives the running engine as
 * a remote-control source. TearDown stops the engine before dropping the services it was built on,
 * and removes the directory last.
 */
#pragma once
// The engine on the fixture's X display, with the Qt-free services of a real session (child
// processes, the freedesktop opener, the main loop) and a configuration directory of its own.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "XSession.hpp"
#include "core/dispatch/CommandParser.hpp"
#include "engine/WindowManager.hpp"
#include "platform/HeadlessPanelService.hpp"
#include "platform/linux/LoopApplicationService.hpp"
#include "platform/linux/PosixProcessService.hpp"
#include "platform/linux/SilentSoundService.hpp"
#include "platform/linux/XdgOpener.hpp"

namespace mosaro::testing {

// A login item that is never found; setEnabled turns down every request with the error text
// "none".
class NoLoginItem final : public platform::LoginItemService {
public:
    platform::LoginItemStatus status() override { return platform::LoginItemStatus::notFound; }
    std::expected<void, std::string> setEnabled(bool) override { return std::unexpected(std::string("none")); }
};

class X11EngineFixture : public X11Fixture {
protected:
    void SetUp() override {
        X11Fixture::SetUp();
        // A skipped or failed base setup leaves no display to build on, so no directory or
        // services are made; TearDown copes with the empty path and the null pointers this leaves.
        if (IsSkipped() || HasFatalFailure()) return;
        char pattern[] = "/tmp/mosaro-x11-engine-XXXXXX";
        configDirectory = mkdtemp(pattern);
        processes = std::make_unique<platform::PosixProcessService>(loop);
        opener = std::make_unique<platform::XdgOpener>(loop);
        application = std::make_unique<platform::LoopApplicationService>(loop);
    }
    void TearDown() override {
        // The engine is stopped and destroyed first, while the process service and the display it
        // was built from still exist.
        if (engine) engine->stop();
        engine.reset();
        processes.reset();
        X11Fixture::TearDown();
        std::error_code ec;
        if (!configDirectory.empty()) std::filesystem::remove_all(configDirectory, ec);
    }

    void writeConfiguration(const std::string& text) { std::ofstream(configDirectory / "mosaro.conf") << text; }
    WindowManager& startEngine() {
        engine = std::make_unique<WindowManager>(x11->platform({*opener, *processes, loginItem, sound, *application, panels}),
                                                 configDirectory);
        engine->start();
        return *engine;
    }
    void perform(const std::string& text) {
        auto command = CommandParser::parseTail(text);
        ASSERT_TRUE(command) << text;
        // ASSERT_TRUE returns only from this helper, so a command that fails to parse marks the
        // test failed while the calling test keeps running.
        engine->perform(*command, OperationSource::remoteControl);
    }

    std::filesystem::path configDirectory;
    std::unique_ptr<platform::PosixProcessService> processes;
    std::unique_ptr<platform::XdgOpener> opener;
    std::unique_ptr<platform::LoopApplicationService> application;
    NoLoginItem loginItem;
    platform::SilentSoundService sound;
    platform::HeadlessPanelService panels;
    ScopedLogCapture log;
    std::unique_ptr<WindowManager> engine;
};

}  // namespace mosaro::testing
