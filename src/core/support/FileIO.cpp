#include "core/support/FileIO.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>

namespace mosaro::fileio {

namespace {

std::unexpected<std::string> failure(int err) { return std::unexpected(std::string(std::strerror(err))); }

// Closes a descriptor on every path out of a function.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    // Closes now and reports the outcome (a late write error shows up here).
    int close() {
        const int rc = ::close(fd_);
        fd_ = -1;
        return rc;
    }

private:
    int fd_;
};

// Where a chain of symbolic links starting at `path` ends: `path` itself when it is no link
// (or cannot be examined), else the final target, which need not exist. A relative link
// text counts from the link's own directory; nothing is normalised, so ".." is resolved
// by the system exactly as it resolves the link.
std::expected<std::filesystem::path, std::string> finalLinkTarget(const std::filesystem::path& path) {
    std::filesystem::path current = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        std::error_code ec;
        const std::filesystem::path next = std::filesystem::read_symlink(current, ec);
        if (ec) return std::unexpected(ec.message());
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return failure(ELOOP);
}

// Creates a new, empty file next to `target` with a name no other file has; the system
// applies the umask to `mode`. The name is returned through `name`.
int createTemporary(const std::filesystem::path& target, mode_t mode, std::string& name) {
    const std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : ".";
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device entropy;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string suffix(8, 'x');
        for (char& c : suffix) c = letters[pick(entropy)];
        name = (dir / ("." + target.filename().string() + ".tmp-" + suffix)).string();
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

std::filesystem::path homeDirectory() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
    if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) return pw->pw_dir;
    return "/";
}

std::expected<std::string, std::string> readFile(const std::filesystem::path& path, std::size_t limit) {
    // Never wait in open (a FIFO without a writer, a terminal line) and never adopt a
    // terminal; what was opened is checked, not the path, so a link swapped in between
    // cannot slip a device through.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) return failure(errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return failure(errno);
    if (S_ISDIR(st.st_mode)) return failure(EISDIR);
    if (!S_ISREG(st.st_mode)) return std::unexpected(std::string("Not a regular file"));
    if (st.st_size < 0 || static_cast<std::uintmax_t>(st.st_size) > limit) return failure(EFBIG);

    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    while (true) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return failure(errno);
        }
        if (n == 0) break;
        // The file may grow while it is read (or report no size, as some system files do).
        if (static_cast<std::size_t>(n) > limit - bytes.size()) return failure(EFBIG);
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

std::expected<void, std::string> writeFileAtomically(const std::filesystem::path& path,
                                                     std::string_view contents, FileAccess access) {
    // A link (a configuration kept in a dotfiles folder) stays a link: its final target is
    // replaced, with the temporary file in the target's directory so that rename stays on
    // one file system.
    const auto target = finalLinkTarget(path);
    if (!target) return std::unexpected(target.error());
    const std::filesystem::path& file = *target;

    struct stat existing {};
    const bool replacing = ::stat(file.c_str(), &existing) == 0;
    std::string name;
    Descriptor fd(createTemporary(file, access == FileAccess::ownerOnly ? 0600 : 0666, name));
    if (fd.get() < 0) return failure(errno);
    auto fail = [&](int err) -> std::expected<void, std::string> {
        ::unlink(name.c_str());
        return failure(err);
    };
    const char* data = contents.data();
    std::size_t left = contents.size();
    while (left > 0) {
        const ssize_t n = ::write(fd.get(), data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    // A replaced shared file keeps its permissions; a new one has what the umask left of
    // 0666, an owner-only one what it left of 0600.
    if (access == FileAccess::shared && replacing && ::fchmod(fd.get(), existing.st_mode & 07777) != 0) {
        return fail(errno);
    }
    if (::fsync(fd.get()) != 0) return fail(errno);
    if (fd.close() != 0) return fail(errno);
    if (::rename(name.c_str(), file.c_str()) != 0) return fail(errno);
    return {};
}

}  // namespace mosaro::fileio
