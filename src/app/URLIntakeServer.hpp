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

class URLIntakeServer final : public QObject {
public:
    using PeerCheck = URLIntake::PeerCheck;
    // `onURLs` gets every accepted message's URLs in order and answers whether it took them
    // (false: no room, the sender hears "full").
    URLIntakeServer(std::function<bool(std::vector<std::string>)> onURLs, PeerCheck peerUid = &URLIntake::peerUid);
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
    void finish(Connection& connection, std::string_view reply);
    void close(Connection& connection);

    std::function<bool(std::vector<std::string>)> onURLs_;
    PeerCheck peerUid_;
    int listenFd_ = -1;
    FileDescriptor directory_;
    std::string socketName_;
    QSocketNotifier* notifier_ = nullptr;
    std::vector<std::unique_ptr<Connection>> connections_;
};

}  // namespace mosaro::app
