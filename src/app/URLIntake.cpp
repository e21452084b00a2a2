/*
 * Runs both sides of handing URLs from the `mosaro` command to the running instance on the same
 * display. start() first checks the URLs as one message, then opens a runtime directory that must
 * belong to this user alone, then tries a non-blocking flock on the lock file inside it. Winning
 * the lock makes this process the instance, and a held lock means forward() sends the URLs over
 * the Unix socket in the same directory. The exchange is: URLs one per line, an empty line, a
 * one-line reply, then a confirmation. The command-line parsers pick URLs out of argv while
 * passing over Qt's own options.
 */
#include "app/URLIntake.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>

#include "core/support/Text.hpp"

namespace mosaro::app {

namespace {

std::string systemError(int error) { return std::strerror(error); }

// Formatted text without fmt: the `mosaro` command loads as few libraries as it can.
template <typename... Arguments>
std::string formatted(const char* format, Arguments... arguments) {
    char buffer[64];
    // snprintf returns the length it wanted to write, so the result is clamped to the 63 bytes
    // that fit, and a negative return gives empty text. For example, "%04o" with 0700 yields
    // "0700".
    const int n = std::snprintf(buffer, sizeof(buffer), format, arguments...);
    return std::string(buffer, n < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n), sizeof(buffer) - 1));
}

// The path plus its terminating NUL must fit in sun_path; a path exactly as long as the field is
// refused.
std::optional<sockaddr_un> addressOf(const std::filesystem::path& socket) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = socket.string();
    if (path.size() >= sizeof(address.sun_path)) return std::nullopt;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

using Clock = std::chrono::steady_clock;

// Milliseconds left until `deadline`, for poll: 0 once it has passed.
int millisecondsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Clamped to 0 through 60 000 ms: a deadline 5 ms past gives 0, so poll returns at once, and
    // one 90 s away gives 60 000.
    return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
}

// Waits until `fd` is ready for `events` or the deadline passes; false on the deadline.
bool waitFor(int fd, short events, Clock::time_point deadline) {
    // On EINTR, poll is called again with the time left recomputed from the deadline.
    for (;;) {
        pollfd p{fd, events, 0};
        const int ready = ::poll(&p, 1, millisecondsUntil(deadline));
        if (ready > 0) return true;
        if (ready == 0) return false;
        if (errno != EINTR) return true;  // the next call on the socket reports what is wrong
    }
}

// A URL as it may appear in one line of text: control characters and, in text that is not
// UTF-8, every byte outside ASCII written as \xHH; at most 200 bytes of it.
std::string printable(std::string_view url) {
    // Validity is judged on the whole URL, even though only its first 200 bytes are shown.
    const bool utf8 = text::isValidUtf8(url);
    std::string out;
    for (const unsigned char c : url.substr(0, 200)) {
        // For example, a tab (0x09) becomes the four characters \x09.
        if (c < 0x20 || c == 0x7f || (!utf8 && c >= 0x80)) out += formatted("\\x%02x", c);
        else out += static_cast<char>(c);
    }
    if (url.size() > 200) out += "\u2026";
    return out;
}

// %g drops needless digits: 2.5 gives "2.5 s" and 10 gives "10 s".
std::string seconds(double value) { return formatted("%g s", value); }

}  // namespace

// ------------------------------------------------------------------ the directory

