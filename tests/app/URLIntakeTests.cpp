// The hand-over of URLs between `mosaro` processes and the queue that feeds them to the
// gate: message checks, the private directory and its refusals, one instance per display,
// forwarding over the socket with a deadline, refusal of other users (on both ends) and of
// bad messages, and a flood that keeps its order and its bounds without holding the loop.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QTest>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <variant>
#include <thread>

#include <fmt/format.h>

#include "app/URLDeliveryQueue.hpp"
#include "app/ManualScheduler.hpp"
#include "app/URLIntake.hpp"
#include "app/URLIntakeServer.hpp"
#include "core/support/MosaroLog.hpp"

namespace mosaro::testing {
namespace {

using app::URLIntake;

// The limits as the intake promises them, written down here so that a change of the code
// does not move the test along with it.
constexpr std::size_t messageCap = 4194304;  // 4 MiB: one whole call
constexpr std::size_t messageURLCap = 20000;
constexpr std::size_t urlCap = 65536;
constexpr std::size_t queueByteCap = 4194304;  // 4 MiB

class TemporaryDirectory {
public:
    TemporaryDirectory() {
        char pattern[] = "/tmp/mosaro-intake-XXXXXX";
        path = ::mkdtemp(pattern);
    }
    ~TemporaryDirectory() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};

// A receiver with room for everything that drops what it is given.
app::URLIntakeServer::Receiver takeAll() {
    return {[](std::size_t, std::size_t) { return true; }, [](std::vector<std::string>) { return true; }};
}

TEST(URLIntakeMessages, OnlyCompleteMessagesOfCleanURLsAreRead) {
    EXPECT_EQ(URLIntake::parseMessage("mosaro://dispatch/reload\n"), (std::vector<std::string>{"mosaro://dispatch/reload"}));
    EXPECT_EQ(URLIntake::parseMessage("a b\nmosaro://x?y=ä\n"), (std::vector<std::string>{"a b", "mosaro://x?y=ä"}));
    const std::string longest(urlCap, 'u');
    EXPECT_EQ(URLIntake::parseMessage(longest + "\n"), (std::vector<std::string>{longest}));

    const std::vector<std::string> malformed = {
        "",                                   // nothing
        "mosaro://dispatch/reload",           // cut short: no final line feed
        "\n",                                 // an empty URL
        "a\n\nb\n",                           // an empty URL between two
        std::string("a\0b\n", 4),             // NUL
        "a\rb\n", "a\x01\n", "a\x7f\n",       // control characters
        "\xff\xfe\n", "\xc3\n",               // not UTF-8
        std::string(urlCap + 1, 'u') + "\n",
    };
    for (const auto& m : malformed) EXPECT_EQ(URLIntake::parseMessage(m), std::nullopt) << m.size() << " bytes";

    // A message of exactly the cap is read; one byte more is not.
    std::string atCap;
    while (atCap.size() + 1001 <= messageCap) atCap += std::string(1000, 'u') + "\n";
    atCap += std::string(messageCap - atCap.size() - 1, 'u') + "\n";
    ASSERT_EQ(atCap.size(), messageCap);
    EXPECT_TRUE(URLIntake::parseMessage(atCap));
    EXPECT_EQ(URLIntake::parseMessage("u" + atCap), std::nullopt);

    // So is the number of URLs.
    std::string manyURLs;
    for (std::size_t i = 0; i < messageURLCap; ++i) manyURLs += "u\n";
    EXPECT_EQ(URLIntake::parseMessage(manyURLs)->size(), messageURLCap);
    EXPECT_EQ(URLIntake::parseMessage(manyURLs + "u\n"), std::nullopt);
}

// A call travels as one message or not at all: URLs of various lengths filling a message to
// the byte exactly, or to the URL count exactly, travel; one byte or one URL more and the
// call is refused before anything is sent, never split.
TEST(URLIntakeMessages, ACallIsOneMessageUpToTheLimitAndRefusedBeyondIt) {
    struct Case {
        std::size_t urlLength;  // the length of all but the last URL, which fills up
        std::size_t count;      // 0: as many as the bytes take
    };
    for (const auto& [urlLength, count] : std::vector<Case>{{300, 0}, {1000, 0}, {4095, 0}, {urlCap, 0}, {1, messageURLCap}, {60, messageURLCap}, {208, messageURLCap}}) {
        SCOPED_TRACE(fmt::format("{} bytes a URL, {} URLs", urlLength, count));
        std::vector<std::string> urls;
        std::size_t bytes = 0;
        if (count > 0) {
            urls.assign(count, std::string(urlLength, 'u'));
        } else {
            while (bytes + (urlLength + 1) + 2 <= messageCap) {  // room left for a last URL
                urls.push_back(fmt::format("mosaro://dispatch/reload?{}", std::string(urlLength - 25, 'p')));
                bytes += urlLength + 1;
            }
            const std::size_t last = messageCap - bytes - 1;
            ASSERT_LE(last, urlCap);
            urls.push_back(std::string(last, 'l'));
        }
        auto whole = URLIntake::message(urls);
        ASSERT_TRUE(whole) << whole.error();
        EXPECT_EQ(whole->size(), count > 0 ? count * (urlLength + 1) : messageCap);
        EXPECT_EQ(URLIntake::parseMessage(*whole), urls);  // in order, nothing lost

        auto oneMore = urls;
        if (count > 0) oneMore.push_back("u");
        else oneMore.back() += 'l';
        auto refused = URLIntake::message(oneMore);
        ASSERT_FALSE(refused);
        EXPECT_TRUE(refused.error().starts_with("too many URLs for one call: ")) << refused.error();
    }
    // The flood from the field: 25,000 URLs of 60 bytes is one call too many.
    const auto flood = URLIntake::message(std::vector<std::string>(25000, "mosaro://dispatch/workspace?arg=2&pad=" + std::string(22, 'p')));
    ASSERT_FALSE(flood);
    EXPECT_EQ(flood.error(), "too many URLs for one call: 25000 URLs of 1525000 bytes, one call carries at most 20000 URLs of 4194304 "
                             "bytes (a line feed each counted) \u2014 nothing was handed over");
    // A URL that no message can carry fails the call instead of turning into two.
    EXPECT_FALSE(URLIntake::message({"mosaro://dispatch/reload", "mosaro://a\nmosaro://b"}));
    // The queue of an instance holds any one message whole.
    EXPECT_GE(app::URLDeliveryQueue::defaultCapacity, messageURLCap);
    EXPECT_GE(app::URLDeliveryQueue::defaultByteCapacity, messageCap);
}

TEST(URLIntakeDisplay, EachDisplayHasItsOwnLockAndSocket) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "none"},
        {":1", "_1"},
        {"somehost:10.0", "somehost_10"},
        {"../../etc:1", ".._.._etc_1"},  // no separator survives
        {"host name\n:2", "host_name__2"},
        {"not a display", "not_a_display"},
        {":x", "_x"},
    };
    for (const auto& [display, key] : cases) EXPECT_EQ(URLIntake::displayKey(display), key) << display;
    // Every spelling of one local display is one instance (the plain one keeps the name
    // older builds gave it); the screen number never counts.
    for (const std::string display : {":420", ":420.0", ":420.3", ":0420", ":00420.1", "unix:420", "unix:0420.0", "localhost:420",
                                      "127.0.0.1:420", "tcp/localhost:420", "unix/:420", "/tmp/.X11-unix/X420", "/tmp/.X11-unix/X0420.0"})
        EXPECT_EQ(URLIntake::displayKey(display), "_420") << display;
    EXPECT_EQ(URLIntake::displayKey(":0"), "_0");
    EXPECT_EQ(URLIntake::displayKey(":000"), "_0");
    EXPECT_EQ(URLIntake::displayKey("somehost:0042"), "somehost_42");
    EXPECT_NE(URLIntake::displayKey("somehost:420"), URLIntake::displayKey(":420"));
    EXPECT_NE(URLIntake::displayKey(":4200"), URLIntake::displayKey(":420"));
    const std::string longA = std::string(200, 'a') + ":1", longB = std::string(200, 'a') + ":2";
    EXPECT_LE(URLIntake::displayKey(longA).size(), 40u);
    EXPECT_NE(URLIntake::displayKey(longA), URLIntake::displayKey(longB));
    EXPECT_EQ(URLIntake::socketPath("/run/m", "_1"), "/run/m/intake-_1.sock");
    EXPECT_EQ(URLIntake::lockPath("/run/m", "_1"), "/run/m/instance-_1.lock");
}

