#include "app/URLIntake.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <fmt/format.h>

#include "core/support/MosaroLog.hpp"
#include "core/support/Text.hpp"

namespace mosaro::app {

namespace {

constexpr std::string_view okReply = "ok\n";
constexpr std::string_view refusedReply = "refused\n";

std::string systemError(int error) { return std::strerror(error); }

std::optional<sockaddr_un> addressOf(const std::filesystem::path& socket) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = socket.string();
    if (path.size() >= sizeof(address.sun_path)) return std::nullopt;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

bool isTransmittable(std::string_view url) {
    if (url.empty() || url.size() > URLIntake::maxURLBytes) return false;
    for (const unsigned char c : url)
        if (c < 0x20 || c == 0x7f) return false;
    return text::isValidUtf8(url);
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

bool sendAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

// ------------------------------------------------------------------ the directory

std::expected<std::filesystem::path, std::string> URLIntake::runtimeDirectory() {
    std::filesystem::path directory;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') {
        directory = std::filesystem::path(runtime) / "mosaro";
    } else {
        directory = std::filesystem::path("/tmp") / fmt::format("mosaro-{}", ::geteuid());
    }
    if (::mkdir(directory.c_str(), 0700) == 0) {
        // The creation mode passed through the umask; make sure it is exactly ours alone.
        if (::chmod(directory.c_str(), 0700) != 0) return std::unexpected(directory.string() + ": " + systemError(errno));
    } else if (errno != EEXIST) {
        return std::unexpected(directory.string() + ": " + systemError(errno));
    }
    struct stat info {};
    if (::lstat(directory.c_str(), &info) != 0) return std::unexpected(directory.string() + ": " + systemError(errno));
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0)
        return std::unexpected(directory.string() + " is not a private directory of this user");
    return directory;
}

// ------------------------------------------------------------------ messages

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
        if (!isTransmittable(url)) return std::unexpected("not a URL that can be handed over: " + text::singleLine(url.substr(0, 200)));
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
                                                    double patienceSeconds) {
    auto batches = messages(urls);
    if (!batches) return std::unexpected(batches.error());
    if (batches->empty()) return {};
    auto address = addressOf(socket);
    if (!address) return std::unexpected(socket.string() + ": path too long for a socket");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(patienceSeconds);

    for (const auto& message : *batches) {
        FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (fd.get() < 0) return std::unexpected(systemError(errno));
        // The running instance holds the lock before it listens: wait for it a little.
        for (;;) {
            if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) == 0) break;
            const int error = errno;
            if (error == EINTR) continue;
            if ((error != ENOENT && error != ECONNREFUSED && error != EAGAIN) || std::chrono::steady_clock::now() >= deadline)
                return std::unexpected(socket.string() + ": " + systemError(error));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // Only an instance of our own user gets the URLs.
        if (peerUid(fd.get()) != ::geteuid()) return std::unexpected(socket.string() + ": listener is not this user");
        if (!sendAll(fd.get(), message)) return std::unexpected(systemError(errno));
        ::shutdown(fd.get(), SHUT_WR);

        std::string reply;
        char buffer[64];
        while (reply.size() < refusedReply.size()) {
            pollfd p{fd.get(), POLLIN, 0};
            const int ready = ::poll(&p, 1, connectionSeconds * 1000);
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) return std::unexpected("no answer from the running instance");
            const ssize_t n = ::read(fd.get(), buffer, sizeof(buffer));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            reply.append(buffer, static_cast<std::size_t>(n));
        }
        if (reply != okReply) return std::unexpected("the running instance refused the URLs");
    }
    return {};
}

// ------------------------------------------------------------------ the lock

std::expected<std::optional<InstanceLock>, std::string> InstanceLock::acquire(const std::filesystem::path& directory) {
    const auto path = URLIntake::lockPath(directory);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return std::unexpected(path.string() + ": " + systemError(errno));
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return std::optional<InstanceLock>(InstanceLock(fd));
        const int error = errno;
        if (error == EINTR) continue;
        ::close(fd);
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

// ------------------------------------------------------------------ the listener

struct URLIntakeServer::Connection {
    int fd = -1;
    QSocketNotifier* notifier = nullptr;
    QTimer* deadline = nullptr;
    std::string buffer;
};

URLIntakeServer::URLIntakeServer(std::function<bool(std::vector<std::string>)> onURLs, PeerCheck peerUid)
    : onURLs_(std::move(onURLs)), peerUid_(std::move(peerUid)) {}

URLIntakeServer::~URLIntakeServer() {
    while (!connections_.empty()) close(*connections_.back());
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        std::error_code ignored;
        std::filesystem::remove(socket_, ignored);
    }
}

