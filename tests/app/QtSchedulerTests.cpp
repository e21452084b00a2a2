// The engine's clock and task queue on Qt's event loop.

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QTest>
#include <QThread>

#include <atomic>
#include <climits>
#include <cmath>
#include <thread>

#include "app/QtScheduler.hpp"

namespace mosaro::testing {
namespace {

using app::QtScheduler;
using platform::Duration;

TEST(QtSchedulerTest, TasksRunByDueTimeAndACancelledOneNever) {
    QtScheduler scheduler;
    std::vector<std::string> ran;
    // The due times are 0.06, 0.02, 0 and 0.01 s. Once two are cancelled, only "soon" (0 s) and
    // then "late" (0.06 s) may run.
    auto late = scheduler.schedule(Duration(0.06), [&] { ran.push_back("late"); });
    auto cancelled = scheduler.schedule(Duration(0.02), [&] { ran.push_back("cancelled"); });
    auto soon = scheduler.schedule(Duration(0), [&] { ran.push_back("soon"); });
    auto dropped = scheduler.schedule(Duration(0.01), [&] { ran.push_back("dropped"); });
    cancelled.reset();
    dropped = {};  // dropping the subscription cancels too
    EXPECT_TRUE(ran.empty());  // nothing runs inside schedule
    // Tasks run only while the event loop turns, which qWaitFor does for up to five seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran.size() == 2; }, 5000));
    EXPECT_EQ(ran, (std::vector<std::string>{"soon", "late"}));
    late.reset();  // after it ran: harmless
}

TEST(QtSchedulerTest, ATaskMayCancelItselfOrScheduleTheNext) {
    QtScheduler scheduler;
    int runs = 0;
    platform::Subscription chain;
    std::function<void()> step = [&] {
        // The step cancels its own subscription while it runs, then schedules the next step. Runs
        // 1 and 2 schedule another, and run 3 ends the chain.
        chain.reset();
        if (++runs < 3) chain = scheduler.schedule(Duration(0), step);
    };
    chain = scheduler.schedule(Duration(0), step);
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs == 3; }, 5000));
}

TEST(QtSchedulerTest, CancellingATaskThatRanLeavesLaterTasksAlone) {
    // Timer ids are reused once a timer has fired; the old subscription must not cancel
    // whichever task got its id next.
    QtScheduler scheduler;
    int first = 0, later = 0;
    // Task a must have fired before the 20 new timers are made, so their ids may be ones already
    // used.
    auto a = scheduler.schedule(Duration(0), [&] { ++first; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return first == 1; }, 5000));
    std::vector<platform::Subscription> next;
    for (int i = 0; i < 20; ++i) next.push_back(scheduler.schedule(Duration(0.01), [&] { ++later; }));
    // If this reset cancelled one of the new tasks, later would stay below 20 and the wait would
    // time out.
    a.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return later == 20; }, 5000));
}

TEST(QtSchedulerTest, EveryTaskGetsAPreciseTimer) {
    // The supervision tick (0.7 s), the configuration watcher (1 s) and the setup window's
    // reveal (0.16 s) are due without slack; a coarse timer may fire 5 % off.
    QtScheduler scheduler;
    std::vector<platform::Subscription> pending;
    // The eight delays run from 0 s to 30 s, and each is expected to register its own timer on the
    // scheduler object.
    for (double seconds : {0.0, 0.025, 0.12, 0.16, 0.6, 0.7, 1.0, 30.0}) pending.push_back(scheduler.schedule(Duration(seconds), [] {}));
    const auto timers = QAbstractEventDispatcher::instance()->registeredTimers(&scheduler);
    ASSERT_EQ(timers.size(), static_cast<qsizetype>(pending.size()));
    for (const auto& timer : timers) EXPECT_EQ(timer.timerType, Qt::PreciseTimer) << "interval " << timer.interval;
}

TEST(QtSchedulerTest, TasksPendingAtDestructionNeverRun) {
    bool ran = false;
    platform::Subscription pending;
    {
        QtScheduler scheduler;
        // The 0 s task is still pending when the block ends and the scheduler is destroyed.
        pending = scheduler.schedule(Duration(0), [&] { ran = true; });
    }
    // The event loop turns for 30 ms, giving any leftover timer event a chance to fire.
    QTest::qWait(30);
    EXPECT_FALSE(ran);
    pending.reset();  // after the scheduler is gone: harmless
}

TEST(QtSchedulerTest, PostedTasksRunOnTheMainThreadInOrder) {
    QtScheduler scheduler;
    std::vector<int> order;
    std::atomic<bool> allOnMain = true;
    QThread* main = QThread::currentThread();
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i)
            scheduler.postToMain([&, i] {
                if (QThread::currentThread() != main) allOnMain = false;
                order.push_back(i);
            });
    });
    // The join makes sure all 100 tasks are posted before the main thread's loop runs any of them.
    worker.join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return order.size() == 100; }, 5000));
    EXPECT_TRUE(allOnMain);
    // The tasks must run in the order they were posted, 0 through 99.
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
}

TEST(QtSchedulerTest, DelaysBecomeWholeMillisecondsNeverEarly) {
    // Delays are rounded up, so 0.0251 s (25.1 ms) becomes 26. Negative values, NaN and negative
    // infinity become 0, and values too large for an int are held to INT_MAX.
    EXPECT_EQ(QtScheduler::timerMilliseconds(Duration(0.7)), 700);
    EXPECT_EQ(QtScheduler::timerMilliseconds(Duration(0.0251)), 26);
    EXPECT_EQ(QtScheduler::timerMilliseconds(Duration(0)), 0);
    EXPECT_EQ(QtScheduler::timerMilliseconds(Duration(-3)), 0);
    EXPECT_EQ(QtScheduler::timerMilliseconds(Duration(std::nan(""))), 0);
    EXPECT_EQ(QtScheduler::timerMilliseconds(Duration(-INFINITY)), 0);
    EXPECT_EQ(QtScheduler::timerMilliseconds(Duration(INFINITY)), INT_MAX);
    EXPECT_EQ(QtScheduler::timerMilliseconds(Duration(1e300)), INT_MAX);
}

}  // namespace
}  // namespace mosaro::testing