TEST(URLIntakeCommandLine, QtOptionsAndTheirValuesAreNoURLs) {
    const char* argv[] = {"mosaro", "-platform", "offscreen", "mosaro://dispatch/reload", "-reverse", "-display", ":3", "u2"};
    EXPECT_EQ(URLIntake::commandLineURLs(8, argv), (std::vector<std::string>{"mosaro://dispatch/reload", "u2"}));
}

// A private XDG_RUNTIME_DIR (and DISPLAY) for the test, restored afterwards.
class RuntimeDirectoryTest : public ::testing::Test {
protected:
    RuntimeDirectoryTest() {
        for (const char* name : {"XDG_RUNTIME_DIR", "DISPLAY"})
            if (const char* v = std::getenv(name)) saved_.emplace_back(name, v);
        ::setenv("XDG_RUNTIME_DIR", temp.path.c_str(), 1);
        ::setenv("DISPLAY", ":7", 1);
    }
    ~RuntimeDirectoryTest() override {
        ::unsetenv("XDG_RUNTIME_DIR");
        ::unsetenv("DISPLAY");
        for (const auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
    }
    std::filesystem::path directory() const { return temp.path / "mosaro"; }
    TemporaryDirectory temp;

private:
    std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(RuntimeDirectoryTest, IsCreatedPrivateWhateverTheUmask) {
    const mode_t previous = ::umask(0);
    auto made = URLIntake::runtimeDirectory();
    ::umask(previous);
    ASSERT_TRUE(made) << made.error();
    EXPECT_EQ(made->path, directory());
    struct stat info {};
    ASSERT_EQ(::lstat(made->path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_TRUE(URLIntake::runtimeDirectory());  // an existing private one is fine

    // A umask that leaves even us out does not leave us out.
    ::rmdir(made->path.c_str());
    const mode_t strict = ::umask(0777);
    made = URLIntake::runtimeDirectory();
    ::umask(strict);
    ASSERT_TRUE(made) << made.error();
    ASSERT_EQ(::lstat(made->path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
}

// Every way the directory or the lock can be unfit: the reason is told in one line; a start
// with URLs does nothing and fails, a start without runs alone. Nothing is followed, taken
// over or repaired.
TEST_F(RuntimeDirectoryTest, AnUnfitDirectoryOrLockIsRefusedWithItsReason) {
    const auto path = directory().string();
    const auto lock = URLIntake::lockPath(directory(), "_7").string();
    struct Case {
        std::string name;
        std::function<void()> prepare;
        std::string reason;
    };
    std::vector<Case> cases = {
        {"open to others", [&] { std::filesystem::create_directory(path); ::chmod(path.c_str(), 0755); },
         path + " is open to other users (mode 0755)"},
        {"writable by the group", [&] { std::filesystem::create_directory(path); ::chmod(path.c_str(), 0770); },
         path + " is open to other users (mode 0770)"},
        {"a link to a private directory",
         [&] {
             std::filesystem::create_directory(temp.path / "elsewhere");
             ::chmod((temp.path / "elsewhere").c_str(), 0700);
             std::filesystem::create_directory_symlink(temp.path / "elsewhere", path);
         },
         path + " is a symbolic link"},
        {"a file", [&] { std::ofstream(path) << "x"; }, path + " is not a directory"},
        {"the lock a directory",
         [&] {
             std::filesystem::create_directory(path);
             ::chmod(path.c_str(), 0700);
             std::filesystem::create_directory(lock);
         },
         lock + " is a directory"},
        {"the lock a link",
         [&] {
             std::filesystem::create_directory(path);
             ::chmod(path.c_str(), 0700);
             std::ofstream(temp.path / "target") << "";
             std::filesystem::create_symlink(temp.path / "target", lock);
         },
         lock + " is a symbolic link"},
        {"no runtime directory", [&] { ::setenv("XDG_RUNTIME_DIR", (temp.path / "gone").c_str(), 1); },
         (temp.path / "gone").string() + ": No such file or directory"},
        {"a relative runtime directory", [&] { ::setenv("XDG_RUNTIME_DIR", "run/user", 1); },
         "XDG_RUNTIME_DIR (run/user) is not an absolute path"},
        {"a runtime directory a file", [&] { std::ofstream(temp.path / "file") << "x"; ::setenv("XDG_RUNTIME_DIR", (temp.path / "file").c_str(), 1); },
         (temp.path / "file").string() + ": Not a directory"},
        // Whoever may write to the runtime directory may swap ours for theirs.
        {"a runtime directory open to others", [&] { ::chmod(temp.path.c_str(), 0777); },
         "XDG_RUNTIME_DIR (" + temp.path.string() + ") is writable by other users (mode 0777)"},
        {"a runtime directory writable by the group", [&] { ::chmod(temp.path.c_str(), 0730); },
         "XDG_RUNTIME_DIR (" + temp.path.string() + ") is writable by other users (mode 0730)"},
    };
    // Another user's directory and lock can be made only with the privilege to give files away.
    if (::geteuid() == 0) {
        const uid_t stranger = 4242;
        cases.push_back({"another user's runtime directory, private to them",
                         [&] { ASSERT_EQ(::chown(temp.path.c_str(), stranger, stranger), 0); },
                         fmt::format("XDG_RUNTIME_DIR ({}) belongs to user {}, not to this user", temp.path.string(), stranger)});
        cases.push_back({"another user's directory",
                         [&] {
                             std::filesystem::create_directory(path);
                             ::chmod(path.c_str(), 0700);
                             ASSERT_EQ(::chown(path.c_str(), stranger, stranger), 0);
                         },
                         fmt::format("{} belongs to user {}, not to this user", path, stranger)});
        cases.push_back({"another user's lock",
                         [&] {
                             std::filesystem::create_directory(path);
                             ::chmod(path.c_str(), 0700);
                             std::ofstream(lock) << "";
                             ASSERT_EQ(::chown(lock.c_str(), stranger, stranger), 0);
                         },
                         fmt::format("{} belongs to user {}, not to this user", lock, stranger)});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ::setenv("XDG_RUNTIME_DIR", temp.path.c_str(), 1);
        ::chmod(temp.path.c_str(), 0700);
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(temp.path.c_str(), 0, 0), 0);
        }
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(temp.path)) std::filesystem::remove_all(entry.path(), ec);
        c.prepare();

        auto withURLs = URLIntake::start({"mosaro://dispatch/workspace?arg=2"}, 0.1);
        const auto* finished = std::get_if<URLIntake::Finished>(&withURLs);
        ASSERT_NE(finished, nullptr);
        EXPECT_EQ(finished->status, 1);
        EXPECT_EQ(finished->message, "URL intake unavailable: " + c.reason + " \u2014 the URLs were not handled");

        auto plain = URLIntake::start({}, 0.1);
        const auto* alone = std::get_if<URLIntake::RunAlone>(&plain);
        ASSERT_NE(alone, nullptr);
        EXPECT_EQ(alone->reason, c.reason);
    }
}

TEST_F(RuntimeDirectoryTest, AURLThatCouldNotTravelIsRefusedBeforeAnythingElse) {
    auto start = URLIntake::start({"mosaro://dispatch/workspace?arg=2", "mosaro://dispatch/reload\nmosaro[dispatch] forged"}, 0.1);
    const auto* finished = std::get_if<URLIntake::Finished>(&start);
    ASSERT_NE(finished, nullptr);
    EXPECT_EQ(finished->status, 2);
    EXPECT_EQ(finished->message, "not a URL that can be handed over: mosaro://dispatch/reload\\x0amosaro[dispatch] forged");
    EXPECT_FALSE(std::filesystem::exists(directory()));  // not even the directory was made
    auto binary = URLIntake::start({"a\x1b[2Jb", "\xff"}, 0.1);
    EXPECT_EQ(std::get<URLIntake::Finished>(binary).message, "not a URL that can be handed over: a\\x1b[2Jb");
}

TEST_F(RuntimeDirectoryTest, TheFirstStartBecomesTheInstanceOfItsDisplayAndALaterOneHandsOver) {
    auto first = URLIntake::start({});
    auto* instance = std::get_if<URLIntake::BecomeInstance>(&first);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->socket, directory() / "intake-_7.sock");

    // Another display of the same user is another instance.
    ::setenv("DISPLAY", ":8", 1);
    auto other = URLIntake::start({});
    ASSERT_TRUE(std::holds_alternative<URLIntake::BecomeInstance>(other));

    // The same display again: the lock is taken; nobody listens, so the hand-over fails.
    ::setenv("DISPLAY", ":7.0", 1);
    auto second = URLIntake::start({"mosaro://dispatch/reload"}, 0.1);
    const auto* finished = std::get_if<URLIntake::Finished>(&second);
    ASSERT_NE(finished, nullptr);
    EXPECT_EQ(finished->status, 1);
    EXPECT_EQ(finished->message,
              "the running instance cannot be reached: " + (directory() / "intake-_7.sock").string() + ": No such file or directory");

    // Started plainly, it says so (in the user's language) and starts nothing.
    auto plain = URLIntake::start({});
    finished = std::get_if<URLIntake::Finished>(&plain);
    ASSERT_NE(finished, nullptr);
    EXPECT_EQ(finished->status, 1);
    EXPECT_EQ(finished->message, "Mosaro läuft auf diesem Bildschirm (DISPLAY=:7.0) schon; es wurde nichts gestartet.");
}

// An instance holds the lock but has no intake: something else stands where its socket
// belongs. A sender says why at once instead of waiting out its patience (the test's 60 s),
// and nothing is started.
TEST_F(RuntimeDirectoryTest, AnInstanceWithoutIntakeIsReportedAtOnce) {
    auto first = URLIntake::start({});
    ASSERT_TRUE(std::holds_alternative<URLIntake::BecomeInstance>(first));
    const auto socket = directory() / "intake-_7.sock";
    for (const auto& [name, make] : std::vector<std::pair<std::string, std::function<void()>>>{
             {"a file", [&] { std::ofstream(socket) << "x"; }},
             {"a folder", [&] { std::filesystem::create_directory(socket); }},
             {"a FIFO", [&] { ASSERT_EQ(::mkfifo(socket.c_str(), 0600), 0); }},
             {"a link", [&] { std::filesystem::create_symlink("/dev/null", socket); }},
         }) {
        SCOPED_TRACE(name);
        std::error_code ec;
        std::filesystem::remove_all(socket, ec);
        make();
        auto second = URLIntake::start({"mosaro://dispatch/reload"}, 60.0);
        const auto* finished = std::get_if<URLIntake::Finished>(&second);
        ASSERT_NE(finished, nullptr);
        EXPECT_EQ(fmt::format("{}: {}", finished->status, finished->message), "1: the running instance cannot be reached: " + socket.string() + " exists and is not a socket");
    }
}

// The directory is swapped for another one right after its check, as a program that may
// rename entries in the runtime directory could: the lock and the socket still go into the
// directory that was checked, and the next start finds that lock taken.
TEST_F(RuntimeDirectoryTest, ASwapAfterTheCheckCannotRedirectTheLockOrTheSocket) {
    const auto checked = temp.path / "checked";
    const auto decoy = temp.path / "decoy";
    std::filesystem::create_directory(decoy);
    std::filesystem::permissions(decoy, std::filesystem::perms::owner_all);
    const auto swap = [&](const std::filesystem::path& directory) {
        std::filesystem::rename(directory, checked);
        std::filesystem::create_directory_symlink(decoy, directory);
    };
    auto first = URLIntake::start({}, 0.1, swap);
    auto* instance = std::get_if<URLIntake::BecomeInstance>(&first);
    ASSERT_NE(instance, nullptr);
    EXPECT_TRUE(std::filesystem::exists(checked / "instance-_7.lock"));
    EXPECT_FALSE(std::filesystem::exists(decoy / "instance-_7.lock"));
    auto held = app::InstanceLock::acquire(checked / "instance-_7.lock");
    ASSERT_TRUE(held);
    EXPECT_FALSE(*held);  // taken by the first start

    app::URLIntakeServer server(takeAll());
    ASSERT_TRUE(server.listen(instance->directory.fd.get(), instance->socketName, instance->socket));
    struct stat info {};
    EXPECT_EQ(::lstat((checked / "intake-_7.sock").c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_FALSE(std::filesystem::exists(decoy / "intake-_7.sock"));

    // A sender swapped the same way reaches the lock of the checked directory, not a free one
    // in the decoy, and so never becomes a second instance.
    std::filesystem::remove(directory());
    std::filesystem::rename(checked, directory());
    auto second = URLIntake::start({}, 0.1, swap);
    EXPECT_TRUE(std::holds_alternative<URLIntake::Finished>(second));
    EXPECT_FALSE(std::filesystem::exists(decoy / "instance-_7.lock"));
}

TEST(InstanceLockTest, OnlyOneHolderAtATime) {
    TemporaryDirectory temp;
    const auto file = temp.path / "instance.lock";
    auto first = app::InstanceLock::acquire(file);
    ASSERT_TRUE(first && *first);
    auto second = app::InstanceLock::acquire(file);
    ASSERT_TRUE(second);
    EXPECT_FALSE(*second);
    first->reset();
    auto third = app::InstanceLock::acquire(file);
    ASSERT_TRUE(third);
    EXPECT_TRUE(*third);
}

// A listener on the event loop and clients on other threads.
class IntakeServerTest : public ::testing::Test {
protected:
    std::filesystem::path socket() const { return URLIntake::socketPath(temp.path); }
    void startServer(app::URLIntakeServer::PeerCheck peerCheck = &URLIntake::peerUid) {
        server = std::make_unique<app::URLIntakeServer>(
            app::URLIntakeServer::Receiver{[this](std::size_t, std::size_t) { return accept; },
                                           [this](std::vector<std::string> urls) {
                                               received.insert(received.end(), urls.begin(), urls.end());
                                               ++messages;
                                               return true;
                                           }},
            std::move(peerCheck));
        auto listening = server->listen(socket());
        ASSERT_TRUE(listening) << listening.error();
    }
    // Runs `client` on its own thread while the loop serves; its result.
    template <typename F>
    auto serveWhile(F client) {
        std::atomic<bool> done = false;
        decltype(client()) result{};
        std::thread thread([&] {
            result = client();
            done = true;
        });
        const bool finished = QTest::qWaitFor([&] { return done.load(); }, 20000);
        thread.join();
        EXPECT_TRUE(finished);
        return result;
    }
    // Sends raw bytes as one connection and reads the answer line; then writes `confirmation`
    // when there is one (else ends its writing), and reads on until the listener closes.
    // The answer and what followed it.
    std::string sendRaw(const std::string& bytes, const std::optional<std::string>& confirmation = std::nullopt) {
        return serveWhile([&] { return rawExchange(bytes, confirmation); });
    }
    std::string rawExchange(const std::string& bytes, const std::optional<std::string>& confirmation) const {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socket().c_str(), sizeof(address.sun_path) - 1);
        std::string reply;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
            std::size_t sent = 0;
            while (sent < bytes.size()) {
                const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<std::size_t>(n);
            }
            if (!confirmation) ::shutdown(fd, SHUT_WR);
            char c;
            while (reply.find('\n') == std::string::npos && ::read(fd, &c, 1) == 1) reply += c;
            if (confirmation) {
                [[maybe_unused]] const ssize_t n = ::send(fd, confirmation->data(), confirmation->size(), MSG_NOSIGNAL);
                ::shutdown(fd, SHUT_WR);
            }
            char buffer[64];
            ssize_t n;
            while ((n = ::read(fd, buffer, sizeof(buffer))) > 0) reply.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(fd);
        return reply;
    }

    TemporaryDirectory temp;
    ScopedLogCapture log;
    std::unique_ptr<app::URLIntakeServer> server;
    std::vector<std::string> received;
    int messages = 0;
    bool accept = true;
};

TEST_F(IntakeServerTest, ForwardedURLsArriveInOrder) {
    startServer();
    std::vector<std::string> urls;
    for (int i = 0; i < 4000; ++i) urls.push_back(fmt::format("mosaro://dispatch/workspace?arg={}&n={}&pad={}", i % 9 + 1, i, std::string(300, 'x')));
    auto result = serveWhile([&] { return URLIntake::forward(socket(), urls); });
    EXPECT_TRUE(result) << result.error();
    EXPECT_EQ(received, urls);
    EXPECT_EQ(messages, 1);  // one call, one delivery, however large

    EXPECT_TRUE(QTest::qWaitFor([&] { return server->openConnections() == 0; }, 5000));
}

// The instance's queue has room for part of a call only: none of it is performed, the
// sender fails, and the same call is taken whole once there is room.
TEST_F(IntakeServerTest, ACallLargerThanTheFreeRoomIsRefusedWhole) {
    ManualScheduler loop;
    std::vector<std::string> handled;
    app::URLDeliveryQueue queue(loop, loop, [&](const std::string& url) { handled.push_back(url); });
    server = std::make_unique<app::URLIntakeServer>(queue);
    ASSERT_TRUE(server->listen(socket()));
    ASSERT_TRUE(queue.deliver(std::vector<std::string>(15000, "mosaro://dispatch/reload")));
    std::vector<std::string> call;
    for (int i = 0; i < 6000; ++i) call.push_back(fmt::format("mosaro://dispatch/workspace?arg={}", i % 9 + 1));

    auto result = serveWhile([&] { return URLIntake::forward(socket(), call); });
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "the running instance has no room for the URLs now (none of them was taken): try again later");
    EXPECT_EQ(queue.pending(), 15000u);
    while (loop.waiting() > 0) loop.runTurn();
    EXPECT_EQ(handled.size(), 15000u);

    handled.clear();
    result = serveWhile([&] { return URLIntake::forward(socket(), call); });
    ASSERT_TRUE(result) << result.error();
    while (loop.waiting() > 0) loop.runTurn();
    EXPECT_EQ(handled, call);
}

// Two calls that each fit into the free room of the queue, but not both: the first, taken
// and not confirmed yet, keeps its room, so the second hears "full" and its sender fails
// (it may try again) instead of both hearing "taken" and one of them being dropped.
TEST_F(IntakeServerTest, ACallAwaitingItsConfirmationKeepsItsRoom) {
    ManualScheduler loop;
    std::vector<std::string> handled;
    app::URLDeliveryQueue queue(loop, loop, [&](const std::string& url) { handled.push_back(url); });
    server = std::make_unique<app::URLIntakeServer>(queue);
    ASSERT_TRUE(server->listen(socket()));
    const std::vector<std::string> first(12000, "mosaro://dispatch/workspace?arg=2");
    const std::vector<std::string> second(12000, "mosaro://dispatch/workspace?arg=3");

    // The first sender reads its answer and confirms only when told to.
    std::atomic<bool> answered = false, confirm = false;
    std::string firstReply;
    bool firstConfirmed = false;
    std::thread firstSender([&] {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socket().c_str(), sizeof(address.sun_path) - 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
            std::string message;
            for (const auto& url : first) message += url + "\n";
            message += "\n";
            for (std::size_t sent = 0; sent < message.size();) {
                const ssize_t n = ::send(fd, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<std::size_t>(n);
            }
            char c;
            while (firstReply.find('\n') == std::string::npos && ::read(fd, &c, 1) == 1) firstReply += c;
            answered = true;
            while (!confirm) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            firstConfirmed = ::send(fd, "go\n", 3, MSG_NOSIGNAL) == 3;
            ::shutdown(fd, SHUT_WR);
            while (::read(fd, &c, 1) > 0) {
            }
        }
        ::close(fd);
    });
    std::expected<void, std::string> result = std::unexpected("the first call was not answered");
    if (QTest::qWaitFor([&] { return answered.load(); }, 10000)) result = serveWhile([&] { return URLIntake::forward(socket(), second); });
    confirm = true;
    EXPECT_TRUE(QTest::qWaitFor([&] { return server->openConnections() == 0; }, 10000));
    firstSender.join();
    EXPECT_EQ(firstReply, "taken\n");
    EXPECT_TRUE(firstConfirmed);
    while (loop.waiting() > 0) loop.runTurn();
    EXPECT_EQ(handled.size(), first.size());
    EXPECT_TRUE(handled == first) << "the first call is performed whole, nothing of the second";
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "the running instance has no room for the URLs now (none of them was taken): try again later");
}

TEST_F(IntakeServerTest, AFullQueueIsReportedToTheSender) {
    startServer();
    accept = false;
    EXPECT_EQ(sendRaw("mosaro://dispatch/reload\n\n"), "full\n");
    auto result = serveWhile([&] { return URLIntake::forward(socket(), {"mosaro://dispatch/reload"}); });
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "the running instance has no room for the URLs now (none of them was taken): try again later");
}

