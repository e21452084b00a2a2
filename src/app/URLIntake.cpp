#include "app/URLIntake.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>

#include "core/support/Text.hpp"

namespace mosaro::app {

namespace {

constexpr std::string_view okReply = "ok\n";
constexpr std::string_view fullReply = "full\n";

std::string systemError(int error) { return std::strerror(error); }

// Formatted text without fmt: the `mosaro` command loads as few libraries as it can.
template <typename... Arguments>
std::string formatted(const char* format, Arguments... arguments) {
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof(buffer), format, arguments...);
    return std::string(buffer, n < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n), sizeof(buffer) - 1));
}

std::optional<sockaddr_un> addressOf(const std::filesystem::path& socket) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = socket.string();
    if (path.size() >= sizeof(address.sun_path)) return std::nullopt;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

using Clock = std::chrono::steady_clock;

// Milliseconds left until `deadline`, for poll: 0 once it has passed.
int millisecondsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
}

// Waits until `fd` is ready for `events` or the deadline passes; false on the deadline.
bool waitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int ready = ::poll(&p, 1, millisecondsUntil(deadline));
        if (ready > 0) return true;
        if (ready == 0) return false;
        if (errno != EINTR) return true;  // the next call on the socket reports what is wrong
    }
}

// A URL as it may appear in one line of text: control characters and, in text that is not
// UTF-8, every byte outside ASCII written as \xHH; at most 200 bytes of it.
std::string printable(std::string_view url) {
    const bool utf8 = text::isValidUtf8(url);
    std::string out;
    for (const unsigned char c : url.substr(0, 200)) {
        if (c < 0x20 || c == 0x7f || (!utf8 && c >= 0x80)) out += formatted("\\x%02x", c);
        else out += static_cast<char>(c);
    }
    if (url.size() > 200) out += "\u2026";
    return out;
}

std::string seconds(double value) { return formatted("%g s", value); }

}  // namespace

// ------------------------------------------------------------------ the directory

std::expected<std::filesystem::path, std::string> URLIntake::runtimeDirectory() {
    std::filesystem::path parent;
    std::string name;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] != '\0') {
        if (runtime[0] != '/') return std::unexpected("XDG_RUNTIME_DIR (" + printable(runtime) + ") is not an absolute path");
        parent = runtime;
        name = "mosaro";
    } else {
        // Shared with every user: someone else may have made this name first, which the
        // checks below refuse.
        parent = "/tmp";
        name = "mosaro-" + std::to_string(::geteuid());
    }
    const auto directory = parent / name;
    FileDescriptor parentFd(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parentFd.get() < 0) return std::unexpected(parent.string() + ": " + systemError(errno));

    bool created = false;
    if (::mkdirat(parentFd.get(), name.c_str(), 0700) == 0) {
        created = true;
    } else if (errno != EEXIST) {
        return std::unexpected(directory.string() + ": " + systemError(errno));
    }
    // Opened without following a link, then judged by what was opened.
    FileDescriptor fd(::openat(parentFd.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) {
        const int error = errno;
        struct stat link {};
        if (::fstatat(parentFd.get(), name.c_str(), &link, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISLNK(link.st_mode)) return std::unexpected(directory.string() + " is a symbolic link");
            if (!S_ISDIR(link.st_mode)) return std::unexpected(directory.string() + " is not a directory");
        }
        return std::unexpected(directory.string() + ": " + systemError(error));
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return std::unexpected(directory.string() + ": " + systemError(errno));
    if (info.st_uid != ::geteuid())
        return std::unexpected(directory.string() + " belongs to user " + std::to_string(info.st_uid) + ", not to this user");
    // The creation mode passed through the umask: make it exactly ours alone.
    if (created && (info.st_mode & 0777) != 0700) {
        if (::fchmod(fd.get(), 0700) != 0) return std::unexpected(directory.string() + ": " + systemError(errno));
        info.st_mode = (info.st_mode & ~0777u) | 0700;
    }
    if ((info.st_mode & 077) != 0)
        return std::unexpected(directory.string() + " is open to other users (mode " + formatted("%04o", info.st_mode & 07777) + ")");
    return directory;
}

std::string URLIntake::displayKey(std::string_view display) {
    if (display.empty()) return "none";
    // ":0" and ":0.0" are the same display: the screen number goes.
    if (const auto colon = display.rfind(':'); colon != std::string_view::npos) {
        if (const auto dot = display.find('.', colon); dot != std::string_view::npos) display = display.substr(0, dot);
    }
    std::string key;
    for (const char c : display) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        key += kept ? c : '_';
    }
    // A socket path has room for about a hundred bytes: a long name is cut and told apart
    // from others with the same beginning by a hash of the whole.
    constexpr std::size_t longest = 40;
    if (key.size() > longest) {
        std::uint64_t hash = 14695981039346656037ull;
        for (const unsigned char c : display) hash = (hash ^ c) * 1099511628211ull;
        key = key.substr(0, longest - 17) + formatted("-%016llx", static_cast<unsigned long long>(hash));
    }
    return key;
}

