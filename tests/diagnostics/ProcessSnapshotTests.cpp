/*
 * Tests ProcProcessSource, which reads the user's processes from a /proc-shaped directory, and
 * ProcessSnapshot::mosaroProcesses, which picks the program's instances from any ProcessSource.
 * FakeProc writes per-process status, comm, exe, environ and stat files under a temporary root,
 * plus a top-level stat holding btime. sourceOver points a source at that root with a fixed user,
 * own pid and 100 ticks per second, so the times come out exact. The last test runs against the
 * real /proc.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "diagnostics/DiagnosticsFixture.hpp"
#include "diagnostics/ProcProcessSource.hpp"
#include "diagnostics/ProcessSnapshot.hpp"
#include "support/TempHome.hpp"

namespace mosaro {
namespace {

namespace fs = std::filesystem;
using testing::TempDirectory;

// Launch dates in these tests are this boot time plus starttime ticks divided by the ticks per
// second.
constexpr std::int64_t bootTime = 1'700'000'000;

// A /proc tree in a temporary directory, one process at a time.
class FakeProc {
public:
    // The source takes the boot time from this file's btime line; the cpu and processes lines are
    // filler around it.
    explicit FakeProc(const fs::path& root) : root_(root) { write(root_ / "stat", "cpu  1 2 3\nbtime " + std::to_string(bootTime) + "\nprocesses 9\n"); }

    // An optional member left unset writes no file, so a test can drop comm, exe, stat or environ
    // one at a time.
    struct Process {
        pid_t pid = 0;
        // The current user by default, so the process is listed unless a test sets another uid.
        uid_t uid = ::getuid();
        std::optional<std::string> comm{};
        std::optional<std::string> exe{};
        // With these defaults residentBytes is 2048 × 1024, and footprintBytes is (1024 + 256) ×
        // 1024, so RssFile does not enter the footprint.
        std::string memory = "VmRSS:\t    2048 kB\nRssAnon:\t    1024 kB\nRssFile:\t     512 kB\nRssShmem:\t     256 kB\n";
        // The stat line's command field (between the parentheses) and its times in ticks.
        std::optional<std::string> statName{};
        // 250 + 50 ticks is 3.0 s at 100 per second; starttime 1234 is 12.34 s after boot.
        std::uint64_t utime = 250, stime = 50, starttime = 1234;
        // Without a status file the process counts as ended and is not listed.
        bool hasStatus = true;
        // The environment's entries, NUL-separated in the file; no file when absent.
        std::optional<std::vector<std::string>> environment{};
    };

    void add(const Process& p) {
        const fs::path dir = root_ / std::to_string(p.pid);
        fs::create_directories(dir);
        if (p.hasStatus) {
            // The Uid line repeats the uid four times, in the layout of real, effective, saved and
            // filesystem ids in /proc status.
            write(dir / "status", "Name:\t" + p.comm.value_or("x") + "\nUmask:\t0022\nState:\tS (sleeping)\nUid:\t" +
                                      std::to_string(p.uid) + "\t" + std::to_string(p.uid) + "\t" + std::to_string(p.uid) +
                                      "\t" + std::to_string(p.uid) + "\n" + p.memory);
        }
        if (p.comm) write(dir / "comm", *p.comm + "\n");
        if (p.exe) fs::create_symlink(*p.exe, dir / "exe");
        if (p.environment) {
            std::string text;
            // Each entry ends in a NUL, as in /proc/<pid>/environ.
            for (const std::string& entry : *p.environment) text += entry + '\0';
            write(dir / "environ", text);
        }
        if (p.statName) {
            // utime, stime and starttime sit at fields 14, 15 and 22, counting the pid as field 1;
            // the other fields are fixed filler.
            write(dir / "stat", std::to_string(p.pid) + " (" + *p.statName + ") S 1 100 100 0 -1 4194304 10 0 0 0 " +
                                    std::to_string(p.utime) + " " + std::to_string(p.stime) + " 0 0 20 0 4 0 " +
                                    std::to_string(p.starttime) + " 123456 789 18446744073709551615\n");
        }
    }

private:
    static void write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }
    fs::path root_;
};

ProcProcessSource sourceOver(const fs::path& root, pid_t own) {
    // The user and tick rate are fixed, so results do not depend on the host.
    return ProcProcessSource({.root = root, .user = ::getuid(), .ownProcess = own, .clockTicksPerSecond = 100});
}

TEST(ProcProcessSource, ReadsTheUsersProcessesFromTheProcTree) {
    TempDirectory dir;
    FakeProc proc(dir.path());
    // The command name may hold blanks and parentheses: the fields start after the last ")".
    proc.add({.pid = 100, .comm = "mosaro", .exe = "/usr/local/bin/mosaro", .statName = "mosaro (x) y"});
    proc.add({.pid = 200, .uid = ::getuid() + 1, .comm = "mosaro", .exe = "/usr/bin/mosaro", .statName = "mosaro"});
    proc.add({.pid = 300, .comm = "bash", .exe = "/usr/bin/bash", .statName = "bash"});
    // Pid 400 has no status file and is skipped.
    proc.add({.pid = 400, .comm = "ended", .hasStatus = false});
    // Pid 500 has no exe and no stat line, and its memory lines are empty; it is still listed.
    proc.add({.pid = 500, .comm = "nostat", .memory = ""});
    // Non-numeric entries such as net must not be taken for processes.
    fs::create_directories(dir.path() / "net");
    // self points at 100's directory, yet the listing holds three entries, so it is not listed a
    // second time.
    fs::create_directory_symlink(dir.path() / "100", dir.path() / "self");

    auto source = sourceOver(dir.path(), 100);
    const auto processes = source.userProcesses();
    ASSERT_EQ(processes.size(), 3u);  // not another user's, not one whose status is gone
    EXPECT_EQ(processes[0].id, 100);
    EXPECT_EQ(processes[1].id, 300);
    EXPECT_EQ(processes[2].id, 500);

    const ProcessInfo& own = processes[0];
    EXPECT_EQ(own.name, "mosaro");
    EXPECT_EQ(own.executablePath, "/usr/local/bin/mosaro");
    ASSERT_TRUE(own.usage);
    EXPECT_EQ(own.usage->residentBytes, 2048u * 1024);
    // Footprint is RssAnon plus RssShmem: (1024 + 256) kB.
    EXPECT_EQ(own.usage->footprintBytes, (1024u + 256u) * 1024);
    EXPECT_DOUBLE_EQ(own.usage->cpuSeconds, 3.0);  // (250 + 50) ticks at 100 per second
    ASSERT_TRUE(own.launchDate);
    // Starttime 1234 at 100 ticks per second is 12.34 s, so the launch is bootTime seconds plus
    // 12340 ms.
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(own.launchDate->time_since_epoch()).count(),
              bootTime * 1000 + 12340);
    EXPECT_EQ(source.ownExecutablePath(), "/usr/local/bin/mosaro");

    // Without a stat line there is no processor time and no start; without memory lines 0.
    const ProcessInfo& bare = processes[2];
    EXPECT_FALSE(bare.executablePath);
    EXPECT_FALSE(bare.launchDate);
    // Empty memory lines give a usage of zeros, not an absent usage.
    EXPECT_EQ(bare.usage, ProcessUsage{});
}

// UINT64_MAX kB must saturate when turned into bytes and when added for the footprint. A start
// that large gives no launch date.
TEST(ProcProcessSource, AbsurdValuesNeitherOverflowNorWrap) {
    TempDirectory dir;
    FakeProc proc(dir.path());
    proc.add({.pid = 7,
              .comm = "mosaro",
              .memory = "VmRSS:\t18446744073709551615 kB\nRssAnon:\t18446744073709551615 kB\nRssShmem:\t5 kB\n",
              .statName = "mosaro",
              .starttime = 18446744073709551615ull});
    auto source = sourceOver(dir.path(), 7);
    const auto processes = source.userProcesses();
    ASSERT_EQ(processes.size(), 1u);
    EXPECT_EQ(processes[0].usage->residentBytes, UINT64_MAX);
    EXPECT_EQ(processes[0].usage->footprintBytes, UINT64_MAX);
    EXPECT_FALSE(processes[0].launchDate);  // beyond what the system clock can hold
}

TEST(ProcProcessSource, AMissingTreeListsNothing) {
    // A root that does not exist gives no processes and no own path instead of an error.
    auto source = sourceOver("/nonexistent/proc", 1);
    EXPECT_TRUE(source.userProcesses().empty());
    EXPECT_FALSE(source.ownExecutablePath());
}

TEST(ProcessSnapshot, FindsTheInstancesInAFakeProcTree) {
    TempDirectory dir;
    FakeProc proc(dir.path());
    // The thread name does not match, but the executable is the same file as the own process's, so
    // it counts.
    proc.add({.pid = 40, .comm = "QThread", .exe = "/opt/mosaro/bin/mosaro-app", .statName = "QThread"});  // same file as us
    proc.add({.pid = 100, .comm = "mosaro-app", .exe = "/opt/mosaro/bin/mosaro-app", .statName = "mosaro-app"});  // us
    // The name match is case-sensitive: 150 is left out.
    proc.add({.pid = 150, .comm = "Mosaro", .exe = "/usr/bin/Mosaro", .statName = "Mosaro"});  // case differs
    proc.add({.pid = 160, .comm = "mosaro", .exe = "/usr/bin/other", .statName = "mosaro"});   // by name
    proc.add({.pid = 170, .comm = "MainThread", .exe = "/home/u/build/mosaro"});               // by file name
    proc.add({.pid = 180, .comm = "bash", .exe = "/usr/bin/bash", .statName = "bash"});
    // Another user's process is left out even with the matching name.
    proc.add({.pid = 190, .uid = ::getuid() + 1, .comm = "mosaro", .statName = "mosaro"});  // another user's

    auto source = sourceOver(dir.path(), 100);
    const auto snapshots = ProcessSnapshot::mosaroProcesses(source);
    std::vector<pid_t> ids;
    for (const auto& s : snapshots) ids.push_back(s.id);
    // The ids come out in ascending order; 150, 180 and 190 are absent.
    ASSERT_EQ(ids, (std::vector<pid_t>{40, 100, 160, 170}));
    EXPECT_EQ(std::count_if(snapshots.begin(), snapshots.end(), [](const auto& s) { return s.isSelf; }), 1);
    EXPECT_TRUE(snapshots[1].isSelf);
    EXPECT_EQ(snapshots[1].path, "/opt/mosaro/bin/mosaro-app");
    EXPECT_EQ(snapshots[1].footprintBytes, (1024u + 256u) * 1024);
    EXPECT_DOUBLE_EQ(snapshots[1].cpuSeconds, 3.0);
    EXPECT_EQ(snapshots[3].path, "/home/u/build/mosaro");
    // Pid 170 has no stat line, so it has no launch date.
    EXPECT_FALSE(snapshots[3].launchDate);
}

// Copies of Mosaro in other sessions of the same user manage other displays' windows: only
// those on this display are instances that fight with this one.
TEST(ProcessSnapshot, CountsOnlyTheInstancesOnThisDisplay) {
    TempDirectory dir;
    FakeProc proc(dir.path());
    const auto mosaro = [](pid_t pid, std::optional<std::vector<std::string>> environment) {
        return FakeProc::Process{.pid = pid, .comm = "mosaro", .exe = "/usr/bin/mosaro", .statName = "mosaro",
                                 .environment = std::move(environment)};
    };
    proc.add(mosaro(100, std::vector<std::string>{"HOME=/home/u", "DISPLAY=:1"}));
    proc.add(mosaro(200, std::vector<std::string>{"DISPLAY=:2", "LANG=de_DE.UTF-8"}));
    // Screen .0 of :1 is the same display as :1.
    proc.add(mosaro(301, std::vector<std::string>{"XDISPLAY=:1", "DISPLAY=:1.0"}));  // another screen of :1
    // The unix: prefix names the local display, as does a bare ":".
    proc.add(mosaro(302, std::vector<std::string>{"DISPLAY=unix:1"}));
    proc.add(mosaro(303, std::nullopt));                                // environment unreadable: counted
    proc.add(mosaro(304, std::vector<std::string>{"PATH=/usr/bin"}));  // on no display
    // :12 is a different display from :1 despite the shared prefix.
    proc.add(mosaro(305, std::vector<std::string>{"DISPLAY=:12"}));
    // A remote host makes it a different display.
    proc.add(mosaro(306, std::vector<std::string>{"DISPLAY=remote:1"}));

    const auto idsSeenBy = [&](pid_t own, std::string display) {
        ProcProcessSource source({.root = dir.path(), .user = ::getuid(), .ownProcess = own, .clockTicksPerSecond = 100,
                                  .display = std::move(display)});
        std::vector<pid_t> ids;
        for (const auto& s : ProcessSnapshot::mosaroProcesses(source)) ids.push_back(s.id);
        return ids;
    };
    // Seen from :1, the list holds itself, the other spellings of :1, and 303, whose environment
    // cannot be read.
    EXPECT_EQ(idsSeenBy(100, ":1"), (std::vector<pid_t>{100, 301, 302, 303}));
    EXPECT_EQ(idsSeenBy(200, ":2"), (std::vector<pid_t>{200, 303}));
    // With an empty own display, only 304, which has no DISPLAY, matches, plus the unreadable 303.
    EXPECT_EQ(idsSeenBy(304, ""), (std::vector<pid_t>{303, 304}));

    ProcProcessSource source({.root = dir.path(), .ownProcess = 100, .display = ":1"});
    // display() returns the DISPLAY value; nullopt when environ is missing; an empty string when
    // the environment has no DISPLAY.
    EXPECT_EQ(source.display(200), ":2");
    EXPECT_EQ(source.display(303), std::nullopt);
    EXPECT_EQ(source.display(304), "");
    EXPECT_EQ(source.ownDisplay(), ":1");
}

// An instance that ends after the process list was read (its environment then cannot be read
// either) is not counted.
TEST(ProcessSnapshot, AnInstanceThatEndsWhileBeingCountedIsNotCounted) {
    TempDirectory dir;
    FakeProc proc(dir.path());
    for (pid_t pid : {100, 200})
        proc.add(FakeProc::Process{.pid = pid, .comm = "mosaro", .exe = "/usr/bin/mosaro", .statName = "mosaro",
                                   .environment = std::vector<std::string>{"DISPLAY=:1"}});
    // The listing sees both; then 200 ends, and its /proc entry goes with it.
    struct EndsAfterListing final : ProcessSource {
        EndsAfterListing(ProcProcessSource r, fs::path g) : real(std::move(r)), gone(std::move(g)) {}
        ProcProcessSource real;
        fs::path gone;
        pid_t ownProcessIdentifier() override { return real.ownProcessIdentifier(); }
        std::optional<std::string> ownExecutablePath() override { return real.ownExecutablePath(); }
        std::vector<ProcessInfo> userProcesses() override {
            auto listed = real.userProcesses();
            fs::remove_all(gone);
            return listed;
        }
        std::optional<std::string> display(pid_t pid) override { return real.display(pid); }
        bool isRunning(pid_t pid) override { return real.isRunning(pid); }
        std::string ownDisplay() override { return real.ownDisplay(); }
    } source{ProcProcessSource({.root = dir.path(), .user = ::getuid(), .ownProcess = 100, .display = ":1"}),
             dir.path() / "200"};
    std::vector<pid_t> ids;
    for (const auto& s : ProcessSnapshot::mosaroProcesses(source)) ids.push_back(s.id);
    EXPECT_EQ(ids, std::vector<pid_t>{100});
}

TEST(ProcessSnapshot, SameDisplayIgnoresTheScreenNumberOnly) {
    struct Case {
        std::string_view a, b;
        bool same;
    };
    // The host part must match (localhost:10.0 is not :10). An empty name matches only another
    // empty name.
    for (const Case& c : {Case{":0", ":0", true}, Case{":0", ":0.1", true}, Case{"unix:0.0", ":0", true},
                          Case{":0", ":1", false}, Case{":1", ":10", false}, Case{"localhost:10.0", ":10", false},
                          Case{"", "", true}, Case{"", ":0", false}, Case{"host:0", "host:0.0", true}}) {
        EXPECT_EQ(ProcessSnapshot::sameDisplay(c.a, c.b), c.same) << c.a << " vs " << c.b;
        // Each case is checked both ways, so sameDisplay must be symmetric.
        EXPECT_EQ(ProcessSnapshot::sameDisplay(c.b, c.a), c.same) << c.b << " vs " << c.a;
    }
}

TEST(ProcessSnapshot, UnreadableFactsGiveTheirFallbacks) {
    testing::FakeProcessSource source;
    source.own = 9;
    source.ownExecutable.reset();
    // 12 has no path or usage, so it gets the fallback path text and zero usage. 9 is the own
    // process, so it is kept despite its name, and its duplicate entry appears once.
    source.processes = {
        ProcessInfo{.id = 12, .name = "mosaro"},  // no path, no usage (it ended meanwhile)
        ProcessInfo{.id = 9, .name = "x", .executablePath = "/a/b", .usage = ProcessUsage{1, 2, 0.5}},
        ProcessInfo{.id = 9, .name = "x", .executablePath = "/a/b", .usage = ProcessUsage{1, 2, 0.5}},  // listed twice
    };
    const auto snapshots = ProcessSnapshot::mosaroProcesses(source);
    ASSERT_EQ(snapshots.size(), 2u);
    // 9 comes before 12 although it is listed after it, so the result is sorted by id.
    EXPECT_EQ(snapshots[0], (ProcessSnapshot{9, "/a/b", std::nullopt, 1, 2, 0.5, true}));
    EXPECT_EQ(snapshots[1], (ProcessSnapshot{12, "unbekannt", std::nullopt, 0, 0, 0, false}));

    source.processes.clear();
    EXPECT_TRUE(ProcessSnapshot::mosaroProcesses(source).empty());
}

TEST(ProcessSnapshot, TheRealProcTreeHoldsThisProcess) {
    // The default source reads the real /proc, so this test process must appear as the own one
    // with its real exe, memory and start.
    ProcProcessSource source;
    const auto snapshots = ProcessSnapshot::mosaroProcesses(source);
    const auto self = std::find_if(snapshots.begin(), snapshots.end(), [](const auto& s) { return s.isSelf; });
    ASSERT_NE(self, snapshots.end());
    EXPECT_EQ(self->id, ::getpid());
    EXPECT_EQ(self->path, fs::read_symlink("/proc/self/exe").string());
    EXPECT_GT(self->residentBytes, 0u);
    EXPECT_TRUE(self->launchDate);
}

}  // namespace
}  // namespace mosaro
