// The Qt-free Linux services: the poll loop and the opener.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/support/FileIO.hpp"
#include "platform/linux/PollLoop.hpp"
#include "platform/linux/XdgOpener.hpp"

using namespace mosaro;
using namespace mosaro::platform;

TEST(PollLoop, TimersRunInDueOrderAndCancelledOnesNever) {
    PollLoop loop;
    std::vector<int> order;
    auto late = loop.schedule(Duration(0.02), [&] { order.push_back(2); });
    auto early = loop.schedule(Duration(0.01), [&] { order.push_back(1); });
    auto cancelled = loop.schedule(Duration(0.005), [&] { order.push_back(9); });
    auto same = loop.schedule(Duration(0.02), [&] { order.push_back(3); });
    cancelled.reset();
    ASSERT_TRUE(loop.runUntil([&] { return order.size() == 3; }, Duration(5)));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    // A task that schedules another with no delay does not run it in the same turn.
    std::vector<platform::Subscription> keep;
    int chained = 0;
    keep.push_back(loop.schedule(Duration(0), [&] {
        ++chained;
        keep.push_back(loop.schedule(Duration(0), [&] { ++chained; }));
    }));
    loop.runOnce(Duration(0));
    EXPECT_EQ(chained, 1);
    loop.runOnce(Duration(0));
    EXPECT_EQ(chained, 2);
}

TEST(PollLoop, TasksPostedFromOtherThreadsWakeTheLoop) {
    PollLoop loop;
    std::atomic<int> ran{0};
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) loop.postToMain([&] { ++ran; });
    });
    // No timer is pending: only the posts can end the wait.
    ASSERT_TRUE(loop.runUntil([&] { return ran.load() == 100; }, Duration(10)));
    worker.join();
    std::thread quitter([&] { loop.quit(); });
    loop.run();  // returns because of the quit from the other thread
    quitter.join();
    // A quit asked for before the loop runs (a signal during start-up) is not lost.
    loop.quit();
    loop.run();
}

TEST(PollLoop, WatchesReportReadableDescriptorsUntilCancelled) {
    PollLoop loop;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    int calls = 0;
    auto watch = loop.watch(fds[0], POLLIN, [&](short) {
        char c;
        [[maybe_unused]] auto n = read(fds[0], &c, 1);
        ++calls;
    });
    [[maybe_unused]] auto n = write(fds[1], "x", 1);
    ASSERT_TRUE(loop.runUntil([&] { return calls == 1; }, Duration(5)));
    watch.reset();
    n = write(fds[1], "y", 1);
    loop.runOnce(Duration(0.01));
    EXPECT_EQ(calls, 1);
    close(fds[0]);
    close(fds[1]);
}

TEST(XdgOpener, HandsEveryArgumentOverVerbatimWithoutAShellAndReapsTheChild) {
    char pattern[] = "/tmp/mosaro-opener-XXXXXX";
    std::filesystem::path dir = mkdtemp(pattern);
    auto script = dir / "fake-open";
    auto log = dir / "log";
    {
        std::ofstream out(script);
        out << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" << log.string() << "'\n";
    }
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    PollLoop loop;
    XdgOpener opener(loop, script.string());
    const std::string tricky = "https://example.org/a b;$(touch " + (dir / "pwned").string() + ")&x=1";
    EXPECT_TRUE(opener.openURL(tricky));
    ASSERT_TRUE(loop.runUntil([&] { return opener.runningCount() == 0; }, Duration(10)));
    EXPECT_TRUE(opener.revealPath((dir / "some file.txt").string()));
    ASSERT_TRUE(loop.runUntil([&] { return opener.runningCount() == 0; }, Duration(10)));
    auto text = fileio::readFile(log);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "1|" + tricky + "\n1|" + dir.string() + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));

    XdgOpener missing(loop, (dir / "no-such-program").string());
    EXPECT_FALSE(missing.openPath("/tmp"));
    std::filesystem::remove_all(dir);
}

// Regression: events that a library had already read were handled by the hook, and then
// the turn blocked in poll although the waiter's condition had become true.
TEST(PollLoop, ATurnWhoseHookHandledSomethingDoesNotBlock) {
    PollLoop loop;
    int handled = 0;
    auto hook = loop.beforeWait([&] { return ++handled == 1; });
    loop.runOnce(Duration(3600));  // would wait an hour
    EXPECT_EQ(handled, 1);
}
