// Files that are not what they seem: reads that must neither block nor grow without bound,
// and writes that must keep links and permissions.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/config/ConfigParser.hpp"
#include "core/remote/StatusSnapshot.hpp"
#include "core/support/FileIO.hpp"

namespace mosaro {
namespace {

namespace fs = std::filesystem;

class FileSafety : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "mosaro-files-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    static std::string read(const fs::path& path) { return fileio::readFile(path).value_or("<unreadable>"); }
    static unsigned mode(const fs::path& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }
    static std::size_t entries(const fs::path& directory) {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(directory), fs::directory_iterator()));
    }

    fs::path dir_;
};

// Restores the process's umask when the test ends.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(old_); }

private:
    mode_t old_;
};

const StatusSnapshot sampleStatus("t", true, true, false, LayoutKind::grid, 1, 4, {1}, std::nullopt, 0.5, std::nullopt,
                                  {});

// Opening a FIFO without a writer used to wait forever; with a writer, reading took what was
// meant for someone else. Both are refused now, and the bytes stay in the FIFO.
TEST_F(FileSafety, FIFOIsRefusedWithoutBlockingOrReading) {
    const fs::path fifo = dir_ / "mosaro.conf";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    EXPECT_EQ(fileio::readFile(fifo), std::unexpected(std::string("Not a regular file")));
    EXPECT_EQ(ConfigParser{}.parseContentsOf(fifo), std::unexpected(std::string("Not a regular file")));
    EXPECT_EQ(StatusSnapshot::read(fifo), std::nullopt);

    const int fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);  // writer and reader of our own
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ASSERT_EQ(::write(fd, "general {", 9), 9);
    EXPECT_FALSE(fileio::readFile(fifo));
    EXPECT_EQ(StatusSnapshot::read(fifo), std::nullopt);
    char buffer[16] = {};
    EXPECT_EQ(::read(fd, buffer, sizeof buffer), 9);  // nothing was taken
    ::close(fd);
}

// A link to /dev/zero used to be read until memory ran out; devices are refused however
// they are reached.
TEST_F(FileSafety, DeviceLinkIsRefused) {
    const fs::path link = dir_ / "status.json";
    fs::create_symlink("/dev/zero", link);
    EXPECT_EQ(fileio::readFile(link), std::unexpected(std::string("Not a regular file")));
    EXPECT_EQ(StatusSnapshot::read(link), std::nullopt);
    EXPECT_EQ(fileio::readFile("/dev/null"), std::unexpected(std::string("Not a regular file")));
    EXPECT_EQ(fileio::readFile(dir_), std::unexpected(std::string(std::strerror(EISDIR))));
}

TEST_F(FileSafety, FileLargerThanTheLimitIsRefused) {
    const fs::path file = dir_ / "big";
    ASSERT_TRUE(fileio::writeFileAtomically(file, "0123456789"));
    EXPECT_EQ(fileio::readFile(file, 10), "0123456789");
    EXPECT_EQ(fileio::readFile(file, 9), std::unexpected(std::string(std::strerror(EFBIG))));
    // The default bound, on a sparse file one byte past it.
    fs::resize_file(file, fileio::defaultReadLimit + 1);
    EXPECT_EQ(fileio::readFile(file), std::unexpected(std::string(std::strerror(EFBIG))));
    EXPECT_EQ(StatusSnapshot::read(file), std::nullopt);
}

// A configuration kept in a dotfiles folder and linked into place: the write used to
// replace the link by a plain file and leave the folder's copy stale.
TEST_F(FileSafety, SymlinkedFileIsWrittenThroughAndTheLinkStays) {
    fs::create_directories(dir_ / "dotfiles");
    fs::create_directories(dir_ / "config");
    const fs::path real = dir_ / "dotfiles" / "mosaro.conf";
    ASSERT_TRUE(fileio::writeFileAtomically(real, "old"));
    fs::create_symlink("../dotfiles/mosaro.conf", dir_ / "config" / "linked.conf");
    fs::create_symlink("linked.conf", dir_ / "config" / "mosaro.conf");  // a link to a link

    ASSERT_TRUE(fileio::writeFileAtomically(dir_ / "config" / "mosaro.conf", "new"));
    EXPECT_EQ(fs::read_symlink(dir_ / "config" / "mosaro.conf"), "linked.conf");
    EXPECT_EQ(fs::read_symlink(dir_ / "config" / "linked.conf"), "../dotfiles/mosaro.conf");
    EXPECT_EQ(read(real), "new");
    EXPECT_EQ(entries(dir_ / "config"), 2u);  // no temporary file left anywhere
    EXPECT_EQ(entries(dir_ / "dotfiles"), 1u);

    // A dangling link gets its target created.
    fs::create_symlink("../dotfiles/status.json", dir_ / "config" / "status.json");
    ASSERT_TRUE(sampleStatus.write(dir_ / "config"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "config" / "status.json"));
    EXPECT_EQ(StatusSnapshot::read(dir_ / "dotfiles" / "status.json"), sampleStatus);
}

// New files used to get 0644 whatever the umask; status.json names windows and stays
// with its owner.
TEST_F(FileSafety, UmaskDecidesTheModeOfNewFilesAndStatusIsOwnerOnly) {
    const ScopedUmask mask(027);
    ASSERT_TRUE(fileio::writeFileAtomically(dir_ / "new.conf", "x"));
    EXPECT_EQ(mode(dir_ / "new.conf"), 0640u);

    ASSERT_TRUE(fileio::writeFileAtomically(dir_ / "kept.conf", "x"));
    fs::permissions(dir_ / "kept.conf", static_cast<fs::perms>(0604));
    ASSERT_TRUE(fileio::writeFileAtomically(dir_ / "kept.conf", "y"));
    EXPECT_EQ(mode(dir_ / "kept.conf"), 0604u);  // a replaced file keeps its mode

    ::umask(0);
    ASSERT_TRUE(fileio::writeFileAtomically(dir_ / "open.conf", "x"));
    EXPECT_EQ(mode(dir_ / "open.conf"), 0666u);
    ASSERT_TRUE(sampleStatus.write(dir_));
    EXPECT_EQ(mode(dir_ / "status.json"), 0600u);
    // An older status file readable by everyone is closed up on the next write.
    fs::permissions(dir_ / "status.json", static_cast<fs::perms>(0644));
    ASSERT_TRUE(sampleStatus.write(dir_));
    EXPECT_EQ(mode(dir_ / "status.json"), 0600u);
}

}  // namespace
}  // namespace mosaro
