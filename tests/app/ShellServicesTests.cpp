// The login item as an autostart entry, the relaunch helper's script, and the absent
// update feed.

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/AppRelauncher.hpp"
#include "app/UpdateController.hpp"
#include "app/XdgAutostartLoginItem.hpp"
#include "core/support/FileIO.hpp"
#include "core/support/MosaroLog.hpp"

namespace mosaro::testing {
namespace {

using app::AppRelauncher;
using app::XdgAutostartLoginItem;

class AutostartTest : public ::testing::Test {
protected:
    AutostartTest() {
        char pattern[] = "/tmp/mosaro-autostart-XXXXXX";
        root = ::mkdtemp(pattern);
    }
    ~AutostartTest() override {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::filesystem::path root;
};

// Fresh directory from mkdtemp for each test: the pattern must be a writable array because mkdtemp
// replaces the XXXXXX in place, and the destructor uses the error_code overload of remove_all so a
// failed cleanup is ignored instead of throwing from a destructor.
TEST_F(AutostartTest, SwitchingOnWritesTheEntryAndOffRemovesIt) {
    // The program path contains a blank, so the expected Exec line below carries it in double
    // quotes.
    XdgAutostartLoginItem item(root / "config" / "autostart", "/opt/Mosaro Build/bin/mosaro");
    EXPECT_EQ(item.status(), platform::LoginItemStatus::notRegistered);
    ASSERT_TRUE(item.setEnabled(true));
    EXPECT_EQ(fileio::readFile(root / "config" / "autostart" / "mosaro.desktop").value_or(""),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=Mosaro\n"
              "Exec=\"/opt/Mosaro Build/bin/mosaro\"\n"
              "Icon=mosaro\n"
              "Terminal=false\n"
              "X-GNOME-Autostart-enabled=true\n");
    EXPECT_EQ(item.status(), platform::LoginItemStatus::enabled);
    // Enabling when the entry already exists still succeeds and leaves the same content.
    ASSERT_TRUE(item.setEnabled(true));  // again: the same file
    ASSERT_TRUE(item.setEnabled(false));
    EXPECT_FALSE(std::filesystem::exists(item.entryFile()));
    // Disabling with no entry file present returns true as well.
    EXPECT_TRUE(item.setEnabled(false));  // nothing to remove is fine
    EXPECT_EQ(item.status(), platform::LoginItemStatus::notRegistered);

    // An entry the session hides counts as off.
    std::ofstream(item.entryFile()) << "[Desktop Entry]\nHidden=true\n";
    // The file exists but carries Hidden=true, and status still reports notRegistered.
    EXPECT_EQ(item.status(), platform::LoginItemStatus::notRegistered);
}

TEST_F(AutostartTest, ExecArgumentEscapesWhatTheKeyReserves) {
    // A plain path passes unquoted and unchanged.
    EXPECT_EQ(XdgAutostartLoginItem::execArgument("/usr/bin/mosaro"), "/usr/bin/mosaro");
    // A lone percent sign is doubled even when no quoting is needed.
    EXPECT_EQ(XdgAutostartLoginItem::execArgument("/opt/100%/mosaro"), "/opt/100%%/mosaro");
    // With a blank present the whole argument is put in double quotes. In the resulting text each
    // of ", $ and ` is preceded by two backslashes, a backslash becomes four, and % is still
    // doubled.
    EXPECT_EQ(XdgAutostartLoginItem::execArgument("/a \"b\"/$c`d`/e\\f/100%"), R"("/a \\"b\\"/\\$c\\`d\\`/e\\\\f/100%%")");
}

TEST_F(AutostartTest, AFailureIsLoggedAndAPathWithALineBreakRefused) {
    ScopedLogCapture log;
    std::ofstream(root / "file") << "x";
    // A regular file stands where the autostart directory would have to be created, so the write
    // cannot succeed.
    XdgAutostartLoginItem blocked(root / "file" / "autostart", "/usr/bin/mosaro");
    // Called through LoginItemController, which is expected to turn the failure into exactly one
    // log record in category "config".
    app::LoginItemController::setEnabled(blocked, true);
    ASSERT_EQ(log.records().size(), 1u);
    EXPECT_EQ(log.records()[0].category, "config");
    EXPECT_TRUE(log.records()[0].message.starts_with("Login item change failed: ")) << log.records()[0].message;

    // A line break in the program path would add a Hidden=true key of its own, so setEnabled
    // refuses and no file is written.
    XdgAutostartLoginItem odd(root / "autostart", "/tmp/x\nHidden=true");
    EXPECT_FALSE(odd.setEnabled(true));
    EXPECT_FALSE(std::filesystem::exists(odd.entryFile()));
}

TEST(RelaunchTest, QuotingAndTheHelperScriptCharacterForCharacter) {
    // The single quote is closed, escaped with a backslash and reopened, which is the usual sh way
    // to embed it.
    EXPECT_EQ(AppRelauncher::quoted("it's"), "'it'\\''s'");
    // An empty argument still becomes an explicit empty pair of quotes.
    EXPECT_EQ(AppRelauncher::quoted(""), "''");
    // The script polls kill -0 on the pid every 0.1 s until it fails, then starts the quoted
    // program in the background with its output discarded.
    EXPECT_EQ(AppRelauncher::script(4242, AppRelauncher::launchPart("/home/ann/bin/mosaro")),
              "while /bin/kill -0 4242 2>/dev/null; do /bin/sleep 0.1; done; '/home/ann/bin/mosaro' >/dev/null 2>&1 &");
}

// The script runs for real: it waits until the process is gone, then starts the program,
// whose path (with a blank and a quote) arrives unchanged.
TEST(RelaunchTest, HelperWaitsForTheProcessThenStartsTheProgram) {
    char pattern[] = "/tmp/mosaro-relaunch-XXXXXX";
    const std::filesystem::path root = ::mkdtemp(pattern);
    const auto program = root / "it's a program";
    const auto marker = root / "started";
    // The child blocks in pause until SIGTERM and is the process the helper waits for.
    const pid_t waiter = ::fork();
    if (waiter == 0) {
        ::pause();
        ::_exit(0);
    }
    {
        // The program notes whether the old process still existed when it started.
        std::ofstream(program) << "#!/bin/sh\nif /bin/kill -0 " << waiter << " 2>/dev/null; then s=early; else s=after; fi\n"
                               << "echo \"$s $0\" > '" << marker.string() << "'\n";
    }
    // owner_all makes the generated shell script executable so the helper can start it.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);

    auto helper = AppRelauncher::startHelper(AppRelauncher::script(waiter, AppRelauncher::launchPart(program.string())));
    // startHelper yields a value that tests true on success, holds the helper's pid, and otherwise
    // gives an error() for the message.
    ASSERT_TRUE(helper) << helper.error();
    ::kill(waiter, SIGTERM);
    ::waitpid(waiter, nullptr, 0);
    // Reaping the helper does not mean the program ran yet, because the script starts it in the
    // background.
    int status = 0;
    ::waitpid(*helper, &status, 0);
    // Until the program, started in the background, has written its marker (at most 60 s).
    for (int i = 0; i < 2400 && fileio::readFile(marker).value_or("").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    // "after" shows the program started only once the waiter was gone, and $0 matching the path
    // shows the blank and the apostrophe survived the quoting.
    EXPECT_EQ(fileio::readFile(marker).value_or(""), "after " + program.string() + "\n");
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

TEST(UpdateControllerTest, NoFeedMeansNoUpdates) {
    auto& updates = app::UpdateController::shared();
    // start is called twice so a repeated start must be harmless.
    updates.start();
    updates.start();
    // With no feed, isAvailable stays false.
    EXPECT_FALSE(updates.isAvailable());
}

}  // namespace
}  // namespace mosaro::testing