void FileDescriptor::reset(int fd) {
    // The descriptor held before is closed first, so reset() also serves to replace one.
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

std::filesystem::path RuntimeDirectory::entry(std::string_view name) const {
    // Names the entry through this process's descriptor of the directory, so the directory that
    // was opened and checked is the one used, whatever its name comes to point to later.
    return std::filesystem::path("/proc/self/fd") / std::to_string(fd.get()) / name;
}

std::expected<RuntimeDirectory, std::string> URLIntake::runtimeDirectory() {
    std::filesystem::path parent;
    std::string name;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A set but empty XDG_RUNTIME_DIR counts as unset and leads to /tmp.
    const bool own = runtime != nullptr && runtime[0] != '\0';
    if (own) {
        if (runtime[0] != '/') return std::unexpected("XDG_RUNTIME_DIR (" + printable(runtime) + ") is not an absolute path");
        parent = runtime;
        name = "mosaro";
    } else {
        // Shared with every user: someone else may have made this name first, which the
        // checks below refuse.
        parent = "/tmp";
        // For effective user 1000, this is /tmp/mosaro-1000.
        name = "mosaro-" + std::to_string(::geteuid());
    }
    const auto directory = parent / name;
    // The parent is opened once; mkdirat, openat and fstatat below all work relative to this
    // descriptor, not to the path.
    FileDescriptor parentFd(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parentFd.get() < 0) return std::unexpected(parent.string() + ": " + systemError(errno));
    // Whoever may rename entries in the parent could swap our directory for theirs. The
    // user's runtime directory is ours alone; /tmp is everyone's, but its sticky bit keeps
    // others from renaming what we made there.
    struct stat parentInfo {};
    if (::fstat(parentFd.get(), &parentInfo) != 0) return std::unexpected(parent.string() + ": " + systemError(errno));
    if (own) {
        if (parentInfo.st_uid != ::geteuid())
            return std::unexpected("XDG_RUNTIME_DIR (" + parent.string() + ") belongs to user " + std::to_string(parentInfo.st_uid) +
                                   ", not to this user");
        // Mode bits 022 are group and other write. A runtime directory of 0700 or 0755 passes, and
        // 0775 is refused.
        if ((parentInfo.st_mode & 022) != 0)
            return std::unexpected("XDG_RUNTIME_DIR (" + parent.string() + ") is writable by other users (mode " +
                                   formatted("%04o", parentInfo.st_mode & 07777) + ")");
    } else if ((parentInfo.st_uid != 0 && parentInfo.st_uid != ::geteuid()) ||
               ((parentInfo.st_mode & 022) != 0 && (parentInfo.st_mode & S_ISVTX) == 0)) {
        return std::unexpected(parent.string() + " lets other users rename what it holds (mode " +
                               formatted("%04o", parentInfo.st_mode & 07777) + ")");
    }

    bool created = false;
    // An existing entry (EEXIST) is not an error; it is opened and must pass the same checks as a
    // new one.
    if (::mkdirat(parentFd.get(), name.c_str(), 0700) == 0) {
        created = true;
    } else if (errno != EEXIST) {
        return std::unexpected(directory.string() + ": " + systemError(errno));
    }
    // Opened without following a link, then judged by what was opened; from here on only
    // the descriptor counts.
    FileDescriptor fd(::openat(parentFd.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) {
        // errno is saved first because the fstatat below may overwrite it.
        const int error = errno;
        struct stat link {};
        // Looked at without following a link, to tell a symbolic link or a non-directory apart
        // from other open failures.
        if (::fstatat(parentFd.get(), name.c_str(), &link, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISLNK(link.st_mode)) return std::unexpected(directory.string() + " is a symbolic link");
            if (!S_ISDIR(link.st_mode)) return std::unexpected(directory.string() + " is not a directory");
        }
        return std::unexpected(directory.string() + ": " + systemError(error));
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return std::unexpected(directory.string() + ": " + systemError(errno));
    if (info.st_uid != ::geteuid())
        return std::unexpected(directory.string() + " belongs to user " + std::to_string(info.st_uid) + ", not to this user");
    // The creation mode passed through the umask: make it exactly ours alone.
    if (created && (info.st_mode & 0777) != 0700) {
        if (::fchmod(fd.get(), 0700) != 0) return std::unexpected(directory.string() + ": " + systemError(errno));
        // The cached mode is updated so the check below judges the mode just set.
        info.st_mode = (info.st_mode & ~0777u) | 0700;
    }
    // Bits 077 are every permission of group and other, so even 0710 is refused.
    if ((info.st_mode & 077) != 0)
        return std::unexpected(directory.string() + " is open to other users (mode " + formatted("%04o", info.st_mode & 07777) + ")");
    return RuntimeDirectory{directory, std::move(fd)};
}

namespace {

// Text as part of a file name: every character outside letters, digits, '.', '-' and '_'
// made '_'.
std::string fileNamePart(std::string_view display) {
    // Example: "host:1" becomes "host_1".
    std::string key;
    for (const char c : display) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        key += kept ? c : '_';
    }
    // A socket path has room for about a hundred bytes: a long name is cut and told apart
    // from others with the same beginning by a hash of the whole.
    constexpr std::size_t longest = 40;
    if (key.size() > longest) {
        // The hash runs over the original text, not the replaced one, so two names that differ
        // only in replaced characters still get different keys.
        std::uint64_t hash = 14695981039346656037ull;
        for (const unsigned char c : display) hash = (hash ^ c) * 1099511628211ull;
        // The key is 23 kept characters, a dash and 16 hex digits: exactly the 40-byte limit.
        key = key.substr(0, longest - 17) + formatted("-%016llx", static_cast<unsigned long long>(hash));
    }
    return key;
}

}  // namespace

// Maps every spelling of the same display to one file name part. "/tmp/.X11-unix/X0", ":0",
// ":0.0", "unix:00" and "localhost:0" all become "_0", "remote:10.0" becomes "remote_10", and an
// empty display becomes "none".
std::string URLIntake::displayKey(std::string_view display) {
    if (display.empty()) return "none";
    const auto digitsOnly = [](std::string_view text) {
        return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // The number without its leading zeros ("0" stays).
    const auto canonicalNumber = [](std::string_view number) {
        const auto first = number.find_first_not_of('0');
        return std::string(first == std::string_view::npos ? "0" : number.substr(first));
    };
    // A local server's socket named by its path.
    constexpr std::string_view socketDirectory = "/tmp/.X11-unix/X";
    if (display.starts_with(socketDirectory)) {
        std::string_view number = display.substr(socketDirectory.size());
        if (const auto dot = number.find('.'); dot != std::string_view::npos) number = number.substr(0, dot);
        if (digitsOnly(number)) return "_" + canonicalNumber(number);
    }
    // host:number[.screen]: the screen number goes, and a local host is no host.
    if (const auto colon = display.rfind(':'); colon != std::string_view::npos) {
        std::string_view host = display.substr(0, colon);
        std::string_view number = display.substr(colon + 1);
        if (const auto dot = number.find('.'); dot != std::string_view::npos) {
            const std::string_view screen = number.substr(dot + 1);
            // An empty screen, as in ":1.", is dropped too; a non-numeric one keeps the dot in the
            // number, which then fails the digit test.
            if (digitsOnly(screen) || screen.empty()) number = number.substr(0, dot);
        }
        // A number that is not all digits falls through to the whole display string made into a
        // file name part.
        if (digitsOnly(number)) {
            for (const std::string_view protocol : {"unix/", "tcp/", "inet/"})
                if (host.starts_with(protocol)) host.remove_prefix(protocol.size());
            const bool local = host.empty() || host == "unix" || host == "localhost" || host == "127.0.0.1";
            const std::string canonical = (local ? std::string() : std::string(host)) + ":" + canonicalNumber(number);
            return fileNamePart(canonical);
        }
    }
    return fileNamePart(display);
}

std::string URLIntake::currentDisplayKey() {
    const char* display = std::getenv("DISPLAY");
    // An unset DISPLAY is treated like an empty one and gives "none".
    return displayKey(display != nullptr ? display : "");
}

// ------------------------------------------------------------------ messages

bool URLIntake::isTransmittable(std::string_view url) {
    // Control characters are refused, among them the line feed that frames a message, so a URL
    // that passes can never split or end a message.
    if (url.empty() || url.size() > maxURLBytes) return false;
    for (const unsigned char c : url)
        if (c < 0x20 || c == 0x7f) return false;
    return text::isValidUtf8(url);
}

std::optional<std::vector<std::string>> URLIntake::parseMessage(std::string_view message) {
    // A message must end in a line feed. After that one is stripped, each remaining line is one
    // URL, so "a\nb\n" gives ["a", "b"].
    if (message.empty() || message.size() > maxMessageBytes || message.back() != '\n') return std::nullopt;
    std::vector<std::string> urls;
    message.remove_suffix(1);
    for (;;) {
        const auto end = message.find('\n');
        const std::string_view url = message.substr(0, end);
        // An empty line, as in "a\n\nb\n", refuses the whole message. The count is checked before
        // each append, so one URL over maxMessageURLs refuses it too.
        if (!isTransmittable(url) || urls.size() == maxMessageURLs) return std::nullopt;
        urls.emplace_back(url);
        if (end == std::string_view::npos) break;
        message.remove_prefix(end + 1);
    }
    return urls;
}

std::expected<std::string, std::string> URLIntake::message(const std::vector<std::string>& urls) {
    std::size_t bytes = 0;
    for (const auto& url : urls) {
        if (!isTransmittable(url)) return std::unexpected("not a URL that can be handed over: " + printable(url));
        // Each URL counts one extra byte for its line feed: two URLs of 10 bytes make 22. An empty
        // list gives an empty message.
        bytes += url.size() + 1;
    }
    if (urls.size() > maxMessageURLs || bytes > maxMessageBytes)
        return std::unexpected("too many URLs for one call: " + std::to_string(urls.size()) + " URLs of " + std::to_string(bytes) +
                               " bytes, one call carries at most " + std::to_string(maxMessageURLs) + " URLs of " +
                               std::to_string(maxMessageBytes) + " bytes (a line feed each counted) \u2014 nothing was handed over");
    std::string out;
    out.reserve(bytes);
    for (const auto& url : urls) {
        out += url;
        out += '\n';
    }
    return out;
}

std::optional<uid_t> URLIntake::peerUid(int fd) {
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    // A failed call or a short structure gives no uid rather than a guessed one.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof(credentials))
        return std::nullopt;
    return credentials.uid;
}

// The message is built and checked before anything touches the socket. Connecting is retried until
// the deadline, and the listener's user is checked before a byte is sent. Then the URLs and the
// reply go one way each, and the confirmation is sent last. Every wait uses the one deadline, so
// patienceSeconds bounds the whole call.
std::expected<void, std::string> URLIntake::forward(const std::filesystem::path& socket, const std::vector<std::string>& urls,
                                                    double patienceSeconds, const PeerCheck& peer, const std::filesystem::path& shown) {
    auto message = URLIntake::message(urls);
    if (!message) return std::unexpected(message.error());
    // Only after the message check: an empty list succeeds without connecting.
    if (urls.empty()) return {};
    // The socket path may be the /proc/self/fd form, so errors name the path given in shown when
    // there is one.
    const std::string name = (shown.empty() ? socket : shown).string();
    auto address = addressOf(socket);
    if (!address) return std::unexpected(name + ": path too long for a socket");
    // A patience of 2.5 s puts the deadline 2.5 s after this line.
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(patienceSeconds));
    const std::string noAnswer = "no answer from the running instance within " + seconds(patienceSeconds);
    const std::string unreachable = "the running instance cannot be reached: ";

    // Never blocking: a listener that is stopped, still starting, or whose backlog is full
    // is asked again until the deadline.
    FileDescriptor fd;
    for (;;) {
        // Something else standing where the socket belongs is never replaced by the
        // instance: no use waiting for it.
        struct stat info {};
        // A missing entry passes this check; the connect below then fails with ENOENT, which is
        // retried.
        if (::lstat(socket.c_str(), &info) == 0 && !S_ISSOCK(info.st_mode))
            return std::unexpected(unreachable + name + " exists and is not a socket");
        // A fresh socket for each try; reset() closes the one from the previous try.
        fd.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        if (fd.get() < 0) return std::unexpected(systemError(errno));
        int error = 0;
        if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) == 0) break;
        error = errno;
        // A non-blocking connect still in progress is awaited for writability, and its outcome is
        // read from SO_ERROR.
        if (error == EINPROGRESS) {
            if (!waitFor(fd.get(), POLLOUT, deadline)) return std::unexpected(noAnswer);
            socklen_t length = sizeof(error);
            if (::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
            if (error == 0) break;
        }
        // Retried: no socket yet (ENOENT), no listener (ECONNREFUSED), a full backlog (EAGAIN) and
        // an interrupted call; any other error ends the call at once.
        const bool worthWaiting = error == EINTR || error == ENOENT || error == ECONNREFUSED || error == EAGAIN;
        if (!worthWaiting) return std::unexpected(unreachable + name + ": " + systemError(error));
        if (Clock::now() >= deadline) {
            // EAGAIN means a listener exists but did not take the connection in time, so it is
            // reported as no answer.
            if (error == EAGAIN) return std::unexpected(noAnswer);
            return std::unexpected(unreachable + name + ": " + systemError(error));
        }
        ::poll(nullptr, 0, std::min(20, millisecondsUntil(deadline)));
    }
    // Only an instance of our own user gets the URLs.
    if (peer(fd.get()) != ::geteuid()) return std::unexpected(name + ": listener is not this user");

    // The message, then the empty line that ends it: the connection stays open for the
    // confirmation.
    const std::string framed = *message + "\n";
    const auto sendAll = [&](std::string_view rest) -> std::expected<void, std::string> {
        while (!rest.empty()) {
            // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a SIGPIPE
            // that would end the process.
            const ssize_t n = ::send(fd.get(), rest.data(), rest.size(), MSG_NOSIGNAL);
            if (n >= 0) {
                rest.remove_prefix(static_cast<std::size_t>(n));
                continue;
            }
            if (errno == EINTR) continue;
            if (errno != EAGAIN) return std::unexpected(systemError(errno));
            if (!waitFor(fd.get(), POLLOUT, deadline)) return std::unexpected(noAnswer);
        }
        return {};
    };
    // The no-answer text is passed through as it is; other send errors get the socket's name in
    // front.
    if (auto sent = sendAll(framed); !sent) return std::unexpected(sent.error() == noAnswer ? noAnswer : name + ": " + sent.error());

    // The answer, one line.
    std::string reply;
    char buffer[64];
    // Reading stops at the first line feed, at end of stream, or once more bytes have come than
    // refusedReply holds, so the reply buffer stays small whatever the peer sends.
    while (reply.find('\n') == std::string::npos && reply.size() <= refusedReply.size()) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof(buffer));
        if (n > 0) {
            reply.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n == 0) break;
        if (errno == EINTR) continue;
        // Other read errors end the loop, and the incomplete reply then fails the comparisons
        // below.
        if (errno != EAGAIN) break;
        if (!waitFor(fd.get(), POLLIN, deadline)) return std::unexpected(noAnswer);
    }
    if (reply == fullReply)
        return std::unexpected("the running instance has no room for the URLs now (none of them was taken): try again later");
    // Any reply other than the two known ones, including a cut-off or empty one, counts as a
    // refusal.
    if (reply != takenReply) return std::unexpected("the running instance refused the URLs");

    // Taken, but performed only once we confirm that we still wait for it. Once our time is
    // up we do not: this call ends with 1, and the instance drops it.
    if (Clock::now() >= deadline) return std::unexpected(noAnswer);
    if (auto confirmed = sendAll(confirmation); !confirmed) {
        if (confirmed.error() == noAnswer) return std::unexpected(noAnswer);
        return std::unexpected("the running instance stopped waiting for the confirmation (none of the URLs was taken)");
    }
    return {};
}