TEST_F(IntakeServerTest, TheSocketIsOursAloneWhateverTheUmask) {
    const mode_t previous = ::umask(0);
    startServer();
    ::umask(previous);
    struct stat info {};
    ASSERT_EQ(::lstat(socket().c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST_F(IntakeServerTest, TheSenderGivesNothingToAListenerOfAnotherUser) {
    startServer();
    const uid_t stranger = ::geteuid() + 4242;
    auto result = serveWhile([&] {
        return URLIntake::forward(socket(), {"mosaro://dispatch/workspace?arg=2"}, 5.0,
                                  [stranger](int) { return std::optional<uid_t>(stranger); });
    });
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), socket().string() + ": listener is not this user");
    // Unreadable credentials are no better.
    result = serveWhile([&] {
        return URLIntake::forward(socket(), {"mosaro://dispatch/workspace?arg=2"}, 5.0, [](int) { return std::optional<uid_t>(); });
    });
    EXPECT_FALSE(result);
    EXPECT_TRUE(QTest::qWaitFor([&] { return server->openConnections() == 0; }, 10000));
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(messages, 0);
}

TEST_F(IntakeServerTest, AnotherUsersConnectionIsRefusedBeforeAnythingIsRead) {
    const uid_t stranger = ::geteuid() + 4242;
    startServer([stranger](int) { return std::optional<uid_t>(stranger); });
    auto result = serveWhile([&] { return URLIntake::forward(socket(), {"mosaro://dispatch/workspace?arg=2"}); });
    EXPECT_FALSE(result);
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(log.lines(), (std::vector<std::string>{fmt::format("dispatch: URL intake: connection of user {} refused.", stranger)}));

    // A peer whose credentials cannot be read is no better.
    log.clear();
    server.reset();
    startServer([](int) { return std::optional<uid_t>(); });
    EXPECT_EQ(sendRaw("mosaro://dispatch/reload\n\n", "go\n"), "");
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"dispatch: URL intake: connection of an unknown user refused."}));
}

