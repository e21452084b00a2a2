/*
 * Tests the engine's published status. StatusTest builds an engine over the simulated desktop, and
 * its published() flushes the background writer before reading the status file back, so every
 * check sees what reached disk. WindowManagerStatusAccess reaches into the engine to force a
 * publish, plant or drop a written frame, and add history records directly. The snapshot tests
 * cover which fields appear with and without the MCP switch, when an unchanged or partly changed
 * state is written, and how a failed write and a stop are handled. StatusWriter is then tested on
 * its own with a blocking write function, and the history tests check how records get their source
 * and window names.
 */
#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "EngineFixture.hpp"
#include "core/dispatch/CommandParser.hpp"
#include "engine/StatusWriter.hpp"

namespace mosaro {
// Calls private engine members (the publish pass, the written-frame map, the history record) so a
// test can set up exact states without driving a whole layout.
struct WindowManagerStatusAccess {
    static void publish(WindowManager& e) { e.publishStatus(); }
    // An entry here makes the status use this frame for the window instead of reading it from the
    // desktop, as the first snapshot test checks.
    static void setWrittenFrame(WindowManager& e, const WindowID& id, Rect frame) { e.currentFrames_[id] = frame; }
    static void forgetWrittenFrame(WindowManager& e, const WindowID& id) { e.currentFrames_.erase(id); }
    static void record(WindowManager& e, const WindowOperation& operation, const std::vector<WindowID>& windows,
                       std::optional<OperationSource> source = std::nullopt) {
        // The third argument is always empty here; only the operation, the windows and the
        // optional source vary.
        e.record(operation, windows, std::nullopt, source);
    }
};
}  // namespace mosaro

using namespace mosaro;
using namespace mosaro::platform::sim;
using mosaro::testing::EngineFixture;
using Access = mosaro::WindowManagerStatusAccess;
namespace fs = std::filesystem;

namespace {

class StatusTest : public EngineFixture {
protected:
    // The status file sits beside the configuration file in the fixture's config directory.
    fs::path statusFile() const { return configDirectory / "status.json"; }
    void writeConfig(const std::string& text) const {
        // Truncates, so each call replaces the whole configuration; tests write it before
        // makeEngine so the engine starts with it.
        std::ofstream out(configDirectory / "mosaro.conf", std::ios::binary | std::ios::trunc);
        out << text;
    }
    std::optional<StatusSnapshot> published() {
        // Flushing first waits for the writer thread, so the read sees the latest submitted
        // snapshot instead of racing it; no value means no file was there.
        engine->flushStatus();
        return StatusSnapshot::read(statusFile());
    }
    static StatusSnapshot::Frame frame(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h) {
        return StatusSnapshot::Frame{x, y, w, h};
    }
};

}  // namespace

// ------------------------------------------------------------------ the snapshot

