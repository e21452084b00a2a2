// The reload sound through the desktop's sound theme: the main thread never waits for the
// sound server, names without a theme event are silent, and no server means silence.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/support/MosaroLog.hpp"
#include "platform/linux/CanberraSoundService.hpp"

using namespace mosaro;
using namespace mosaro::platform;

namespace {

// Stands in for libcanberra: connecting waits until the test opens the gate, and the
// first `failures` connections fail.
class GatedPlayer final : public CanberraSoundService::Player {
public:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool gateOpen = true;
        int failures = 0;
        int attempts = 0;
        std::vector<std::string> played;

        // True when `condition` holds within a generous deadline.
        template <class Condition>
        bool waitFor(Condition condition) {
            std::unique_lock lock(mutex);
            return changed.wait_for(lock, std::chrono::seconds(20), condition);
        }
        void set(auto change) {
            {
                std::lock_guard lock(mutex);
                change(*this);
            }
            changed.notify_all();
        }
    };

    explicit GatedPlayer(State& state) : state_(state) {}

    bool open(std::string& error) override {
        std::unique_lock lock(state_.mutex);
        ++state_.attempts;
        state_.changed.notify_all();
        state_.changed.wait(lock, [&] { return state_.gateOpen; });
        if (state_.failures > 0) {
            --state_.failures;
            error = "Connection refused";
            return false;
        }
        return true;
    }
    void play(std::string_view eventId) override { state_.set([&](State& s) { s.played.emplace_back(eventId); }); }

private:
    State& state_;
};

}  // namespace

TEST(CanberraSoundService, TheReloadSoundIsTheThemesMessageEvent) {
    EXPECT_EQ(CanberraSoundService::eventFor("Tink"), "message");
    for (const char* silent : {"", "tink", "Basso", "message"}) EXPECT_EQ(CanberraSoundService::eventFor(silent), std::nullopt) << silent;
}

TEST(CanberraSoundService, PlayingNeverWaitsForTheSoundServer) {
    GatedPlayer::State state;
    state.gateOpen = false;
    {
        CanberraSoundService sound(std::make_unique<GatedPlayer>(state));
        sound.play("Basso");  // no theme event: nothing starts
        sound.play("Tink");
        // The worker is stuck connecting; the caller is not.
        ASSERT_TRUE(state.waitFor([&] { return state.attempts == 1; }));
        sound.play("Tink");
        sound.play("Basso");
        state.set([](GatedPlayer::State& s) { s.gateOpen = true; });
        ASSERT_TRUE(state.waitFor([&] { return state.played.size() == 2; }));
    }
    EXPECT_EQ(state.played, (std::vector<std::string>{"message", "message"}));
}

TEST(CanberraSoundService, AFailedConnectionIsLoggedOnceAndTriedAgain) {
    ScopedLogCapture log;
    GatedPlayer::State state;
    state.failures = 2;
    CanberraSoundService sound(std::make_unique<GatedPlayer>(state));
    for (int attempt = 1; attempt <= 3; ++attempt) {
        sound.play("Tink");
        ASSERT_TRUE(state.waitFor([&] { return state.attempts == attempt && state.failures == std::max(0, 2 - attempt); }));
    }
    ASSERT_TRUE(state.waitFor([&] { return state.played.size() == 1; }));
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"config: no sound server (Connection refused); the reload sound stays silent"});
}

// libcanberra itself, with a sound server that is not there: silence, one log line, and
// the service goes away cleanly.
TEST(CanberraSoundService, WithoutASoundServerItStaysSilent) {
    const char* old = std::getenv("PULSE_SERVER");
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("PULSE_SERVER", "unix:/nonexistent/mosaro-test/pulse/native", 1);
    ScopedLogCapture log;
    {
        CanberraSoundService sound;
        sound.play("Tink");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (log.lines().empty() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    }
    if (saved) ::setenv("PULSE_SERVER", saved->c_str(), 1);
    else ::unsetenv("PULSE_SERVER");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.lines()[0].starts_with("config: no sound server (")) << log.lines()[0];
}