TEST_F(IntakeServerTest, OversizedAndMalformedMessagesAreRefusedWhole) {
    startServer();
    std::string oversized;
    while (oversized.size() <= messageCap) oversized += "mosaro://dispatch/reload\n";
    EXPECT_EQ(sendRaw(oversized + "\n"), "refused\n");
    const std::vector<std::string> malformed = {
        "mosaro://dispatch/reload\nmosaro://dispatch/\x01\n\n",  // a control character
        "mosaro://dispatch/reload",                                // cut short
        "mosaro://dispatch/reload\n",                              // cut short before its end
        "\n",                                                      // empty
        "mosaro://dispatch/reload\n\nmosaro://dispatch/exit\n\n",  // more than one message
    };
    for (const auto& message : malformed) EXPECT_EQ(sendRaw(message), "refused\n") << message;
    EXPECT_TRUE(received.empty());
    std::vector<std::string> expected = {"dispatch: URL intake: message over 4194304 bytes refused."};
    expected.insert(expected.end(), malformed.size(), "dispatch: URL intake: malformed message refused.");
    EXPECT_EQ(log.lines(), expected);
    // The listener serves on after them.
    EXPECT_EQ(sendRaw("mosaro://dispatch/reload\n\n", "go\n"), "taken\n");
    EXPECT_EQ(received, (std::vector<std::string>{"mosaro://dispatch/reload"}));
}

