#include "EventGate.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <vector>

namespace mosaro::testing {

namespace {

constexpr std::size_t packetSize = 32;
constexpr std::uint8_t errorType = 0, replyType = 1, keymapNotify = 11, genericEvent = 35;

// Bytes on their way in one direction, with the descriptors that travel with the first of them.
struct Outgoing {
    std::string bytes;
    std::vector<int> descriptors;
};

// One program's connection and the gate's own to the server.
struct Connection {
    int program = -1;
    int server = -1;
    Outgoing toServer;
    Outgoing toProgram;
    std::string unread;  // what the server sent that is not a whole message yet
    bool setUp = false;  // past the server's answer to the connection set-up
    bool orderKnown = false;
    bool bigEndian = false;
    // Events held, and the sequence number of the newest message passed to the program.
    std::vector<std::string> held;
    std::uint16_t lastSequence = 0;
    bool open = true;
};

std::uint16_t read16(const std::string& b, std::size_t at, bool bigEndian) {
    const auto x = static_cast<std::uint8_t>(b[at]), y = static_cast<std::uint8_t>(b[at + 1]);
    return bigEndian ? static_cast<std::uint16_t>(x << 8 | y) : static_cast<std::uint16_t>(y << 8 | x);
}
std::uint32_t read32(const std::string& b, std::size_t at, bool bigEndian) {
    const std::uint32_t high = read16(b, at + (bigEndian ? 0 : 2), bigEndian), low = read16(b, at + (bigEndian ? 2 : 0), bigEndian);
    return high << 16 | low;
}
void write16(std::string& b, std::size_t at, std::uint16_t v, bool bigEndian) {
    b[at + (bigEndian ? 0 : 1)] = static_cast<char>(v >> 8);
    b[at + (bigEndian ? 1 : 0)] = static_cast<char>(v & 0xff);
}

void closeAll(std::vector<int>& descriptors) {
    for (int fd : descriptors) ::close(fd);
    descriptors.clear();
}

// Reads what is there, with any descriptors passed along; false at the end of the stream.
bool receive(int from, std::string& bytes, std::vector<int>& descriptors) {
    char buffer[65536];
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 64)];
    for (;;) {
        iovec io{buffer, sizeof buffer};
        msghdr message{};
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t n = ::recvmsg(from, &message, MSG_CMSG_CLOEXEC | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
        for (auto* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c))
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS) {
                const std::size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
                const auto* fds = reinterpret_cast<const int*>(CMSG_DATA(c));
                descriptors.insert(descriptors.end(), fds, fds + count);
            }
        if (n == 0) return false;
        bytes.append(buffer, static_cast<std::size_t>(n));
        if (static_cast<std::size_t>(n) < sizeof buffer) return true;
    }
}

