#include "app/URLIntakeServer.hpp"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "app/URLDeliveryQueue.hpp"
#include "core/support/MosaroLog.hpp"

namespace mosaro::app {

namespace {

std::string systemError(int error) { return std::strerror(error); }

}  // namespace

struct URLIntakeServer::Connection {
    int fd = -1;
    QSocketNotifier* notifier = nullptr;
    QTimer* deadline = nullptr;
    std::string buffer;       // the message so far; once taken, the confirmation so far
    std::size_t scanned = 0;  // how much of the message was searched for its end
    bool taken = false;       // answered "taken": the call waits for its confirmation
    std::vector<std::string> urls;
    std::size_t bytes = 0;
};

URLIntakeServer::URLIntakeServer(Receiver receiver, PeerCheck peerUid) : receiver_(std::move(receiver)), peerUid_(std::move(peerUid)) {}

URLIntakeServer::URLIntakeServer(URLDeliveryQueue& queue, PeerCheck peerUid)
    : URLIntakeServer(Receiver{[&queue](std::size_t urls, std::size_t bytes) { return queue.hasRoom(urls, bytes); },
                               [&queue](std::vector<std::string> urls) { return queue.deliver(std::move(urls)); }},
                      std::move(peerUid)) {}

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
    // A bounded number per wake-up: a connection storm cannot hold the loop. At the limit
    // the listener is left alone: further senders wait in its backlog (or, while that is
    // full, try again) until a connection ends, within their own time, instead of being
    // turned away.
    for (int i = 0; i < 64 && connections_.size() < URLIntake::maxConnections; ++i) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR) continue;
            break;  // EAGAIN, or an error the next wake-up sees again
        }
        const auto uid = peerUid_(fd);
        if (uid != ::geteuid()) {
            MosaroLog::dispatch.error(uid ? fmt::format("URL intake: connection of user {} refused.", *uid)
                                          : std::string("URL intake: connection of an unknown user refused."));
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
        connect(c->deadline, &QTimer::timeout, this, [this, c] { timedOut(*c); });
        c->deadline->start(URLIntake::connectionSeconds * 1000);
        connections_.push_back(std::move(connection));
    }
    notifier_->setEnabled(connections_.size() < URLIntake::maxConnections);
}

void URLIntakeServer::readFrom(Connection& c) {
    if (c.taken) {
        readConfirmation(c);
        return;
    }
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
            // The sender's writing ended before the empty line that ends a message.
            MosaroLog::dispatch.error("URL intake: malformed message refused.");
            finish(c, URLIntake::refusedReply);
            return;
        }
        c.buffer.append(buffer, static_cast<std::size_t>(n));
        // The message ends with its first empty line (no URL is empty), within the limit.
        const std::size_t searched = std::min(c.buffer.size(), URLIntake::maxMessageBytes + 1);
        for (; c.scanned < searched; ++c.scanned) {
            if (c.buffer[c.scanned] == '\n' && (c.scanned == 0 || c.buffer[c.scanned - 1] == '\n')) {
                answer(c);
                return;
            }
        }
        if (c.buffer.size() > URLIntake::maxMessageBytes) {
            MosaroLog::dispatch.error(fmt::format("URL intake: message over {} bytes refused.", URLIntake::maxMessageBytes));
            finish(c, URLIntake::refusedReply);
            return;
        }
    }
}

void URLIntakeServer::answer(Connection& c) {
    // The sender writes nothing more until it has the answer.
    std::optional<std::vector<std::string>> urls;
    if (c.buffer.size() == c.scanned + 1) urls = URLIntake::parseMessage(std::string_view(c.buffer).substr(0, c.scanned));
    if (!urls) {
        MosaroLog::dispatch.error("URL intake: malformed message refused.");
        finish(c, URLIntake::refusedReply);
        return;
    }
    // The message's bytes are not needed any more while the URLs wait.
    std::string().swap(c.buffer);
    std::size_t bytes = 0;
    for (const auto& url : *urls) bytes += url.size();
    // Room is counted with the calls that were taken and may still be confirmed: a
    // confirmed call always finds its place.
    if (!receiver_.hasRoom(heldURLs_ + urls->size(), heldBytes_ + bytes)) {
        MosaroLog::dispatch.error(fmt::format("URL intake: no room for {} URLs of {} bytes \u2014 call refused.", urls->size(), bytes));
        finish(c, URLIntake::fullReply);
        return;
    }
    const auto reply = URLIntake::takenReply;
    if (::send(c.fd, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT) != static_cast<ssize_t>(reply.size())) {
        MosaroLog::dispatch.error("URL intake: the sender is gone \u2014 call dropped.");
        close(c);
        return;
    }
    c.taken = true;
    c.urls = std::move(*urls);
    c.bytes = bytes;
    heldURLs_ += c.urls.size();
    heldBytes_ += c.bytes;
    readConfirmation(c);  // it may be there already
}

void URLIntakeServer::readConfirmation(Connection& c, bool last) {
    char buffer[16];
    for (;;) {
        const ssize_t n = ::read(c.fd, buffer, sizeof(buffer));
        if (n > 0) {
            c.buffer.append(buffer, static_cast<std::size_t>(n));
            if (c.buffer == URLIntake::confirmation) break;
            if (!URLIntake::confirmation.starts_with(c.buffer)) break;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && !last) return;  // more to come
        break;  // the sender's end (it gave up), or no more waiting
    }
    if (c.buffer != URLIntake::confirmation) {
        MosaroLog::dispatch.error("URL intake: call taken but not confirmed \u2014 dropped.");
        close(c);
        return;
    }
    auto urls = std::move(c.urls);
    heldURLs_ -= urls.size();
    heldBytes_ -= c.bytes;
    c.taken = false;
    close(c);
    if (!receiver_.deliver(std::move(urls))) MosaroLog::dispatch.error("URL intake: a confirmed call found no room \u2014 dropped.");
}

void URLIntakeServer::timedOut(Connection& c) {
    if (!c.taken) {
        MosaroLog::dispatch.error("URL intake: connection timed out.");
        close(c);
        return;
    }
    // No more waiting for the confirmation: from here on the sender's write of it fails,
    // and one written before is still read, so the sender's status and what is performed
    // agree whatever came first.
    ::shutdown(c.fd, SHUT_RD);
    readConfirmation(c, true);
}

void URLIntakeServer::finish(Connection& c, std::string_view reply) {
    // The sender waits for the answer; a full socket buffer or a gone sender only loses it.
    [[maybe_unused]] const ssize_t sent = ::send(c.fd, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    close(c);
}

void URLIntakeServer::close(Connection& c) {
    if (c.taken) {
        heldURLs_ -= c.urls.size();
        heldBytes_ -= c.bytes;
    }
    c.notifier->setEnabled(false);
    c.notifier->deleteLater();
    c.deadline->stop();
    c.deadline->deleteLater();
    ::close(c.fd);
    std::erase_if(connections_, [&](const auto& p) { return p.get() == &c; });
    if (notifier_ != nullptr) notifier_->setEnabled(connections_.size() < URLIntake::maxConnections);
}

}  // namespace mosaro::app