// "taken" is no promise: only a call whose sender then confirms that it still waits is
// performed. A sender that ends, says anything else, or confirms only after the instance
// stopped waiting (its write fails, so it ends with 1) leaves nothing performed. A
// confirmation that arrived while the instance stood still past its wait is kept: that
// sender ended with 0.
TEST_F(IntakeServerTest, ACallIsPerformedOnlyOnceItsSenderConfirmsIt) {
    startServer();
    struct Case {
        std::string name;
        std::optional<std::string> confirmation;
        bool performed;
    };
    const std::vector<Case> cases = {
        {"confirmed", "go\n", true},
        {"gone without confirming", std::nullopt, false},
        {"something else", "no\n", false},
        {"half of it", "g", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        received.clear();
        const std::string url = fmt::format("mosaro://dispatch/workspace?arg={}", ++n);
        EXPECT_EQ(sendRaw(url + "\n\n", c.confirmation), "taken\n");
        EXPECT_TRUE(QTest::qWaitFor([&] { return server->openConnections() == 0; }, 10000));
        EXPECT_EQ(received, c.performed ? std::vector<std::string>{url} : std::vector<std::string>{});
    }

    // Too late: the instance waited its few seconds and shut its reading side.
    received.clear();
    const bool lateConfirmationWritten = serveWhile([&] {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socket().c_str(), sizeof(address.sun_path) - 1);
        bool written = true;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
            const std::string message = "mosaro://dispatch/reload\n\n";
            [[maybe_unused]] const ssize_t sent = ::send(fd, message.data(), message.size(), MSG_NOSIGNAL);
            char reply[6];
            [[maybe_unused]] const ssize_t n = ::read(fd, reply, sizeof(reply));
            pollfd p{fd, POLLRDHUP, 0};
            ::poll(&p, 1, 20000);  // the instance closes the connection
            written = ::send(fd, "go\n", 3, MSG_NOSIGNAL) == 3;
        }
        ::close(fd);
        return written;
    });
    EXPECT_FALSE(lateConfirmationWritten);
    EXPECT_TRUE(received.empty());

    // The confirmation arrives while the instance stands still beyond its wait.
    std::atomic<bool> answered = false, loopStands = false, confirmed = false;
    std::thread sender([&] {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socket().c_str(), sizeof(address.sun_path) - 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
            const std::string message = "mosaro://dispatch/workspace?arg=9\n\n";
            [[maybe_unused]] const ssize_t sent = ::send(fd, message.data(), message.size(), MSG_NOSIGNAL);
            std::string reply;
            char c;
            while (reply.find('\n') == std::string::npos && ::read(fd, &c, 1) == 1) reply += c;
            answered = true;
            while (!loopStands) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            confirmed = ::send(fd, "go\n", 3, MSG_NOSIGNAL) == 3;
        }
        ::close(fd);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered.load(); }, 10000));
    loopStands = true;
    std::this_thread::sleep_for(std::chrono::seconds(URLIntake::connectionSeconds) + std::chrono::milliseconds(500));
    sender.join();
    EXPECT_TRUE(confirmed);
    EXPECT_TRUE(QTest::qWaitFor([&] { return server->openConnections() == 0; }, 10000));
    EXPECT_EQ(received, (std::vector<std::string>{"mosaro://dispatch/workspace?arg=9"}));
}

