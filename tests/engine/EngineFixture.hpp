#pragma once
// An engine over the in-memory desktop with a virtual clock, a capturing log and a
// temporary configuration directory. Nothing is started: each test starts what it needs.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/support/MosaroLog.hpp"
#include "engine/WindowManager.hpp"
#include "platform/sim/SimDesktop.hpp"

namespace mosaro::testing {

class EngineFixture : public ::testing::Test {
protected:
    EngineFixture() {
        char pattern[] = "/tmp/mosaro-engine-XXXXXX";
        root = mkdtemp(pattern);
        configDirectory = root / "config";
        std::filesystem::create_directories(configDirectory);
    }
    ~EngineFixture() override {
        engine.reset();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    WindowManager& makeEngine() {
        engine = std::make_unique<WindowManager>(desktop.platform(), configDirectory);
        return *engine;
    }
    // Log lines of one category, "category: message" as the capture prints them.
    std::vector<std::string> linesOf(std::string_view category) const {
        std::vector<std::string> out;
        for (const auto& r : log.records())
            if (r.category == category) out.push_back(r.message);
        return out;
    }
    std::size_t count(std::string_view message) const {
        std::size_t n = 0;
        for (const auto& r : log.records())
            if (r.message == message) ++n;
        return n;
    }

    std::filesystem::path root;
    std::filesystem::path configDirectory;
    platform::sim::VirtualClock clock;
    platform::sim::SimDesktop desktop{clock};
    ScopedLogCapture log;
    std::unique_ptr<WindowManager> engine;
};

}  // namespace mosaro::testing