std::string URLIntake::currentDisplayKey() {
    const char* display = std::getenv("DISPLAY");
    return displayKey(display != nullptr ? display : "");
}

// ------------------------------------------------------------------ messages

bool URLIntake::isTransmittable(std::string_view url) {
    if (url.empty() || url.size() > maxURLBytes) return false;
    for (const unsigned char c : url)
        if (c < 0x20 || c == 0x7f) return false;
    return text::isValidUtf8(url);
}

std::optional<std::vector<std::string>> URLIntake::parseMessage(std::string_view message) {
    if (message.empty() || message.size() > maxMessageBytes || message.back() != '\n') return std::nullopt;
    std::vector<std::string> urls;
    message.remove_suffix(1);
    for (;;) {
        const auto end = message.find('\n');
        const std::string_view url = message.substr(0, end);
        if (!isTransmittable(url)) return std::nullopt;
        urls.emplace_back(url);
        if (end == std::string_view::npos) break;
        message.remove_prefix(end + 1);
    }
    return urls;
}

std::expected<std::vector<std::string>, std::string> URLIntake::messages(const std::vector<std::string>& urls) {
    std::vector<std::string> out;
    std::string current;
    for (const auto& url : urls) {
        if (!isTransmittable(url)) return std::unexpected("not a URL that can be handed over: " + printable(url));
        if (!current.empty() && current.size() + url.size() + 1 > maxMessageBytes) out.push_back(std::exchange(current, {}));
        current += url;
        current += '\n';
    }
    if (!current.empty()) out.push_back(std::move(current));
    return out;
}

std::optional<uid_t> URLIntake::peerUid(int fd) {
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof(credentials))
        return std::nullopt;
    return credentials.uid;
}

std::expected<void, std::string> URLIntake::forward(const std::filesystem::path& socket, const std::vector<std::string>& urls,
                                                    double patienceSeconds, const PeerCheck& peer) {
    auto batches = messages(urls);
    if (!batches) return std::unexpected(batches.error());
    if (batches->empty()) return {};
    auto address = addressOf(socket);
    if (!address) return std::unexpected(socket.string() + ": path too long for a socket");
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(patienceSeconds));
    const std::string noAnswer = "no answer from the running instance within " + seconds(patienceSeconds);

    for (const auto& message : *batches) {
        // Never blocking: a listener that is stopped, still starting, or whose backlog is
        // full is asked again until the deadline.
        FileDescriptor fd;
        for (;;) {
            fd.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
            if (fd.get() < 0) return std::unexpected(systemError(errno));
            int error = 0;
            if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) == 0) break;
            error = errno;
            if (error == EINPROGRESS) {
                if (!waitFor(fd.get(), POLLOUT, deadline)) return std::unexpected(noAnswer);
                socklen_t length = sizeof(error);
                if (::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
                if (error == 0) break;
            }
            const bool worthWaiting = error == EINTR || error == ENOENT || error == ECONNREFUSED || error == EAGAIN;
            if (!worthWaiting) return std::unexpected(socket.string() + ": " + systemError(error));
            if (Clock::now() >= deadline) {
                if (error == EAGAIN) return std::unexpected(noAnswer);
                return std::unexpected(socket.string() + ": " + systemError(error));
            }
            ::poll(nullptr, 0, std::min(20, millisecondsUntil(deadline)));
        }
        // Only an instance of our own user gets the URLs.
        if (peer(fd.get()) != ::geteuid()) return std::unexpected(socket.string() + ": listener is not this user");

        std::string_view rest = message;
        while (!rest.empty()) {
            const ssize_t n = ::send(fd.get(), rest.data(), rest.size(), MSG_NOSIGNAL);
            if (n >= 0) {
                rest.remove_prefix(static_cast<std::size_t>(n));
                continue;
            }
            if (errno == EINTR) continue;
            if (errno != EAGAIN) return std::unexpected(socket.string() + ": " + systemError(errno));
            if (!waitFor(fd.get(), POLLOUT, deadline)) return std::unexpected(noAnswer);
        }
        ::shutdown(fd.get(), SHUT_WR);

        std::string reply;
        char buffer[64];
        while (reply.size() <= fullReply.size()) {
            const ssize_t n = ::read(fd.get(), buffer, sizeof(buffer));
            if (n > 0) {
                reply.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            if (n == 0) break;
            if (errno == EINTR) continue;
            if (errno != EAGAIN) break;
            if (!waitFor(fd.get(), POLLIN, deadline)) return std::unexpected(noAnswer);
        }
        if (reply == fullReply) return std::unexpected("the running instance has no room for the URLs now: try again later");
        if (reply != okReply) return std::unexpected("the running instance refused the URLs");
    }
    return {};
}