// An instance that stands still (stopped, or busy) while a sender's time runs out: the
// sender fails, and its call is not performed once the instance goes on; the sender's
// repetition is performed once.
TEST_F(IntakeServerTest, ACallWhoseSenderGaveUpIsNotPerformedLater) {
    startServer();
    const std::vector<std::string> call = {"mosaro://dispatch/workspace?arg=2"};
    std::expected<void, std::string> result;
    std::thread sender([&] { result = URLIntake::forward(socket(), call, 0.3); });
    sender.join();  // the loop stands meanwhile
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "no answer from the running instance within 0.3 s");
    EXPECT_TRUE(QTest::qWaitFor([&] { return server->openConnections() == 0; }, 10000));
    QTest::qWait(100);
    EXPECT_TRUE(received.empty());

    auto again = serveWhile([&] { return URLIntake::forward(socket(), call); });
    EXPECT_TRUE(again) << again.error();
    EXPECT_EQ(received, call);
}

// Fifty senders at once while the loop stands for a second: more than the instance serves
// at a time, but each waits for a free connection within its time, and every call is
// taken; never more connections are served at once than the limit.
TEST_F(IntakeServerTest, SendersBeyondTheConnectionLimitWaitForTheirTurn) {
    startServer();
    constexpr int senders = 50;
    std::vector<std::expected<void, std::string>> results(senders);
    std::atomic<int> done = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < senders; ++i)
        threads.emplace_back([&, i] {
            results[static_cast<std::size_t>(i)] = URLIntake::forward(socket(), {fmt::format("mosaro://dispatch/workspace?arg={}", i)});
            ++done;
        });
    std::this_thread::sleep_for(std::chrono::seconds(1));  // the loop stands
    std::size_t most = 0;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            most = std::max(most, server->openConnections());
            return done == senders && server->openConnections() == 0;  // the last confirmations read
        },
        30000));
    for (auto& thread : threads) thread.join();
    for (int i = 0; i < senders; ++i) EXPECT_TRUE(results[static_cast<std::size_t>(i)]) << i << ": " << results[static_cast<std::size_t>(i)].error();
    EXPECT_EQ(messages, senders);
    EXPECT_LE(most, URLIntake::maxConnections);
    std::sort(received.begin(), received.end());
    std::vector<std::string> expected;
    for (int i = 0; i < senders; ++i) expected.push_back(fmt::format("mosaro://dispatch/workspace?arg={}", i));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(received, expected);
}