TEST_F(StatusTest, WithTheMcpSwitchOnWindowsCarryTitlesFramesAndDisplays) {
    // Two screens side by side: the second starts at x 1440, so a window at x 1450.5 lies on
    // display index 1.
    desktop.setScreens({SimDesktop::screen({0, 0, 1440, 900}, "Built-in", 1, 25),
                        SimDesktop::screen({1440, 0, 1920, 1080}, "Wide", 2)});
    desktop.addWindow(desktop.addApplication("Editor"), SimWindowSpec::at({100.4, 50.6, 800, 600}, "Notes"));
    desktop.addWindow(desktop.addApplication("Browser"), SimWindowSpec::at({1500, 100, 1000.5, 700}, "Start"));
    writeConfig("general {\n    mcp_server = true\n}\n");
    auto& e = makeEngine();
    e.start();
    ASSERT_EQ(e.displays->size(), 2u);
    // Only the second display gets grid; the general layout stays dwindle, and that is what the
    // snapshot's top-level layout field reports.
    e.setDisplayLayout(LayoutKind::grid, (*e.displays)[1].key, OperationSource::statusMenu);
    // w1 has no written frame (it is read from the window, where the user put it).
    Access::forgetWrittenFrame(e, "w1");
    // The user's frame has fractions: 100.4 and 50.6 come out as 100 and 51, so published
    // coordinates are rounded to whole numbers.
    desktop.userMove(e.registry()["w1"]->element(), {100.4, 50.6, 800, 600});
    // A frame the layout wrote is used rather than reading the window; an unknown window
    // still appears, under its identifier.
    Access::setWrittenFrame(e, "w2", {1450.5, 10, 900, 1000});
    // w9 enters the model with no registered window, so it has no title, frame or display, and its
    // application name falls back to its identifier.
    e.state.modify([](WorkspaceState& s) { s.insert("w9", std::nullopt, false, WorkspaceState::InsertPosition::back); });
    // 61.7 s of virtual time appear in the stamp as one minute and one second, so the fraction is
    // dropped rather than rounded.
    clock.advance(platform::Duration(61.7));
    Access::publish(e);

    auto status = published();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->generatedAt, "2026-01-01T00:01:01Z");
    EXPECT_EQ(status->mcpServerEnabled, std::optional<bool>(true));
    EXPECT_EQ(status->layout, "dwindle");  // the general layout, not a display's
    ASSERT_TRUE(status->displays.has_value());
    EXPECT_EQ(*status->displays, (std::vector<StatusSnapshot::Display>{
                                     StatusSnapshot::Display::make(0, (*e.displays)[0].name, LayoutKind::dwindle),
                                     StatusSnapshot::Display::make(1, (*e.displays)[1].name, LayoutKind::grid)}));
    // Windows appear in model order: w1, w2, then the inserted w9 at the back.
    ASSERT_EQ(status->windows.size(), 3u);
    const auto& w1 = status->windows[0];
    EXPECT_EQ(w1.id, "w1");
    EXPECT_EQ(w1.app, "Editor");
    EXPECT_EQ(w1.title, std::optional<std::string>("Notes"));
    EXPECT_EQ(w1.frame, frame(100, 51, 800, 600));
    EXPECT_EQ(w1.display, std::optional<std::int64_t>(0));
    // w1 is first in the active list and so is reported as master.
    EXPECT_TRUE(w1.isMaster);
    const auto& w2 = status->windows[1];
    EXPECT_EQ(w2.title, std::optional<std::string>("Start"));
    EXPECT_EQ(w2.frame, frame(1451, 10, 900, 1000));
    EXPECT_EQ(w2.display, std::optional<std::int64_t>(1));
    EXPECT_FALSE(w2.isMaster);
    const auto& unknown = status->windows[2];
    EXPECT_EQ(unknown.id, "w9");
    EXPECT_EQ(unknown.app, "w9");
    EXPECT_FALSE(unknown.title || unknown.frame || unknown.display);
}

TEST_F(StatusTest, WithTheMcpSwitchOffOnlyTheModelIsPublished) {
    const auto app = desktop.addApplication("Editor");
    // Three windows of one application, numbered w1 to w3 in creation order.
    for (int i = 0; i < 3; ++i) desktop.addWindow(app, SimWindowSpec::at({10, 10, 400, 300}, "Doc"));
    auto& e = makeEngine();
    e.start();
    // w1 floats first in the active list, w3 sits on a special workspace.
    e.state.modify([](WorkspaceState& s) {
        // Clearing workspace 1 and listing w1 and w2 under workspace 2 replaces the placement made
        // at start.
        s.windowsByWorkspace[1].clear();
        s.windowsByWorkspace[2] = {"w1", "w2"};
        s.specialWorkspaces["scratch"] = {"w3"};
        s.activeWorkspace = 2;
        s.floating = {"w1"};
        s.focused = WindowID("w2");
        s.fullscreen = WindowID("w2");
    });
    // The published last command is the command name and its argument joined by a space.
    e.perform(*CommandParser::parse("exec", "true"), OperationSource::keyboard);

    auto status = published();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->mcpServerEnabled, std::optional<bool>(false));
    // Without the switch, display details are left out entirely rather than published empty.
    EXPECT_FALSE(status->displays.has_value());
    EXPECT_EQ(status->activeWorkspace, 2);
    // Workspace count and master ratio are the engine's defaults, as this test writes no
    // configuration.
    EXPECT_EQ(status->workspaceCount, 10);
    EXPECT_EQ(status->masterRatio, 0.55);
    EXPECT_EQ(status->lastCommand, std::optional<std::string>("exec true"));
    using W = StatusSnapshot::Window;
    EXPECT_EQ(status->windows, (std::vector<W>{
                                   W{"w1", "Editor", 2, false, false, true, false},
                                   W{"w2", "Editor", 2, true, true, false, true},
                                   W{"w3", "Editor", 2, false, false, false, false},
                               }));
}

