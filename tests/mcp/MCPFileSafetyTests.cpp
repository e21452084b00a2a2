// The switch check reads mosaro.conf on every tool call and the status tools read
// status.json: a FIFO or a device in their place used to hang the server for good.

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/config/ConfigLocation.hpp"
#include "mcp/MCPProgram.hpp"
#include "support/TempHome.hpp"

namespace mosaro {
namespace {

namespace fs = std::filesystem;

// Runs `check` in a child process and gives its one-byte answer, or none when the child has
// not answered by the deadline (it is then killed): a read that blocks fails the test rather
// than hanging the suite.
std::optional<char> answerWithin(std::chrono::seconds deadline, const std::function<char()>& check) {
    int fds[2];
    if (::pipe(fds) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        const char answer = check();
        (void)!::write(fds[1], &answer, 1);
        ::_exit(0);
    }
    ::close(fds[1]);
    std::optional<char> answer;
    pollfd ready{fds[0], POLLIN, 0};
    if (child > 0 && ::poll(&ready, 1, static_cast<int>(std::chrono::milliseconds(deadline).count())) == 1) {
        char byte = 0;
        if (::read(fds[0], &byte, 1) == 1) answer = byte;
    }
    ::close(fds[0]);
    if (child > 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    return answer;
}

// In a HOME of the test's own with XDG_CONFIG_HOME unset: the FIFO and the link go into its
// configuration directory, never into the user's.
class MCPFileSafety : public testing::TempHome {};

TEST_F(MCPFileSafety, FIFOConfigAndDeviceLinkStatusReadAsNoFile) {
    ASSERT_EQ(ConfigLocation::directory(), home_ / ".config" / "mosaro" / "");
    fs::create_directories(ConfigLocation::directory());
    ASSERT_EQ(::mkfifo(ConfigLocation::configFile().c_str(), 0600), 0) << std::strerror(errno);
    fs::create_symlink("/dev/zero", ConfigLocation::directory() / "status.json");
    // No file to read: the switch is off, as it is without a configuration, and no status.
    EXPECT_EQ(answerWithin(std::chrono::seconds(30), [] { return MCPProgram::isEnabled() ? 'y' : 'n'; }), 'n');
    EXPECT_EQ(answerWithin(std::chrono::seconds(30), [] { return MCPProgram::status() ? 'y' : 'n'; }), 'n');
}

}  // namespace
}  // namespace mosaro