TEST_F(IntakeServerTest, ListeningReplacesAStaleSocketButNoOtherFile) {
    {
        app::URLIntakeServer first(takeAll());
        ASSERT_TRUE(first.listen(socket()));
    }
    ASSERT_FALSE(std::filesystem::exists(socket()));  // a clean end removes it
    // One left behind by an instance that crashed: bound, then the process gone.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket().c_str(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(std::filesystem::exists(socket()));
    startServer();  // the stale one is replaced
    EXPECT_EQ(sendRaw("mosaro://dispatch/reload\n\n", "go\n"), "taken\n");

    server.reset();
    std::filesystem::create_directory(socket());
    app::URLIntakeServer blocked(takeAll());
    EXPECT_FALSE(blocked.listen(socket()));
}

// What `forward` answers, run in a child process so that a sender that blocks fails the test
// after 30 s instead of hanging it: "ok", the error text, or "<hangs>".
std::string forwardWithin30Seconds(const std::filesystem::path& socket, const std::vector<std::string>& urls, double patience) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return "<no pipe>";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        const auto result = URLIntake::forward(socket, urls, patience);
        const std::string text = result ? "ok" : result.error();
        [[maybe_unused]] const ssize_t n = ::write(fds[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string text;
    bool ended = false;
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
    pollfd p{pidfd, POLLIN, 0};
    ended = ::poll(&p, 1, 30000) == 1;
    ::close(pidfd);
    if (!ended) ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    char buffer[256];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof(buffer))) > 0) text.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    return ended ? text : "<hangs>";
}