TEST_F(StatusTest, AnUnchangedStateIsWrittenOnce) {
    auto& e = makeEngine();
    e.start();
    ASSERT_TRUE(published().has_value());
    // The kept copy of the last snapshot has an empty time stamp, which is why the later pass that
    // differs only in time counts as unchanged.
    EXPECT_EQ(e.lastPublishedStatus()->generatedAt, "");

    // Removing the file makes any new write visible; after the pass below it stays absent.
    fs::remove(statusFile());
    clock.advance(platform::Duration(5));  // only the time stamp would differ
    Access::publish(e);
    EXPECT_FALSE(published().has_value());

    // Disabling changes the model, so the next pass writes again.
    e.applyEnabled(false);
    auto status = published();
    ASSERT_TRUE(status.has_value());
    EXPECT_FALSE(status->isEnabled);
}

// With the MCP details, a pass that changes nothing announced does not build the snapshot
// anew each time: what the layout writes shows at once, what windows change unannounced
// (their titles) within a second.
TEST_F(StatusTest, WithTheMcpDetailsUnannouncedTitlesShowWithinASecondWrittenFramesAtOnce) {
    const auto app = desktop.addApplication("Editor");
    const auto first = desktop.addWindow(app, SimWindowSpec::at({10, 10, 400, 300}, "Eins"));
    desktop.addWindow(app, SimWindowSpec::at({500, 10, 400, 300}, "Zwei"));
    writeConfig("general {\n    mcp_server = true\n}\n");
    auto& e = makeEngine();
    e.start();
    // Each call goes through a full flush and file read.
    auto titleOfFirst = [&] { return published()->windows.at(0).title; };
    ASSERT_EQ(titleOfFirst(), std::optional<std::string>("Eins"));

    desktop.setTitle(first, "Eins, geändert");
    // 0.5 s after the title changes, a pass still publishes the old title; only after 1.1 s in
    // total does the new one show.
    clock.advance(platform::Duration(0.5));
    Access::publish(e);
    EXPECT_EQ(titleOfFirst(), std::optional<std::string>("Eins"));
    clock.advance(platform::Duration(0.6));
    Access::publish(e);
    EXPECT_EQ(titleOfFirst(), std::optional<std::string>("Eins, geändert"));

    // The screen grows: the layout writes new frames (once the screens have settled, 0.6 s),
    // which show within that second.
    const auto before = published()->windows.at(0).frame;
    // Replacing the screens makes the layout write new frames once they settle, about 0.6 s later;
    // 0.61 s is just past that.
    desktop.setScreens({SimDesktop::screen({0, 0, 2560, 1440}, "Wide", 1)});
    clock.advance(platform::Duration(0.61));
    Access::publish(e);
    const auto after = published()->windows.at(0).frame;
    ASSERT_TRUE(before && after);
    EXPECT_NE(after, before);
    // The published frame matches the frame the engine wrote for w1, not a value read from the
    // window.
    EXPECT_EQ(after, StatusSnapshot::Frame::from(e.currentFrames().at("w1")));
}

TEST_F(StatusTest, AFailedWriteIsLoggedInGermanAndNotRetried) {
    auto& e = makeEngine();
    // A directory at the status path cannot be replaced, so every write of the file fails.
    fs::create_directory(statusFile());  // nothing can replace a directory
    e.start();
    e.flushStatus();
    Access::publish(e);
    e.flushStatus();
    // Exactly one log line after two publishes: the failure is logged, and the same snapshot is
    // not written again.
    EXPECT_EQ(linesOf("dispatch"), std::vector<std::string>{"Statusdatei konnte nicht geschrieben werden: Is a directory"});
}

