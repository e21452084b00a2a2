// mosaro.conf when it is not a plain file in its place: a FIFO, a link to a device, a huge
// file, or a relative link in the older configuration folder that gets moved.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/config/ConfigLocation.hpp"
#include "core/support/FileIO.hpp"
#include "support/TempHome.hpp"

namespace mosaro {
namespace {

namespace fs = std::filesystem;

class ConfigFileSafety : public testing::TempHome {
protected:
    static void write(const fs::path& path, std::string_view contents) {
        fs::create_directories(path.parent_path());
        ASSERT_TRUE(fileio::writeFileAtomically(path, contents));
    }
    static std::string read(const fs::path& path) { return fileio::readFile(path).value_or("<unreadable>"); }
};

// Each stands where mosaro.conf belongs; loading gives the defaults and the one warning an
// unreadable file gives, at once (a FIFO used to block, /dev/zero to eat all memory).
TEST_F(ConfigFileSafety, FIFOAndDeviceLinkAndHugeFileLoadAsUnreadable) {
    const fs::path file = ConfigLocation::configFile();
    fs::create_directories(ConfigLocation::directory());
    const auto makeFIFO = [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0) << std::strerror(errno); };
    const auto linkDevice = [&] { fs::create_symlink("/dev/zero", file); };
    const auto makeHuge = [&] {
        write(file, "general {\n    gaps_in = 3\n}\n");
        fs::resize_file(file, fileio::defaultReadLimit + 1);
    };
    struct Case {
        const char* name;
        std::function<void()> make;
        std::string reason;
    };
    for (const Case& c : {Case{"FIFO", makeFIFO, "Not a regular file"},
                          Case{"link to /dev/zero", linkDevice, "Not a regular file"},
                          Case{"huge file", makeHuge, std::strerror(EFBIG)}}) {
        SCOPED_TRACE(c.name);
        fs::remove(file);
        c.make();
        MosaroConfig loaded = ConfigLocation::load(ConfigParser{});
        EXPECT_EQ(loaded.warnings, (std::vector<ConfigWarning>{{0, "mosaro.conf", "Could not read config: " + c.reason}}));
        loaded.warnings.clear();
        EXPECT_EQ(loaded, MosaroConfig::defaults());
    }
}

// A relative link moved from the older folder used to dangle at its new place: the program
// then ran on the defaults. Every moved link still names the same file, and stays relative.
TEST_F(ConfigFileSafety, RelativeLinkMigratedStillNamesTheSameFile) {
    // ~/Library is itself a link, so ".." in a link text means the physical parent.
    write(home_ / "store" / "library" / "Application Support" / "Mosaro" / "notes.txt", "notes");
    fs::create_directory_symlink("store/library", home_ / "Library");
    write(home_ / "store" / "dotfiles" / "mosaro.conf", "general {\n    gaps_in = 3\n}\n");
    write(home_ / "dotfiles" / "mosaro.conf", "decoy");  // where ".." would lead if read as text
    write(home_ / "store" / "dotfiles" / "dark.conf", "dark");
    const fs::path old = ConfigLocation::legacyDirectory();
    fs::create_symlink("../../../dotfiles/mosaro.conf", old / "mosaro.conf");
    fs::create_symlink("notes.txt", old / "notes.link");               // to a file that moves along
    fs::create_directories(old / "themes");
    fs::create_symlink("../../../../dotfiles/dark.conf", old / "themes" / "dark.conf");  // inside a moved folder
    fs::create_symlink("/absolute/stays", old / "absolute.link");

    ASSERT_EQ(ConfigLocation::migrateLegacyDirectoryIfNeeded(), true);
    const fs::path now = ConfigLocation::directory();
    for (const char* name : {"mosaro.conf", "notes.link", "themes/dark.conf", "absolute.link"}) {
        EXPECT_TRUE(fs::is_symlink(now / name)) << name;
    }
    EXPECT_EQ(read(now / "mosaro.conf"), "general {\n    gaps_in = 3\n}\n");
    EXPECT_EQ(fs::read_symlink(now / "mosaro.conf"), "../../store/dotfiles/mosaro.conf");
    EXPECT_EQ(fs::read_symlink(now / "notes.link"), "notes.txt");
    EXPECT_EQ(read(now / "notes.link"), "notes");
    EXPECT_EQ(read(now / "themes" / "dark.conf"), "dark");
    EXPECT_TRUE(fs::read_symlink(now / "themes" / "dark.conf").is_relative());
    EXPECT_EQ(fs::read_symlink(now / "absolute.link"), "/absolute/stays");
    EXPECT_FALSE(fs::exists(home_ / "store" / "library" / "Application Support"));
    EXPECT_TRUE(fs::is_symlink(home_ / "Library"));

    EXPECT_EQ(ConfigLocation::load(ConfigParser{}).general.gapsIn, 3);
    EXPECT_EQ(ConfigLocation::createDefaultConfigIfNeeded(), false);
}

}  // namespace
}  // namespace mosaro