// A listener that never takes its connections, as an instance that is stopped: whether its
// backlog has room, the message does not fit the socket's buffers, or the backlog is full,
// the sender gives up at its deadline and says so.
TEST(URLIntakeSender, GivesUpOnAListenerThatNeverAnswers) {
    TemporaryDirectory temp;
    int sockets = 0;
    std::vector<int> open;
    const auto listener = [&] {
        const auto path = temp.path / fmt::format("stopped{}.sock", sockets++);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        EXPECT_EQ(::listen(fd, 1), 0);
        open.push_back(fd);
        return std::make_pair(path, address);
    };
    const std::vector<std::string> small = {"mosaro://dispatch/reload"};
    const std::vector<std::string> large(60, std::string(60000, 'u'));  // far beyond a socket buffer
    const std::string expected = "no answer from the running instance within 0.3 s";

    EXPECT_EQ(forwardWithin30Seconds(listener().first, small, 0.3), expected);
    EXPECT_EQ(forwardWithin30Seconds(listener().first, large, 0.3), expected);

    const auto [path, address] = listener();
    for (int i = 0; i < 1000; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        open.push_back(fd);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
            ASSERT_EQ(errno, EAGAIN);
            break;
        }
    }
    EXPECT_EQ(forwardWithin30Seconds(path, small, 0.3), expected);
    for (const int fd : open) ::close(fd);
}

// ------------------------------------------------------------------ the queue

TEST(URLDeliveryQueueTest, AFloodIsHandledASliceATurnInArrivalOrder) {
    ManualScheduler loop;
    std::vector<std::string> handled;
    std::vector<std::size_t> perTurn;
    app::URLDeliveryQueue queue(loop, loop, [&](const std::string& url) { handled.push_back(url); });
    std::vector<std::string> first, second, expected;
    for (int i = 0; i < 3000; ++i) first.push_back(fmt::format("a{}", i));
    for (int i = 0; i < 2000; ++i) second.push_back(fmt::format("b{}", i));
    expected = first;
    expected.insert(expected.end(), second.begin(), second.end());
    ASSERT_TRUE(queue.deliver(first));
    EXPECT_TRUE(handled.empty());  // nothing runs inside the delivery
    std::size_t before = 0;
    int turns = 0;
    while (loop.waiting() > 0) {
        loop.runTurn();
        ++turns;
        perTurn.push_back(handled.size() - before);
        before = handled.size();
        if (turns == 3) {
            ASSERT_TRUE(queue.deliver(second));  // arrives while the first still drains
        }
    }
    EXPECT_EQ(handled, expected);
    for (const auto n : perTurn) {
        EXPECT_LE(n, app::URLDeliveryQueue::sliceSize);
    }
    EXPECT_EQ(queue.pending(), 0u);
}

TEST(URLDeliveryQueueTest, ASlowURLEndsItsSliceEarly) {
    ManualScheduler loop;
    int handled = 0;
    app::URLDeliveryQueue queue(loop, loop, [&](const std::string&) {
        ++handled;
        loop.advance(0.005);  // each URL takes 5 ms
    });
    ASSERT_TRUE(queue.deliver(std::vector<std::string>(10, "u")));
    loop.runTurn();
    EXPECT_EQ(handled, 2);  // 10 ms reached after the second
    while (loop.waiting() > 0) loop.runTurn();
    EXPECT_EQ(handled, 10);
}

TEST(URLDeliveryQueueTest, ADeliveryThatDoesNotFitIsRefusedWhole) {
    ManualScheduler loop;
    ScopedLogCapture log;
    std::vector<std::string> handled;
    app::URLDeliveryQueue queue(loop, loop, [&](const std::string& url) { handled.push_back(url); }, 5);
    ASSERT_TRUE(queue.deliver({"1", "2", "3"}));
    EXPECT_FALSE(queue.deliver({"4", "5", "6"}));
    EXPECT_TRUE(queue.deliver({"7", "8"}));
    while (loop.waiting() > 0) loop.runTurn();
    EXPECT_EQ(handled, (std::vector<std::string>{"1", "2", "3", "7", "8"}));
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"dispatch: URL queue full (3 waiting, 3 bytes) \u2014 3 URLs of 3 bytes refused."}));
}

TEST(URLDeliveryQueueTest, IsBoundedInBytesAsWell) {
    ManualScheduler loop;
    ScopedLogCapture log;
    std::size_t handled = 0;
    app::URLDeliveryQueue queue(loop, loop, [&](const std::string&) { ++handled; });
    const std::string url(65536, 'u');
    ASSERT_TRUE(queue.deliver(std::vector<std::string>(queueByteCap / url.size(), url)));  // exactly the cap
    EXPECT_EQ(queue.pendingBytes(), queueByteCap);
    EXPECT_FALSE(queue.deliver({"x"}));  // one byte more
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "dispatch: URL queue full (64 waiting, 4194304 bytes) \u2014 1 URLs of 1 bytes refused."}));
    while (loop.waiting() > 0) loop.runTurn();
    EXPECT_EQ(handled, 64u);
    EXPECT_EQ(queue.pendingBytes(), 0u);
    EXPECT_TRUE(queue.deliver({"x"}));  // room again once drained
}

}  // namespace
}  // namespace mosaro::testing
