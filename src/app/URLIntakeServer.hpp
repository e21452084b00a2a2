#pragma once
// The listening side of the URL intake (see URLIntake.hpp), on the main thread's event loop.

#include <sys/types.h>

#include <QObject>

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/URLIntake.hpp"

class QSocketNotifier;
class QTimer;

namespace mosaro::app {

class URLDeliveryQueue;

class URLIntakeServer final : public QObject {
public:
    using PeerCheck = URLIntake::PeerCheck;
    // Where confirmed calls go.
    struct Receiver {
        // Whether `urls` more URLs of `bytes` bytes would fit now; a call is answered "full"
        // when it would not fit beside the calls still waiting for their confirmation.
        std::function<bool(std::size_t urls, std::size_t bytes)> hasRoom;
        // Takes a confirmed call's URLs, in order (room for them was checked).
        std::function<bool(std::vector<std::string>)> deliver;
    };
    explicit URLIntakeServer(Receiver receiver, PeerCheck peerUid = &URLIntake::peerUid);
    // Confirmed calls go into `queue`.
    explicit URLIntakeServer(URLDeliveryQueue& queue, PeerCheck peerUid = &URLIntake::peerUid);
    ~URLIntakeServer() override;

    // Removes a stale socket file (only call while holding the instance lock) and listens.
    // The socket itself is open to our own user only, whatever the umask. The socket is
    // `name` in the directory of `directoryFd`, reached through the descriptor alone (kept
    // until the end, when the socket is removed through it); `shown` names it in messages.
    std::expected<void, std::string> listen(int directoryFd, const std::string& name, const std::filesystem::path& shown);
    // The same for a path (its directory opened first).
    std::expected<void, std::string> listen(const std::filesystem::path& socket);
    std::size_t openConnections() const { return connections_.size(); }

private:
    struct Connection;
    void acceptPending();
    void readFrom(Connection& connection);
    void answer(Connection& connection);
    // Decides the call once the confirmation or anything else is there, or when `last`.
    void readConfirmation(Connection& connection, bool last = false);
    void timedOut(Connection& connection);
    void finish(Connection& connection, std::string_view reply);
    void close(Connection& connection);

    Receiver receiver_;
    PeerCheck peerUid_;
    int listenFd_ = -1;
    FileDescriptor directory_;
    std::string socketName_;
    QSocketNotifier* notifier_ = nullptr;
    std::vector<std::unique_ptr<Connection>> connections_;
    // What the calls answered "taken" and not yet confirmed would take of the queue.
    std::size_t heldURLs_ = 0;
    std::size_t heldBytes_ = 0;
};

}  // namespace mosaro::app