namespace {

// Qt's own options, which the application takes: those followed by a value, and those that
// stand alone. Qt also takes each of them with two dashes.
const std::set<std::string_view>& qtOptionsWithValue() {
    static const std::set<std::string_view> options = {
        "-platform", "-platformpluginpath", "-platformtheme", "-plugin", "-qwindowgeometry", "-qwindowicon",
        "-qwindowtitle", "-session", "-style", "-stylesheet", "-display", "-geometry", "-title", "-name"};
    return options;
}
const std::set<std::string_view>& qtFlags() {
    static const std::set<std::string_view> options = {"-reverse", "-nograb", "-dograb", "-sync", "-widgetcount", "-testability"};
    return options;
}
// "--style" becomes "-style", so one set serves both spellings.
std::string_view withOneDash(std::string_view option) {
    if (option.starts_with("--")) option.remove_prefix(1);
    return option;
}

}  // namespace

std::vector<std::string> URLIntake::commandLineURLs(int argc, const char* const* argv) {
    std::vector<std::string> urls;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--") {
            urls.insert(urls.end(), argv + i + 1, argv + argc);
            break;
        }
        if (argument.starts_with('-')) {
            if (qtOptionsWithValue().contains(withOneDash(argument))) ++i;
            continue;
        }
        urls.emplace_back(argument);
    }
    return urls;
}

