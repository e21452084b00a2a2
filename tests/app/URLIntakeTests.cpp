// The hand-over of URLs between `mosaro` processes and the queue that feeds them to the
// gate: message checks, the private directory, the one-instance lock, forwarding over the
// socket, refusal of other users and of bad messages, and a flood that keeps its order
// without holding the event loop.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QTest>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <fmt/format.h>

#include "app/URLDeliveryQueue.hpp"
#include "app/URLIntake.hpp"
#include "app/ManualScheduler.hpp"
#include "core/support/MosaroLog.hpp"

namespace mosaro::testing {
namespace {

using app::URLIntake;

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

TEST(URLIntakeMessages, OnlyCompleteMessagesOfCleanURLsAreRead) {
    EXPECT_EQ(URLIntake::parseMessage("mosaro://dispatch/reload\n"), (std::vector<std::string>{"mosaro://dispatch/reload"}));
    EXPECT_EQ(URLIntake::parseMessage("a b\nmosaro://x?y=ä\n"), (std::vector<std::string>{"a b", "mosaro://x?y=ä"}));
    const std::string longest(URLIntake::maxURLBytes, 'u');
    EXPECT_EQ(URLIntake::parseMessage(longest + "\n"), (std::vector<std::string>{longest}));

    const std::vector<std::string> malformed = {
        "",                                   // nothing
        "mosaro://dispatch/reload",           // cut short: no final line feed
        "\n",                                 // an empty URL
        "a\n\nb\n",                           // an empty URL between two
        std::string("a\0b\n", 4),             // NUL
        "a\rb\n", "a\x01\n", "a\x7f\n",       // control characters
        "\xff\xfe\n", "\xc3\n",               // not UTF-8
        std::string(URLIntake::maxURLBytes + 1, 'u') + "\n",
    };
    for (const auto& m : malformed) EXPECT_EQ(URLIntake::parseMessage(m), std::nullopt) << m.size() << " bytes";

    std::string tooLong;
    while (tooLong.size() <= URLIntake::maxMessageBytes) tooLong += std::string(1000, 'u') + "\n";
    EXPECT_EQ(URLIntake::parseMessage(tooLong), std::nullopt);
}

TEST(URLIntakeMessages, AHandOverIsSplitIntoMessagesInOrder) {
    std::vector<std::string> urls;
    for (int i = 0; i < 3000; ++i) urls.push_back(fmt::format("mosaro://dispatch/workspace?arg={}&pad={}", i % 10 + 1, std::string(500, 'p')));
    auto messages = URLIntake::messages(urls);
    ASSERT_TRUE(messages);
    ASSERT_GT(messages->size(), 1u);
    std::vector<std::string> back;
    for (const auto& m : *messages) {
        EXPECT_LE(m.size(), URLIntake::maxMessageBytes);
        auto part = URLIntake::parseMessage(m);
        ASSERT_TRUE(part);
        back.insert(back.end(), part->begin(), part->end());
    }
    EXPECT_EQ(back, urls);
    // A URL that no message can carry fails the hand-over instead of turning into two.
    EXPECT_FALSE(URLIntake::messages({"mosaro://dispatch/reload", "mosaro://a\nmosaro://b"}));
}

class RuntimeDirectoryTest : public ::testing::Test {
protected:
    RuntimeDirectoryTest() {
        if (const char* v = std::getenv("XDG_RUNTIME_DIR")) saved_ = v;
        ::setenv("XDG_RUNTIME_DIR", temp.path.c_str(), 1);
    }
    ~RuntimeDirectoryTest() override {
        if (saved_) ::setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
        else ::unsetenv("XDG_RUNTIME_DIR");
    }
    TemporaryDirectory temp;

private:
    std::optional<std::string> saved_;
};

TEST_F(RuntimeDirectoryTest, IsCreatedPrivateAndRefusedWhenOthersCanEnter) {
    const mode_t previous = ::umask(0);  // a careless umask must not open the directory
    auto directory = URLIntake::runtimeDirectory();
    ::umask(previous);
    ASSERT_TRUE(directory) << directory.error();
    EXPECT_EQ(*directory, temp.path / "mosaro");
    struct stat info {};
    ASSERT_EQ(::stat(directory->c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(URLIntake::runtimeDirectory());  // an existing private one is fine

    ::chmod(directory->c_str(), 0750);
    EXPECT_FALSE(URLIntake::runtimeDirectory());
    ::chmod(directory->c_str(), 0700);

    // A link in its place is not followed.
    std::filesystem::remove(*directory);
    std::filesystem::create_directory(temp.path / "elsewhere");
    ::chmod((temp.path / "elsewhere").c_str(), 0700);
    std::filesystem::create_directory_symlink(temp.path / "elsewhere", *directory);
    EXPECT_FALSE(URLIntake::runtimeDirectory());
}

TEST(InstanceLockTest, OnlyOneHolderAtATime) {
    TemporaryDirectory temp;
    auto first = app::InstanceLock::acquire(temp.path);
    ASSERT_TRUE(first && *first);
    auto second = app::InstanceLock::acquire(temp.path);
    ASSERT_TRUE(second);
    EXPECT_FALSE(*second);
    first->reset();
    auto third = app::InstanceLock::acquire(temp.path);
    ASSERT_TRUE(third);
    EXPECT_TRUE(*third);
}

// A listener on the event loop and clients on other threads.
class IntakeServerTest : public ::testing::Test {
protected:
    std::filesystem::path socket() const { return URLIntake::socketPath(temp.path); }
    void startServer(app::URLIntakeServer::PeerCheck peerCheck = &URLIntake::peerUid) {
        server = std::make_unique<app::URLIntakeServer>(
            [this](std::vector<std::string> urls) {
                received.insert(received.end(), urls.begin(), urls.end());
                ++messages;
                return accept;
            },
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
    // Sends raw bytes as one connection; the answer.
    std::string sendRaw(const std::string& bytes) {
        return serveWhile([&] {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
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
                ::shutdown(fd, SHUT_WR);
                char buffer[64];
                ssize_t n;
                while ((n = ::read(fd, buffer, sizeof(buffer))) > 0) reply.append(buffer, static_cast<std::size_t>(n));
            }
            ::close(fd);
            return reply;
        });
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
    EXPECT_GT(messages, 1);  // more than one message's worth, still in order
    EXPECT_TRUE(QTest::qWaitFor([&] { return server->openConnections() == 0; }, 5000));
}

TEST_F(IntakeServerTest, AFullQueueIsReportedToTheSender) {
    startServer();
    accept = false;
    auto result = serveWhile([&] { return URLIntake::forward(socket(), {"mosaro://dispatch/reload"}); });
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "the running instance refused the URLs");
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
    EXPECT_EQ(sendRaw("mosaro://dispatch/reload\n"), "");
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"dispatch: URL intake: connection of an unknown user refused."}));
}

TEST_F(IntakeServerTest, OversizedAndMalformedMessagesAreRefusedWhole) {
    startServer();
    std::string oversized;
    while (oversized.size() <= URLIntake::maxMessageBytes) oversized += "mosaro://dispatch/reload\n";
    EXPECT_EQ(sendRaw(oversized), "refused\n");
    EXPECT_EQ(sendRaw("mosaro://dispatch/reload\nmosaro://dispatch/\x01\n"), "refused\n");
    EXPECT_EQ(sendRaw("mosaro://dispatch/reload"), "refused\n");  // cut short
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               fmt::format("dispatch: URL intake: message over {} bytes refused.", URLIntake::maxMessageBytes),
                               "dispatch: URL intake: malformed message refused.",
                               "dispatch: URL intake: malformed message refused.",
                           }));
    // The listener serves on after them.
    EXPECT_EQ(sendRaw("mosaro://dispatch/reload\n"), "ok\n");
    EXPECT_EQ(received, (std::vector<std::string>{"mosaro://dispatch/reload"}));
}

TEST_F(IntakeServerTest, ListeningReplacesAStaleSocketButNoOtherFile) {
    {
        app::URLIntakeServer first([](std::vector<std::string>) { return true; });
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
    EXPECT_EQ(sendRaw("mosaro://dispatch/reload\n"), "ok\n");

    server.reset();
    std::filesystem::create_directory(socket());
    app::URLIntakeServer blocked([](std::vector<std::string>) { return true; });
    EXPECT_FALSE(blocked.listen(socket()));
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
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"dispatch: URL queue full (3 waiting) \u2014 3 URLs refused."}));
}

}  // namespace
}  // namespace mosaro::testing