// Sends what it can; false when the other side is gone.
bool send(int to, Outgoing& out) {
    while (!out.bytes.empty()) {
        iovec io{out.bytes.data(), out.bytes.size()};
        msghdr message{};
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        std::vector<char> control;
        if (!out.descriptors.empty()) {
            control.resize(CMSG_SPACE(sizeof(int) * out.descriptors.size()));
            message.msg_control = control.data();
            message.msg_controllen = control.size();
            auto* c = CMSG_FIRSTHDR(&message);
            c->cmsg_level = SOL_SOCKET;
            c->cmsg_type = SCM_RIGHTS;
            c->cmsg_len = CMSG_LEN(sizeof(int) * out.descriptors.size());
            std::memcpy(CMSG_DATA(c), out.descriptors.data(), sizeof(int) * out.descriptors.size());
        }
        const ssize_t n = ::sendmsg(to, &message, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
        closeAll(out.descriptors);  // the other side has its own copies now
        out.bytes.erase(0, static_cast<std::size_t>(n));
    }
    return true;
}

// Later in the order of requests, as sequence numbers wrap around.
bool later(std::uint16_t a, std::uint16_t b) { return static_cast<std::int16_t>(a - b) > 0; }

// Passes every whole message the server sent: replies and errors at once, events unless the
// gate is shut. An event held is dated no earlier than the newest message passed before it is
// let through, so that the program reads sequence numbers in the order it sent its requests.
void pass(Connection& c, bool shut, std::atomic<std::size_t>& heldCount) {
    if (!c.setUp) {
        if (c.unread.size() < 8) return;
        const std::size_t length = 8 + 4 * std::size_t(read16(c.unread, 6, c.bigEndian));
        if (c.unread.size() < length) return;
        c.toProgram.bytes.append(c.unread, 0, length);
        c.unread.erase(0, length);
        c.setUp = true;
    }
    std::size_t at = 0;
    while (c.unread.size() - at >= packetSize) {
        const auto type = static_cast<std::uint8_t>(c.unread[at] & 0x7f);
        std::size_t length = packetSize;
        if (type == replyType || type == genericEvent) length += 4 * std::size_t(read32(c.unread, at + 4, c.bigEndian));
        if (c.unread.size() - at < length) break;
        std::string message = c.unread.substr(at, length);
        at += length;
        const bool event = type != errorType && type != replyType;
        if (event && (shut || !c.held.empty())) {
            c.held.push_back(std::move(message));
            ++heldCount;
            continue;
        }
        if (type != keymapNotify) c.lastSequence = read16(message, 2, c.bigEndian);
        c.toProgram.bytes += message;
    }
    c.unread.erase(0, at);
}

void letThrough(Connection& c, std::atomic<std::size_t>& heldCount) {
    for (auto& message : c.held) {
        if (static_cast<std::uint8_t>(message[0] & 0x7f) != keymapNotify) {
            const auto sequence = read16(message, 2, c.bigEndian);
            if (later(c.lastSequence, sequence)) write16(message, 2, c.lastSequence, c.bigEndian);
            else c.lastSequence = sequence;
        }
        c.toProgram.bytes += message;
        --heldCount;
    }
    c.held.clear();
}

// A lock file whose process has ended (a gate or server that was killed).
bool staleLock(const std::string& path) {
    char text[16] = {};
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n != 11) return false;  // being written, or not the X server's form
    const long pid = std::strtol(text, nullptr, 10);
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

sockaddr_un abstractAddress(const std::string& path, socklen_t& length) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, path.data(), path.size());
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
    return address;
}

}  // namespace

std::expected<std::unique_ptr<EventGate>, std::string> EventGate::start(const std::string& serverDisplay) {
    std::unique_ptr<EventGate> gate(new EventGate);
    const auto colon = serverDisplay.rfind(':');
    if (colon == std::string::npos) return std::unexpected("not a local display: " + serverDisplay);
    gate->serverSocket_ = "/tmp/.X11-unix/X" + serverDisplay.substr(colon + 1, serverDisplay.find('.', colon) - colon - 1);
    if (::pipe2(gate->wake_, O_CLOEXEC | O_NONBLOCK) != 0) return std::unexpected(std::string("pipe: ") + std::strerror(errno));

    // A display number nobody holds: its lock file made by us (with our process number, as
    // the X server writes it, so that a server finding it after we died takes it over), and
    // the socket clients look for first on Linux, in the abstract namespace.
    for (int number = 400; number < 1000 && gate->listener_ < 0; ++number) {
        const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
        int fd = ::open(lock.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0444);
        if (fd < 0 && errno == EEXIST && staleLock(lock)) {
            ::unlink(lock.c_str());
            fd = ::open(lock.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0444);
        }
        if (fd < 0) continue;
        char pid[16];
        const int written = std::snprintf(pid, sizeof pid, "%10d\n", static_cast<int>(::getpid()));
        const bool locked = ::write(fd, pid, static_cast<std::size_t>(written)) == written;
        ::close(fd);
        const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        socklen_t length = 0;
        const auto address = abstractAddress("/tmp/.X11-unix/X" + std::to_string(number), length);
        if (!locked || listener < 0 || ::bind(listener, reinterpret_cast<const sockaddr*>(&address), length) != 0 ||
            ::listen(listener, 16) != 0) {
            if (listener >= 0) ::close(listener);
            ::unlink(lock.c_str());
            continue;
        }
        gate->listener_ = listener;
        gate->lockFile_ = lock;
        gate->display_ = ":" + std::to_string(number);
    }
    if (gate->listener_ < 0) return std::unexpected(std::string("no free display number for the gate"));
    gate->thread_ = std::thread([g = gate.get()] { g->run(); });
    return gate;
}