std::expected<void, std::string> URLIntakeServer::listen(const std::filesystem::path& socket) {
    auto address = addressOf(socket);
    if (!address) return std::unexpected(socket.string() + ": path too long for a socket");
    struct stat info {};
    if (::lstat(socket.c_str(), &info) == 0) {
        if (!S_ISSOCK(info.st_mode)) return std::unexpected(socket.string() + " exists and is not a socket");
        ::unlink(socket.c_str());  // left behind by an instance that did not end cleanly
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::unexpected(systemError(errno));
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0 || ::chmod(socket.c_str(), 0600) != 0 ||
        ::listen(fd, 64) != 0) {
        const int error = errno;
        ::close(fd);
        return std::unexpected(socket.string() + ": " + systemError(error));
    }
    listenFd_ = fd;
    socket_ = socket;
    notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { acceptPending(); });
    return {};
}

void URLIntakeServer::acceptPending() {
    // A bounded number per wake-up: a connection storm cannot hold the loop.
    for (int i = 0; i < 64; ++i) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR) continue;
            return;  // EAGAIN, or an error the next wake-up sees again
        }
        const auto uid = peerUid_(fd);
        if (uid != ::geteuid()) {
            MosaroLog::dispatch.error(uid ? fmt::format("URL intake: connection of user {} refused.", *uid)
                                          : std::string("URL intake: connection of an unknown user refused."));
            ::close(fd);
            continue;
        }
        if (connections_.size() >= URLIntake::maxConnections) {
            MosaroLog::dispatch.error("URL intake: too many connections \u2014 one refused.");
            ::close(fd);
            continue;
        }
        auto connection = std::make_unique<Connection>();
        Connection* c = connection.get();
        c->fd = fd;
        c->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(c->notifier, &QSocketNotifier::activated, this, [this, c] { readFrom(*c); });
        c->deadline = new QTimer(this);
        c->deadline->setSingleShot(true);
        connect(c->deadline, &QTimer::timeout, this, [this, c] {
            MosaroLog::dispatch.error("URL intake: connection timed out.");
            close(*c);
        });
        c->deadline->start(URLIntake::connectionSeconds * 1000);
        connections_.push_back(std::move(connection));
    }
}

void URLIntakeServer::readFrom(Connection& c) {
    char buffer[64 * 1024];
    for (int i = 0; i < 4; ++i) {
        const ssize_t n = ::read(c.fd, buffer, sizeof(buffer));
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return;
            close(c);
            return;
        }
        if (n == 0) {
            auto urls = URLIntake::parseMessage(c.buffer);
            if (!urls) {
                MosaroLog::dispatch.error("URL intake: malformed message refused.");
                finish(c, false);
                return;
            }
            finish(c, onURLs_(std::move(*urls)));
            return;
        }
        if (c.buffer.size() + static_cast<std::size_t>(n) > URLIntake::maxMessageBytes) {
            MosaroLog::dispatch.error(fmt::format("URL intake: message over {} bytes refused.", URLIntake::maxMessageBytes));
            finish(c, false);
            return;
        }
        c.buffer.append(buffer, static_cast<std::size_t>(n));
    }
}

void URLIntakeServer::finish(Connection& c, bool accepted) {
    // The sender waits for the answer; a full socket buffer or a gone sender only loses it.
    const std::string_view reply = accepted ? okReply : refusedReply;
    [[maybe_unused]] const ssize_t sent = ::send(c.fd, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    close(c);
}

void URLIntakeServer::close(Connection& c) {
    c.notifier->setEnabled(false);
    c.notifier->deleteLater();
    c.deadline->stop();
    c.deadline->deleteLater();
    ::close(c.fd);
    std::erase_if(connections_, [&](const auto& p) { return p.get() == &c; });
}

}  // namespace mosaro::app