URLIntake::CommandLine URLIntake::parseCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--") {
            line.urls.insert(line.urls.end(), argv + i + 1, argv + argc);
            break;
        }
        // Help or version seen before "--" wins over any URLs already collected, which are
        // dropped.
        if (argument == "-h" || argument == "--help") return CommandLine{CommandLine::Action::help, {}, {}};
        if (argument == "-V" || argument == "--version") return CommandLine{CommandLine::Action::version, {}, {}};
        if (!argument.starts_with('-')) {
            line.urls.emplace_back(argument);
            continue;
        }
        const std::string_view option = withOneDash(argument);
        if (qtOptionsWithValue().contains(option)) {
            // A value-taking option in last place has no value and is a usage error.
            if (i + 1 == argc) return CommandLine{CommandLine::Action::usageError, {}, "Option " + std::string(argument) + " ohne Wert"};
            ++i;
        } else if (!qtFlags().contains(option) && !option.starts_with("-qmljsdebugger=")) {
            return CommandLine{CommandLine::Action::usageError, {}, "unbekannte Option " + printable(argument)};
        }
    }
    return line;
}

std::string URLIntake::usage() {
    return "Aufruf: mosaro [URL \u2026]\n"
           "Startet Mosaro, den kachelnden Fenstermanager f\u00fcr X11, auf dem Bildschirm in $DISPLAY\n"
           "oder \u00fcbergibt die URLs (mosaro://dispatch/\u2026?arg=\u2026) an die Instanz, die dort l\u00e4uft.\n"
           "\n"
           "  -h, --help     diese Hilfe zeigen\n"
           "  -V, --version  die Version zeigen\n"
           "Optionen von Qt (etwa -platform NAME) gehen an die Anwendung.\n"
           "\n"
           "Status: 0 erledigt, 1 nichts \u00fcbergeben oder Mosaro l\u00e4uft schon, 2 falscher Aufruf.\n";
}

