#pragma once
// One running Mosaro per user and X display, and the way `mosaro URL…` reaches it.
//
// The first instance takes an exclusive lock in a private directory (mode 0700, owned by
// us) under $XDG_RUNTIME_DIR, or /tmp/mosaro-<uid> without one, and listens there on a Unix
// socket. Lock and socket carry the display's name, so two displays of one user each get
// their own instance. A later `mosaro URL…` finds the lock taken, connects, checks that the
// listener is our own user, hands over its URLs and ends; the first instance queues them for
// the gate. A directory or lock file that is not plainly ours is never used: without it
// there is no telling whether another instance runs, so URLs are then refused and a plain
// start runs alone, without intake.
//
// A message is the URLs, each ended by a line feed, then the end of the sender's writing;
// the answer is "ok\n", "full\n" (the instance's queue has no room) or "refused\n". The
// listener admits only peers of our own user id (SO_PEERCRED), reads at most
// `maxMessageBytes`, gives every connection a few seconds, and refuses a message whole when
// it is cut short, too long, empty, or holds a URL that is empty, longer than `maxURLBytes`,
// not UTF-8 or carrying control characters.
//
// Nothing here uses Qt: the small `mosaro` command runs it before the application is loaded.

#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace mosaro::app {

// The lock that makes this process the one instance; held until destroyed.
class InstanceLock {
public:
    // nullopt when another instance holds it; an error text when it cannot be taken at all
    // (the lock file is a link, a directory or someone else's).
    static std::expected<std::optional<InstanceLock>, std::string> acquire(const std::filesystem::path& file);
    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock& operator=(InstanceLock&& other) noexcept;
    ~InstanceLock();

private:
    explicit InstanceLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

struct URLIntake {
    static constexpr std::size_t maxMessageBytes = 1 << 20;
    static constexpr std::size_t maxURLBytes = 64 * 1024;
    static constexpr int connectionSeconds = 5;
    static constexpr std::size_t maxConnections = 16;
    // How long a sender waits, all in all, for a running instance to take its URLs.
    static constexpr double senderSeconds = 5.0;

    // The private directory: created when missing; refused when it is not a real directory
    // owned by us and closed to everyone else, or when $XDG_RUNTIME_DIR names no directory.
    static std::expected<std::filesystem::path, std::string> runtimeDirectory();

    // The display as part of a file name: host and display number of `display` (the screen
    // number dropped), every character outside letters, digits, '.', '-' and '_' made '_';
    // "none" without a display.
    static std::string displayKey(std::string_view display);
    // displayKey of $DISPLAY.
    static std::string currentDisplayKey();
    static std::filesystem::path socketPath(const std::filesystem::path& directory, std::string_view key = currentDisplayKey()) {
        return directory / ("intake-" + std::string(key) + ".sock");
    }
    static std::filesystem::path lockPath(const std::filesystem::path& directory, std::string_view key = currentDisplayKey()) {
        return directory / ("instance-" + std::string(key) + ".lock");
    }

    // Whether one URL may travel in a message (and so be handled at all).
    static bool isTransmittable(std::string_view url);
    // The URLs of a message, or nullopt when it is malformed.
    static std::optional<std::vector<std::string>> parseMessage(std::string_view message);
    // Messages holding the URLs in order, each within the size limit; a URL that no message
    // may carry makes the whole hand-over fail.
    static std::expected<std::vector<std::string>, std::string> messages(const std::vector<std::string>& urls);

    // The user id of the process at the other end of a connected Unix socket.
    static std::optional<uid_t> peerUid(int fd);
    using PeerCheck = std::function<std::optional<uid_t>(int fd)>;

    // Hands the URLs to the instance listening at `socket` and waits for its answers; a
    // listener that is still starting, or too busy to take the connection, is waited for.
    // Gives up after `patienceSeconds` in every case. Only a listener of our own user (as
    // `peer` reads it) is given anything.
    static std::expected<void, std::string> forward(const std::filesystem::path& socket, const std::vector<std::string>& urls,
                                                    double patienceSeconds = senderSeconds, const PeerCheck& peer = &peerUid);

    // The URLs of a command line: options ("-platform offscreen", ...) are Qt's, with the
    // value of those that take one; every other argument is a URL.
    static std::vector<std::string> commandLineURLs(int argc, const char* const* argv);

    // What a start of `mosaro` makes of the situation, before the application is loaded.
    struct BecomeInstance {
        std::filesystem::path socket;
        InstanceLock lock;
    };
    struct RunAlone {
        std::string reason;  // why there is no intake, one line
    };
    struct Finished {
        int status = 0;
        std::string message;  // for standard error; empty when all went well
    };
    using Start = std::variant<BecomeInstance, RunAlone, Finished>;
    // Checks the URLs, then takes the lock of this display or hands the URLs to the instance
    // that holds it. Refuses URLs that would be handled without the certainty of being the
    // one instance.
    static Start start(const std::vector<std::string>& urls, double patienceSeconds = senderSeconds);
};

}  // namespace mosaro::app
