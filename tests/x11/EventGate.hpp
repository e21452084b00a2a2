#pragma once
// A display of its own in front of a test's X server, for the programs a test starts: what
// they send reaches the server at once, and so does every reply and error the server sends
// them; only the server's events can be held in the gate. While it is shut a program keeps
// talking to the server (a round trip never waits for the gate) without hearing what happened
// meanwhile; opened, it hears every event held, in the order the server sent them. So a test
// can have a program take a signal while news from the server is still unread, whatever the
// program is doing at that moment.
//
// The gate listens on a free display number (its lock file taken as the X server's own are)
// and forwards each connection to the server over one of its own, descriptors passed with the
// messages included. Free of any test framework.

#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <thread>

namespace mosaro::testing {

class EventGate {
public:
    // A gate in front of the server of `serverDisplay` (":N"), open.
    static std::expected<std::unique_ptr<EventGate>, std::string> start(const std::string& serverDisplay);
    ~EventGate();
    EventGate(const EventGate&) = delete;
    EventGate& operator=(const EventGate&) = delete;

    // The display the programs connect to (":N").
    const std::string& display() const { return display_; }
    // Every event the server sends from now on waits in the gate. An event the server sent
    // before this call may still pass; one it sends for a request made after it does not.
    void shut();
    // The events held reach their programs, and later ones pass again.
    void open();
    // Events held now, over all connections.
    std::size_t held() const { return heldCount_.load(); }

private:
    EventGate() = default;
    void run();

    std::string display_;
    std::string lockFile_;
    std::string serverSocket_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    std::atomic<bool> shut_{false};
    std::atomic<bool> stopping_{false};
    std::atomic<std::size_t> heldCount_{0};
    std::thread thread_;
};

}  // namespace mosaro::testing