// The steps run in this order: message check (status 2), runtime directory, hook, lock, then
// either forward (status 0 or 1) or become the instance. A failure after the message check is
// fatal only when there are URLs to hand over.
URLIntake::Start URLIntake::start(const std::vector<std::string>& urls, double patienceSeconds, const CheckedHook& afterCheck) {
    // A call the intake would refuse from another process is refused from the command line
    // too, before anything is made or sent.
    if (auto whole = message(urls); !whole) return Finished{2, whole.error()};

    const auto unavailable = [&](const std::string& reason) -> Start {
        // With no URLs, the instance may still start, just without the intake, carrying the
        // reason.
        if (urls.empty()) return RunAlone{reason};
        // Without the lock there is no telling whether an instance runs: handling the URLs
        // here could make a second one.
        return Finished{1, "URL intake unavailable: " + reason + " \u2014 the URLs were not handled"};
    };
    auto directory = runtimeDirectory();
    if (!directory) return unavailable(directory.error());
    // The hook sees the checked directory before the lock is taken.
    if (afterCheck) afterCheck(directory->path);
    const std::string lock = lockName();
    auto acquired = InstanceLock::acquire(directory->fd.get(), lock, directory->path / lock);
    if (!acquired) return unavailable(acquired.error());
    const std::string socket = socketName();
    // An empty optional means another process holds the lock, so an instance already runs on this
    // display.
    if (!*acquired) {
        if (urls.empty()) {
            const char* display = std::getenv("DISPLAY");
            return Finished{1, "Mosaro l\u00e4uft auf diesem Bildschirm (DISPLAY=" + printable(display != nullptr ? display : "") +
                                   ") schon; es wurde nichts gestartet."};
        }
        // The socket is reached through the held directory descriptor, while messages name the
        // plain path.
        auto forwarded = forward(directory->entry(socket), urls, patienceSeconds, &peerUid, directory->path / socket);
        if (!forwarded) return Finished{1, forwarded.error()};
        return Finished{};
    }
    auto path = directory->path / socket;
    // The lock moves into the result and lasts as long as the InstanceLock does; the directory's
    // descriptor moves with it.
    return BecomeInstance{std::move(path), std::move(*directory), socket, std::move(**acquired)};
}