EventGate::~EventGate() {
    if (thread_.joinable()) {
        stopping_ = true;
        [[maybe_unused]] const auto n = ::write(wake_[1], "x", 1);
        thread_.join();
    }
    if (listener_ >= 0) ::close(listener_);
    if (!lockFile_.empty()) ::unlink(lockFile_.c_str());
    for (int fd : wake_)
        if (fd >= 0) ::close(fd);
}

void EventGate::shut() { shut_ = true; }

void EventGate::open() {
    shut_ = false;
    [[maybe_unused]] const auto n = ::write(wake_[1], "x", 1);
}

void EventGate::run() {
    std::list<Connection> connections;
    std::vector<pollfd> polled;
    while (!stopping_) {
        polled.clear();
        polled.push_back({wake_[0], POLLIN, 0});
        polled.push_back({listener_, POLLIN, 0});
        for (auto& c : connections) {
            polled.push_back({c.program, static_cast<short>(POLLIN | (c.toProgram.bytes.empty() ? 0 : POLLOUT)), 0});
            polled.push_back({c.server, static_cast<short>(POLLIN | (c.toServer.bytes.empty() ? 0 : POLLOUT)), 0});
        }
        if (::poll(polled.data(), polled.size(), -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        const bool shut = shut_;
        if (polled[0].revents) {
            char drained[64];
            while (::read(wake_[0], drained, sizeof drained) > 0) {
            }
        }
        if (polled[1].revents & POLLIN) {
            const int program = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (program >= 0) {
                const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                sockaddr_un address{};
                address.sun_family = AF_UNIX;
                std::strncpy(address.sun_path, serverSocket_.c_str(), sizeof address.sun_path - 1);
                if (server >= 0 && ::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
                    ::fcntl(server, F_SETFL, ::fcntl(server, F_GETFL) | O_NONBLOCK);
                    auto& added = connections.emplace_back();
                    added.program = program;
                    added.server = server;
                } else {
                    if (server >= 0) ::close(server);
                    ::close(program);
                }
            }
        }
        std::size_t index = 2;
        for (auto& c : connections) {
            const short fromProgram = polled.size() > index ? polled[index].revents : 0;
            const short fromServer = polled.size() > index + 1 ? polled[index + 1].revents : 0;
            index += 2;
            if (fromProgram & (POLLIN | POLLHUP | POLLERR)) {
                c.open = receive(c.program, c.toServer.bytes, c.toServer.descriptors) && c.open;
                // The byte order the program chose is the first byte of its set-up.
                if (!c.orderKnown && !c.toServer.bytes.empty()) {
                    c.bigEndian = c.toServer.bytes[0] == 'B';
                    c.orderKnown = true;
                }
            }
            if (fromServer & (POLLIN | POLLHUP | POLLERR)) {
                c.open = receive(c.server, c.unread, c.toProgram.descriptors) && c.open;
                pass(c, shut, heldCount_);
            }
            if (!shut && !c.held.empty()) letThrough(c, heldCount_);
            c.open = send(c.server, c.toServer) && send(c.program, c.toProgram) && c.open;
        }
        for (auto it = connections.begin(); it != connections.end();) {
            if (it->open) {
                ++it;
                continue;
            }
            // One side closed: what the other sent is delivered as far as it goes, then both close.
            send(it->program, it->toProgram);
            send(it->server, it->toServer);
            heldCount_ -= it->held.size();
            closeAll(it->toProgram.descriptors);
            closeAll(it->toServer.descriptors);
            ::close(it->program);
            ::close(it->server);
            it = connections.erase(it);
        }
    }
    for (auto& c : connections) {
        closeAll(c.toProgram.descriptors);
        closeAll(c.toServer.descriptors);
        ::close(c.program);
        ::close(c.server);
    }
}

}  // namespace mosaro::testing
