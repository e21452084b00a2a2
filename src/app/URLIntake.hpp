#pragma once
// One running Mosaro per user and X display, and the way `mosaro URL…` reaches it.
//
// The first instance takes an exclusive lock in a private directory (mode 0700, owned by
// us) under $XDG_RUNTIME_DIR, or /tmp/mosaro-<uid> without one, and listens there on a Unix
// socket. Lock and socket carry the display's name in one canonical spelling, so two
// displays of one user each get their own instance and two spellings of one display share
// theirs. A later `mosaro URL…` finds the lock taken, connects, checks that the listener is
// our own user, hands over its URLs and ends; the first instance queues them for the gate.
// A directory or lock file that is not plainly ours is never used: without it there is no
// telling whether another instance runs, so URLs are then refused and a plain start runs
// alone, without intake. The directory is checked once through a descriptor, and the lock
// and the socket are reached through that descriptor, never through its path again: a
// directory swapped for another after the check cannot redirect them.
//
// One call of `mosaro` is one message: the URLs, each ended by a line feed, then an empty
// line. The answer is "taken\n", "full\n" (the instance's queue has no room for the whole
// call: nothing of it is performed) or "refused\n". "taken" is not yet a promise: the sender
// that is still waiting then writes "go\n", and only a call whose "go" arrived is queued
// for performing. The "go" is the one moment that decides: a sender that wrote it ends with
// 0 and its call is performed; a sender that gave up first (its time ran out while the
// instance stood still, or it is gone) ends with 1 and its call is dropped, so that a call
// that failed may be repeated without running twice. The instance waits for the "go" until
// the connection's time is up, then closes its reading side (a later "go" fails to write)
// and reads what had arrived. A call is taken whole or not at all; one larger than a
// message may be is refused before anything is sent. The listener admits only peers of our
// own user id (SO_PEERCRED), serves at most `maxConnections` at once (the others wait in
// the backlog, and a sender whose connection finds the backlog full tries again until its
// time is up), reads at most `maxMessageBytes`, gives every connection a few seconds, and
// refuses a message whole when it is cut short, too long, followed by anything before the
// answer, holds more than `maxMessageURLs` URLs, is empty, or holds a URL that is empty,
// longer than `maxURLBytes`, not UTF-8 or carrying control characters.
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

// An open file descriptor, closed with the object.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd = -1);

private:
    int fd_;
};

// The private directory as it was checked: its path for messages, and a descriptor through
// which every file in it is reached.
struct RuntimeDirectory {
    std::filesystem::path path;
    FileDescriptor fd;

    // `name` in this very directory as a path the socket calls take (/proc/self/fd/N/name):
    // it resolves through the descriptor, not through `path`.
    std::filesystem::path entry(std::string_view name) const;
};

// The lock that makes this process the one instance; held until destroyed.
class InstanceLock {
public:
    // nullopt when another instance holds it; an error text when it cannot be taken at all
    // (the lock file is a link, a directory or someone else's). `name` is opened in the
    // directory of `directoryFd`; `shown` names it in messages.
    static std::expected<std::optional<InstanceLock>, std::string> acquire(int directoryFd, const std::string& name,
                                                                           const std::filesystem::path& shown);
    // The same for a path (its directory opened first).
    static std::expected<std::optional<InstanceLock>, std::string> acquire(const std::filesystem::path& file);
    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock& operator=(InstanceLock&& other) noexcept;
    ~InstanceLock();

private:
    explicit InstanceLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

struct URLIntake {
    // A message carries one whole call: at most this many bytes (URLs and their line feeds)
    // and this many URLs, which is exactly what the instance's empty queue holds.
    static constexpr std::size_t maxMessageBytes = std::size_t{4} << 20;
    static constexpr std::size_t maxMessageURLs = 20000;
    static constexpr std::size_t maxURLBytes = 64 * 1024;
    // The protocol's words (see above).
    static constexpr std::string_view takenReply = "taken\n";
    static constexpr std::string_view fullReply = "full\n";
    static constexpr std::string_view refusedReply = "refused\n";
    static constexpr std::string_view confirmation = "go\n";
    static constexpr int connectionSeconds = 5;
    static constexpr std::size_t maxConnections = 16;
    // How long a sender waits, all in all, for a running instance to take its URLs.
    static constexpr double senderSeconds = 5.0;