// ------------------------------------------------------------------ the lock

std::expected<std::optional<InstanceLock>, std::string> InstanceLock::acquire(int directoryFd, const std::string& name,
                                                                              const std::filesystem::path& path) {
    // O_NOFOLLOW makes a symbolic link at the name fail with ELOOP, which is reported as such
    // below.
    FileDescriptor fd(::openat(directoryFd, name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600));
    if (fd.get() < 0) {
        const int error = errno;
        if (error == ELOOP) return std::unexpected(path.string() + " is a symbolic link");
        if (error == EISDIR) return std::unexpected(path.string() + " is a directory");
        return std::unexpected(path.string() + ": " + systemError(error));
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return std::unexpected(path.string() + ": " + systemError(errno));
    // Only a regular file owned by this user serves as the lock; anything else at the name is an
    // error, not a lock held by someone else.
    if (!S_ISREG(info.st_mode)) return std::unexpected(path.string() + " is not a plain file");
    if (info.st_uid != ::geteuid())
        return std::unexpected(path.string() + " belongs to user " + std::to_string(info.st_uid) + ", not to this user");
    for (;;) {
        // release() hands the descriptor to the InstanceLock, so the FileDescriptor no longer
        // closes it.
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) return std::optional<InstanceLock>(InstanceLock(fd.release()));
        const int error = errno;
        if (error == EINTR) continue;
        // The lock is held elsewhere: this is an empty optional, not an error.
        if (error == EWOULDBLOCK) return std::optional<InstanceLock>();
        return std::unexpected(path.string() + ": " + systemError(error));
    }
}

std::expected<std::optional<InstanceLock>, std::string> InstanceLock::acquire(const std::filesystem::path& path) {
    // A bare file name locks in the current directory.
    const auto parent = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    FileDescriptor directory(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() < 0) return std::unexpected(parent.string() + ": " + systemError(errno));
    return acquire(directory.get(), path.filename().string(), path);
}

// The moved-from lock is left with -1, so only one object ever closes the descriptor.
InstanceLock::InstanceLock(InstanceLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
    if (this != &other) {
        // The lock held before is released before the other one is taken over.
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

InstanceLock::~InstanceLock() {
    // Closing the descriptor releases the flock, which ends this process's claim to be the
    // instance.
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace mosaro::app
