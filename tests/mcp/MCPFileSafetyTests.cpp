// The switch check reads mosaro.conf on every tool call and the status tools read
// status.json: a FIFO or a device in their place used to hang the server for good.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "core/config/ConfigLocation.hpp"
#include "mcp/MCPProgram.hpp"

namespace mosaro {
namespace {

namespace fs = std::filesystem;

TEST(MCPFileSafety, FIFOConfigAndDeviceLinkStatusReadAsNoFile) {
    std::string pattern = (fs::temp_directory_path() / "mosaro-mcp-home-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path home = pattern;
    std::optional<std::string> oldHome;
    if (const char* old = std::getenv("HOME")) oldHome = old;
    ::setenv("HOME", home.c_str(), 1);

    fs::create_directories(ConfigLocation::directory());
    ASSERT_EQ(::mkfifo(ConfigLocation::configFile().c_str(), 0600), 0) << std::strerror(errno);
    fs::create_symlink("/dev/zero", ConfigLocation::directory() / "status.json");
    EXPECT_EQ(MCPProgram::isEnabled(), MosaroConfig::defaults().general.mcpServerEnabled);
    EXPECT_EQ(MCPProgram::status(), std::nullopt);

    if (oldHome) {
        ::setenv("HOME", oldHome->c_str(), 1);
    } else {
        ::unsetenv("HOME");
    }
    fs::remove_all(home);
}

}  // namespace
}  // namespace mosaro