    // The private directory, checked and opened: created when missing; refused when it is
    // not a real directory owned by us and closed to everyone else, or when $XDG_RUNTIME_DIR
    // is set but is no absolute path to an existing directory of ours that only we may
    // write to. Without $XDG_RUNTIME_DIR it is /tmp/mosaro-<uid>.
    static std::expected<RuntimeDirectory, std::string> runtimeDirectory();

    // The display as part of a file name, one spelling for every way of writing the same
    // display: a local server (host empty, "unix", "localhost", "127.0.0.1", or the path of
    // its socket in /tmp/.X11-unix) has no host part, the display number loses its leading
    // zeros, and the screen number is dropped, so ":0", "unix:0", "localhost:00.1" all give
    // "_0". Another host is kept, as is text that is no display name at all; every character
    // outside letters, digits, '.', '-' and '_' made '_'; "none" without a display.
    static std::string displayKey(std::string_view display);
    // displayKey of $DISPLAY.
    static std::string currentDisplayKey();
    static std::string socketName(std::string_view key = currentDisplayKey()) { return "intake-" + std::string(key) + ".sock"; }
    static std::string lockName(std::string_view key = currentDisplayKey()) { return "instance-" + std::string(key) + ".lock"; }
    static std::filesystem::path socketPath(const std::filesystem::path& directory, std::string_view key = currentDisplayKey()) {
        return directory / socketName(key);
    }
    static std::filesystem::path lockPath(const std::filesystem::path& directory, std::string_view key = currentDisplayKey()) {
        return directory / lockName(key);
    }

    // Whether one URL may travel in a message (and so be handled at all).
    static bool isTransmittable(std::string_view url);
    // The URLs of a message, or nullopt when it is malformed.
    static std::optional<std::vector<std::string>> parseMessage(std::string_view message);
    // The one message that carries all of the URLs, in order; an error when one of them
    // cannot travel or when together they are more than a message may carry.
    static std::expected<std::string, std::string> message(const std::vector<std::string>& urls);

    // The user id of the process at the other end of a connected Unix socket.
    static std::optional<uid_t> peerUid(int fd);
    using PeerCheck = std::function<std::optional<uid_t>(int fd)>;

    // Hands the URLs, as one message, to the instance listening at `socket`, waits for its
    // answer and confirms a "taken" while its time is not up; success means the confirmation
    // was written. A listener that is still starting, or too busy to take the connection, is
    // waited for. Gives up after `patienceSeconds` in every case, and at once when something
    // else than a socket stands at `socket`. Only a listener of our own user (as `peer`
    // reads it) is given anything. `shown` names the socket in messages (default: `socket`).
    static std::expected<void, std::string> forward(const std::filesystem::path& socket, const std::vector<std::string>& urls,
                                                    double patienceSeconds = senderSeconds, const PeerCheck& peer = &peerUid,
                                                    const std::filesystem::path& shown = {});

    // The URLs of a command line: options ("-platform offscreen", ...) are Qt's, with the
    // value of those that take one; every other argument is a URL, and so is every one
    // after "--".
    static std::vector<std::string> commandLineURLs(int argc, const char* const* argv);

    // What the `mosaro` command is asked to do.
    struct CommandLine {
        enum class Action { run, help, version, usageError };
        Action action = Action::run;
        std::vector<std::string> urls;
        std::string unknownOption;  // for usageError
    };
    // --help and --version (or -h, -V) answer alone; an option that is neither one of them
    // nor one of Qt's is refused. "--" ends the options.
    static CommandLine parseCommandLine(int argc, const char* const* argv);
    // The usage text, German, a few lines ending in a line feed.
    static std::string usage();

    // What a start of `mosaro` makes of the situation, before the application is loaded.
    struct BecomeInstance {
        std::filesystem::path socket;  // for messages
        RuntimeDirectory directory;    // where the socket is made, by name
        std::string socketName;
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
    // Runs between the check of the private directory and the first use of it: lets a test
    // swap the directory at the worst moment.
    using CheckedHook = std::function<void(const std::filesystem::path& directory)>;
    // Checks the URLs, then takes the lock of this display or hands the URLs to the instance
    // that holds it. Refuses URLs that would be handled without the certainty of being the
    // one instance. A plain start (no URLs) that finds an instance running finishes with
    // status 1 and a German line saying so.
    static Start start(const std::vector<std::string>& urls, double patienceSeconds = senderSeconds,
                       const CheckedHook& afterCheck = {});
};

}  // namespace mosaro::app