TEST_F(StatusTest, StopWritesThePendingStatus) {
    auto& e = makeEngine();
    e.start();
    e.applyEnabled(false);
    // stop() both writes the pending snapshot and ends the writer, so the file is read directly
    // with no flush.
    e.stop();  // no flush: stopping writes what is pending and ends the writer
    auto status = StatusSnapshot::read(statusFile());
    ASSERT_TRUE(status.has_value());
    EXPECT_FALSE(status->isEnabled);
    // Publishing after a stop starts a new writer.
    e.start();
    e.applyEnabled(true);
    Access::publish(e);
    EXPECT_TRUE(published()->isEnabled);
}

// ------------------------------------------------------------------ the writer

namespace {

// A write that blocks until released, to stand for a slow disk.
struct BlockingWrites {
    // Guards written and released, which the writer thread and the test thread both touch.
    std::mutex mutex;
    // Signalled both when a write begins and when writes are released.
    std::condition_variable changed;
    std::vector<std::string> written;
    // Once set it stays set, so every later write passes straight through.
    bool released = false;

    StatusWriter::WriteFunction function() {
        // Records the snapshot's name and wakes any waiter, then holds the writer thread until
        // release().
        return [this](const StatusSnapshot& s) -> std::expected<void, std::string> {
            std::unique_lock lock(mutex);
            written.push_back(s.generatedAt);
            changed.notify_all();
            changed.wait(lock, [&] { return released; });
            return {};
        };
    }
    // Blocks the test until at least n writes have begun, not finished.
    void waitForWrites(std::size_t n) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return written.size() >= n; });
    }
    void release() {
        {
            std::lock_guard lock(mutex);
            released = true;
        }
        // Notified after unlocking, so a woken writer can take the mutex at once.
        changed.notify_all();
    }
};

// Snapshots in these tests differ only by their time stamp field, which serves as a name.
StatusSnapshot named(std::string name) {
    StatusSnapshot s;
    s.generatedAt = std::move(name);
    return s;
}

}  // namespace

// Waking the writer must not take the processor from the engine in the middle of a pass:
// it writes only when nothing else wants to run.
TEST(StatusWriterTest, WritesRunAtIdlePriority) {
    // Starts at -1, so a write that never ran fails the check instead of matching by chance.
    std::atomic<int> policy{-1};
    StatusWriter writer([&](const StatusSnapshot&) -> std::expected<void, std::string> {
        // Queried inside the write function, so it reports the policy of the thread that does the
        // write.
        policy = sched_getscheduler(0);
        return {};
    });
    writer.submit(named("A"));
    // flush() waits until the write has run, so policy is set before it is read.
    writer.flush();
    EXPECT_EQ(policy.load(), SCHED_IDLE);
}

TEST(StatusWriterTest, TheNewestSnapshotWinsWhileAWriteIsRunning) {
    BlockingWrites disk;
    StatusWriter writer(disk.function());
    writer.submit(named("A"));
    // Waiting ensures A has started before B and C arrive, so both queue behind a running write.
    disk.waitForWrites(1);  // A is being written and blocks
    // Handing snapshots in does not wait for the blocked write.
    writer.submit(named("B"));
    // C replaces B while A blocks, so only A and C are written.
    writer.submit(named("C"));
    disk.release();
    writer.flush();
    EXPECT_EQ(disk.written, (std::vector<std::string>{"A", "C"}));
}

TEST(StatusWriterTest, DestructionWritesWhatIsPending) {
    BlockingWrites disk;
    {
        StatusWriter writer(disk.function());
        writer.submit(named("A"));
        disk.waitForWrites(1);
        writer.submit(named("B"));
        // Released before the writer goes out of scope; its destruction then writes B, the pending
        // snapshot, before returning.
        disk.release();
    }
    EXPECT_EQ(disk.written, (std::vector<std::string>{"A", "B"}));
}

