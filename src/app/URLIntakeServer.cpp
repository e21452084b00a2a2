#include "app/URLIntakeServer.hpp"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "core/support/MosaroLog.hpp"

namespace mosaro::app {

namespace {

constexpr std::string_view okReply = "ok\n";
constexpr std::string_view fullReply = "full\n";
constexpr std::string_view refusedReply = "refused\n";

std::string systemError(int error) { return std::strerror(error); }

}  // namespace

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
        ::unlinkat(directory_.get(), socketName_.c_str(), 0);
    }
}

std::expected<void, std::string> URLIntakeServer::listen(const std::filesystem::path& socket) {
    const auto parent = socket.parent_path().empty() ? std::filesystem::path(".") : socket.parent_path();
    FileDescriptor directory(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() < 0) return std::unexpected(parent.string() + ": " + systemError(errno));
    return listen(directory.get(), socket.filename().string(), socket);
}

std::expected<void, std::string> URLIntakeServer::listen(int directoryFd, const std::string& name, const std::filesystem::path& shown) {
    const std::string path = shown.string();
    FileDescriptor directory(::fcntl(directoryFd, F_DUPFD_CLOEXEC, 0));
    if (directory.get() < 0) return std::unexpected(path + ": " + systemError(errno));
    // bind takes a path: one through the directory's descriptor resolves to the directory
    // that was checked, whatever its path names now.
    const std::string through = "/proc/self/fd/" + std::to_string(directory.get()) + "/" + name;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (through.size() >= sizeof(address.sun_path)) return std::unexpected(path + ": path too long for a socket");
    std::memcpy(address.sun_path, through.c_str(), through.size() + 1);
    struct stat info {};
    if (::fstatat(directory.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISSOCK(info.st_mode)) return std::unexpected(path + " exists and is not a socket");
        ::unlinkat(directory.get(), name.c_str(), 0);  // left behind by an instance that did not end cleanly
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::unexpected(systemError(errno));
    // bind makes the file with the umask's mode; the private directory keeps everyone else
    // out until the mode is ours alone.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::fchmodat(directory.get(), name.c_str(), 0600, 0) != 0 || ::listen(fd, 64) != 0) {
        const int error = errno;
        ::close(fd);
        return std::unexpected(path + ": " + systemError(error));
    }
    listenFd_ = fd;
    directory_ = std::move(directory);
    socketName_ = name;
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
                finish(c, refusedReply);
                return;
            }
            // The message's bytes are not needed any more while the URLs wait in the queue.
            std::string().swap(c.buffer);
            finish(c, onURLs_(std::move(*urls)) ? okReply : fullReply);
            return;
        }
        if (c.buffer.size() + static_cast<std::size_t>(n) > URLIntake::maxMessageBytes) {
            MosaroLog::dispatch.error(fmt::format("URL intake: message over {} bytes refused.", URLIntake::maxMessageBytes));
            finish(c, refusedReply);
            return;
        }
        c.buffer.append(buffer, static_cast<std::size_t>(n));
    }
}

void URLIntakeServer::finish(Connection& c, std::string_view reply) {
    // The sender waits for the answer; a full socket buffer or a gone sender only loses it.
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