std::vector<std::string> URLIntake::commandLineURLs(int argc, const char* const* argv) {
    static const std::set<std::string_view> optionsWithValue = {
        "-platform", "-platformpluginpath", "-platformtheme", "-plugin", "-qwindowgeometry", "-qwindowicon",
        "-qwindowtitle", "-session", "-style", "-stylesheet", "-display", "-geometry", "-title", "-name"};
    std::vector<std::string> urls;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument.starts_with('-')) {
            if (optionsWithValue.contains(argument)) ++i;
            continue;
        }
        urls.emplace_back(argument);
    }
    return urls;
}

URLIntake::Start URLIntake::start(const std::vector<std::string>& urls, double patienceSeconds) {
    // A URL the intake would refuse from another process is refused from the command line too.
    for (const auto& url : urls)
        if (!isTransmittable(url)) return Finished{2, "not a URL that can be handed over: " + printable(url)};

    const auto unavailable = [&](const std::string& reason) -> Start {
        if (urls.empty()) return RunAlone{reason};
        // Without the lock there is no telling whether an instance runs: handling the URLs
        // here could make a second one.
        return Finished{1, "URL intake unavailable: " + reason + " \u2014 the URLs were not handled"};
    };
    auto directory = runtimeDirectory();
    if (!directory) return unavailable(directory.error());
    auto acquired = InstanceLock::acquire(lockPath(*directory));
    if (!acquired) return unavailable(acquired.error());
    if (!*acquired) {
        auto forwarded = forward(socketPath(*directory), urls, patienceSeconds);
        if (!forwarded) return Finished{1, forwarded.error()};
        return Finished{};
    }
    return BecomeInstance{socketPath(*directory), std::move(**acquired)};
}

// ------------------------------------------------------------------ the lock

std::expected<std::optional<InstanceLock>, std::string> InstanceLock::acquire(const std::filesystem::path& path) {
    FileDescriptor fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600));
    if (fd.get() < 0) {
        const int error = errno;
        if (error == ELOOP) return std::unexpected(path.string() + " is a symbolic link");
        if (error == EISDIR) return std::unexpected(path.string() + " is a directory");
        return std::unexpected(path.string() + ": " + systemError(error));
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return std::unexpected(path.string() + ": " + systemError(errno));
    if (!S_ISREG(info.st_mode)) return std::unexpected(path.string() + " is not a plain file");
    if (info.st_uid != ::geteuid())
        return std::unexpected(path.string() + " belongs to user " + std::to_string(info.st_uid) + ", not to this user");
    for (;;) {
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) return std::optional<InstanceLock>(InstanceLock(fd.release()));
        const int error = errno;
        if (error == EINTR) continue;
        if (error == EWOULDBLOCK) return std::optional<InstanceLock>();
        return std::unexpected(path.string() + ": " + systemError(error));
    }
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace mosaro::app