// ------------------------------------------------------------------ the history

TEST_F(StatusTest, RecordsTakeTheGivenSourceElseTheRunningOneElseStartup) {
    auto& e = makeEngine();
    // Inside runUnder, keyboard is the running source: the first record keeps the source it was
    // given, the second takes keyboard.
    e.runUnder(OperationSource::keyboard, [&] {
        Access::record(e, WindowOperation::parked(), {}, OperationSource::windowDisappeared);
        Access::record(e, WindowOperation::parked(), {});
    });
    // Outside any runUnder and with no source given, the record falls back to startup, and a log
    // line names the operation.
    Access::record(e, WindowOperation::framesChanged(true), {});
    const auto records = e.history->newestFirst();
    // newestFirst puts the first record last, so index 2 is the oldest.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[2].source, OperationSource::windowDisappeared);
    EXPECT_EQ(records[1].source, OperationSource::keyboard);
    EXPECT_EQ(records[0].source, OperationSource::startup);
    EXPECT_EQ(log.lines(), std::vector<std::string>{
                               "windows: history: no source for framesChanged(stabilised: true) \u2014 recorded as startup"});
}

TEST_F(StatusTest, AWindowThatClosedIsStillNamedInItsRemovalRecord) {
    const auto element = desktop.addWindow(desktop.addApplication("Editor"), SimWindowSpec::at({0, 0, 500, 400}, "Draft"));
    auto& e = makeEngine();
    e.start();
    // Clearing leaves only the four records made below.
    e.clearHistory();  // the adoption and layout records of the start
    Access::record(e, WindowOperation::adopted(), {"w1"});
    desktop.setTitle(element, "Final");
    Access::record(e, WindowOperation::focusFollowed(), {"w1"});
    // The window leaves the registry before the removal record, yet that record still names it,
    // with the title from its newest earlier record.
    e.registry().forget("w1");

    // w7 was never known, so it is named with "?" and an empty title.
    Access::record(e, WindowOperation::removed(), {"w1", "w7"});
    // After the removed record, w1's name is no longer carried over, so it too shows as unknown.
    Access::record(e, WindowOperation::parked(), {"w1"});  // ids are not reused; were it to happen
    const auto records = e.history->newestFirst();
    ASSERT_EQ(records.size(), 4u);
    using Ref = WindowOperationRecord::WindowReference;
    EXPECT_EQ(records[3].windows, (std::vector<Ref>{{"w1", "Editor", "Draft"}}));
    EXPECT_EQ(records[1].windows, (std::vector<Ref>{{"w1", "Editor", "Final"}, {"w7", "?", ""}}));
    EXPECT_EQ(records[0].windows, (std::vector<Ref>{{"w1", "?", ""}}));
}

TEST_F(StatusTest, ClearingTheHistoryKeepsNumberingAndReferences) {
    desktop.addWindow(desktop.addApplication("Editor"), SimWindowSpec::at({0, 0, 500, 400}, "Draft"));
    auto& e = makeEngine();
    e.start();
    Access::record(e, WindowOperation::adopted(), {"w1"});
    Access::record(e, WindowOperation::parked(), {"w1"});
    // The last id before clearing, to show that numbering continues past the cleared records.
    const auto lastId = e.history->records().back().id;
    int notified = 0;
    auto subscription = e.history.observe([&](const WindowOperationLog&) { ++notified; });
    e.clearHistory();
    // Clearing notifies observers once.
    EXPECT_EQ(notified, 1);
    EXPECT_TRUE(e.history->records().empty());

    e.registry().forget("w1");
    // w1 is forgotten by the registry, yet the record still names Editor: clearing kept the names
    // learnt from earlier records.
    Access::record(e, WindowOperation::unparked(), {"w1"});
    ASSERT_EQ(e.history->records().size(), 1u);
    EXPECT_EQ(e.history->records().front().id, lastId + 1);
    EXPECT_EQ(e.history->records().front().windows.front().applicationName, "Editor");
}
