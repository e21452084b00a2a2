// The setup facts gathered from the real process table: stand-in processes (copies of
// sleep under the names that matter) take the place of a tiling window manager and of a
// second Mosaro in another session. Where a count matters, the table is one of the test's
// own: other tests run their own copies of `mosaro` at the same time.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "core/setup/MacSetupEvaluator.hpp"
#include "diagnostics/DiagnosticsFixture.hpp"
#include "diagnostics/MacSetupInspector.hpp"
#include "diagnostics/ProcProcessSource.hpp"
#include "support/TempHome.hpp"

extern char** environ;

namespace mosaro::testing {
namespace {

namespace fs = std::filesystem;

// A copy of sleep named `name`, running with DISPLAY set to `display` until the object goes.
class StandIn {
public:
    StandIn(const fs::path& directory, const std::string& name, const std::string& display) {
        const fs::path program = directory / name;
        if (!fs::exists(program)) fs::copy_file("/bin/sleep", program);
        std::vector<std::string> environment = {"DISPLAY=" + display, "PATH=/usr/bin:/bin"};
        std::vector<char*> envp;
        for (std::string& entry : environment) envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::string path = program.string();
        std::string seconds = "600";
        char* argv[] = {path.data(), seconds.data(), nullptr};
        if (::posix_spawn(&pid_, path.c_str(), nullptr, nullptr, argv, envp.data()) != 0) {
            ADD_FAILURE() << "cannot start " << path;
            pid_ = 0;
            return;
        }
        // Until the exec is through, the process still carries this program's name.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (commandName() != name) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << name << " did not start";
                break;
            }
            std::this_thread::yield();
        }
    }
    ~StandIn() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    pid_t pid() const { return pid_; }

private:
    std::string commandName() const {
        std::ifstream comm("/proc/" + std::to_string(pid_) + "/comm");
        std::string name;
        std::getline(comm, name);
        return name;
    }
    pid_t pid_ = 0;
};

// A process table of the test's own for the real source: a folder of links to the /proc
// entries of the processes the test started (and to /proc/stat). What the source reads
// through it is the kernel's, but no other process is listed, whatever its name or display.
class OwnProcessTable {
public:
    explicit OwnProcessTable(fs::path root) : root_(std::move(root)) {
        fs::create_directory(root_);
        fs::create_symlink("/proc/stat", root_ / "stat");
    }
    void add(pid_t pid) { fs::create_directory_symlink("/proc/" + std::to_string(pid), root_ / std::to_string(pid)); }
    const fs::path& root() const { return root_; }

private:
    fs::path root_;
};

class MacSetupInspectorTest : public DiagnosticsFixture {
protected:
    TempDirectory programs;
};

TEST_F(MacSetupInspectorTest, ARunningTilingWindowManagerIsFoundAndNamed) {
    auto& manager = makeEngine();
    const StandIn i3(programs.path(), "i3", ":0");
    ProcProcessSource processes;
    const MacSetupFacts facts = MacSetupInspector::facts(manager, processes);
    EXPECT_TRUE(std::find(facts.otherWindowManagers.begin(), facts.otherWindowManagers.end(), "i3") !=
                facts.otherWindowManagers.end());
    const MacSetupCheck check = MacSetupEvaluator::check(MacSetupCheckKind::otherWindowManagers, facts);
    EXPECT_EQ(check.status, MacSetupStatus::problem);
    EXPECT_NE(check.title.find("i3"), std::string::npos) << check.title;
}

TEST_F(MacSetupInspectorTest, OnLinuxNoCheckGivesAMacOSFinding) {
    auto& manager = makeEngine();
    ProcProcessSource processes;
    const MacSetupFacts facts = MacSetupInspector::facts(manager, processes);
    EXPECT_FALSE(facts.macOSSettingsExist);
    for (const auto& fact : {facts.stageManagerEnabled, facts.systemEdgeTilingEnabled, facts.systemTopTilingEnabled,
                             facts.spacesSpanDisplays, facts.spacesReorderByUse})
        EXPECT_EQ(fact, false);  // off: the features do not exist here
    const std::vector<MacSetupCheck> checks = MacSetupEvaluator::checks(facts);
    EXPECT_EQ(checks.size(), 7u);  // the four about macOS's desktop are left out
    for (const MacSetupCheck& check : checks) {
        // Whatever the checks find, none of it is about macOS.
        EXPECT_NE(check.status, MacSetupStatus::notApplicable) << check;
        EXPECT_EQ(check.title.find("macOS"), std::string::npos) << check;
        EXPECT_EQ(check.detail.find("macOS"), std::string::npos) << check;
        EXPECT_NE(check.remedy, MacSetupRemedy::desktopAndDockSettings) << check;
    }
}

// Two copies of the program on two displays: each counts itself only. Read from a table
// that lists these two alone, so that no other test's `mosaro` (one on the same display
// number, or one whose environment cannot be read, which counts as maybe on this display)
// is among them.
TEST_F(MacSetupInspectorTest, TwoInstancesOnTwoDisplaysCountOneEach) {
    auto& manager = makeEngine();
    const std::string first = ":1", second = ":2";
    const StandIn a(programs.path(), "mosaro", first);
    const StandIn b(programs.path(), "mosaro", second);
    OwnProcessTable table(programs.path() / "proc");
    table.add(a.pid());
    table.add(b.pid());
    for (const auto& [self, display, other] : {std::tuple{a.pid(), first, b.pid()}, std::tuple{b.pid(), second, a.pid()}}) {
        ProcProcessSource processes({.root = table.root(), .ownProcess = self, .display = display});
        std::vector<pid_t> ids;
        for (const ProcessSnapshot& p : ProcessSnapshot::mosaroProcesses(processes)) ids.push_back(p.id);
        EXPECT_EQ(ids, std::vector<pid_t>{self}) << "the other one is " << other;
        EXPECT_EQ(MacSetupInspector::facts(manager, processes).mosaroInstances, 1);
    }
}

}  // namespace
}  // namespace mosaro::testing
