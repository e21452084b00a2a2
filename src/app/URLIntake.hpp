#pragma once
// One running Mosaro per user, and the way `mosaro URL…` reaches it.
//
// The first instance takes an exclusive lock in a private directory (mode 0700, owned by
// us) under $XDG_RUNTIME_DIR, or /tmp/mosaro-<uid> without one, and listens there on a Unix
// socket. A later `mosaro URL…` finds the lock taken, connects, checks that the listener is
// our own user, hands over its URLs and ends; the first instance queues them for the gate.
//
// A message is the URLs, each ended by a line feed, then the end of the sender's writing;
// the answer is "ok\n" or "refused\n". The listener admits only peers of our own user id
// (SO_PEERCRED), reads at most `maxMessageBytes`, gives every connection a few seconds, and
// refuses a message whole when it is cut short, too long, empty, or holds a URL that is
// empty, longer than `maxURLBytes`, not UTF-8 or carrying control characters.

#include <sys/types.h>

#include <QObject>

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QSocketNotifier;
class QTimer;

namespace mosaro::app {

struct URLIntake {
    static constexpr std::size_t maxMessageBytes = 1 << 20;
    static constexpr std::size_t maxURLBytes = 64 * 1024;
    static constexpr int connectionSeconds = 5;
    static constexpr std::size_t maxConnections = 16;

    // The private directory: created when missing; refused when it is not a real directory
    // owned by us and closed to everyone else.
    static std::expected<std::filesystem::path, std::string> runtimeDirectory();
    static std::filesystem::path socketPath(const std::filesystem::path& directory) { return directory / "intake.sock"; }
    static std::filesystem::path lockPath(const std::filesystem::path& directory) { return directory / "instance.lock"; }

    // The URLs of a message, or nullopt when it is malformed.
    static std::optional<std::vector<std::string>> parseMessage(std::string_view message);
    // Messages holding the URLs in order, each within the size limit; a single URL too long
    // for any message makes the whole hand-over fail.
    static std::expected<std::vector<std::string>, std::string> messages(const std::vector<std::string>& urls);

    // The user id of the process at the other end of a connected Unix socket.
    static std::optional<uid_t> peerUid(int fd);

    // Hands the URLs to the instance listening at `socket` and waits for its answers; a
    // listener that is still starting is waited for up to `patienceSeconds`.
    static std::expected<void, std::string> forward(const std::filesystem::path& socket, const std::vector<std::string>& urls,
                                                    double patienceSeconds = 3.0);
};

// The lock that makes this process the one instance; held until destroyed.
class InstanceLock {
public:
    // nullopt when another instance holds it; an error text when it cannot be taken at all.
    static std::expected<std::optional<InstanceLock>, std::string> acquire(const std::filesystem::path& directory);
    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock& operator=(InstanceLock&& other) noexcept;
    ~InstanceLock();

private:
    explicit InstanceLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

// The listening side, on the main thread's event loop.
class URLIntakeServer final : public QObject {
public:
    using PeerCheck = std::function<std::optional<uid_t>(int fd)>;
    // `onURLs` gets every accepted message's URLs in order and answers whether it took them.
    URLIntakeServer(std::function<bool(std::vector<std::string>)> onURLs, PeerCheck peerUid = &URLIntake::peerUid);
    ~URLIntakeServer() override;

    // Removes a stale socket file (only call while holding the instance lock) and listens.
    std::expected<void, std::string> listen(const std::filesystem::path& socket);
    std::size_t openConnections() const { return connections_.size(); }

private:
    struct Connection;
    void acceptPending();
    void readFrom(Connection& connection);
    void finish(Connection& connection, bool accepted);
    void close(Connection& connection);

    std::function<bool(std::vector<std::string>)> onURLs_;
    PeerCheck peerUid_;
    int listenFd_ = -1;
    std::filesystem::path socket_;
    QSocketNotifier* notifier_ = nullptr;
    std::vector<std::unique_ptr<Connection>> connections_;
};

}  // namespace mosaro::app
