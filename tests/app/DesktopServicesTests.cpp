// Child processes on the event loop and the desktop opener.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QTest>
#include <QUrl>

#include <csignal>
#include <filesystem>
#include <optional>

#include "app/QtOpener.hpp"
#include "app/QtProcessService.hpp"

namespace mosaro::testing {
namespace {

using app::QtProcessService;
using platform::ChildResult;
using platform::ChildSpec;

// Runs one child to its end on the loop.
std::optional<ChildResult> runToEnd(QtProcessService& service, ChildSpec spec) {
    std::optional<ChildResult> result;
    service.run(spec, [&](ChildResult r) { result = std::move(r); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 20000));
    return result;
}

ChildSpec shell(const std::string& script) { return {"/bin/sh", {"-c", script}, {}, true}; }

TEST(QtProcessServiceTest, ReportsStatusErrorOutputSignalAndStartFailure) {
    QtProcessService service;
    auto failing = runToEnd(service, shell("echo to-stdout; echo 'to stderr' >&2; exit 3"));
    ASSERT_TRUE(failing);
    EXPECT_EQ(failing->exitStatus, 3);
    EXPECT_FALSE(failing->killedBySignal);
    EXPECT_EQ(failing->errorOutput, "to stderr\n");  // standard output is discarded

    auto killed = runToEnd(service, shell("kill -TERM $$"));
    ASSERT_TRUE(killed);
    EXPECT_TRUE(killed->killedBySignal);
    EXPECT_EQ(killed->exitStatus, SIGTERM);

    auto missing = runToEnd(service, {"/nonexistent/program", {}, {}, true});
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->spawnFailed);

    // In its working directory, and only the tail of a flood of error output is kept.
    auto flood = runToEnd(service, {"/bin/sh", {"-c", "pwd >&2; head -c 100000 /dev/zero | tr '\\0' x >&2; echo END >&2"}, "/tmp", true});
    ASSERT_TRUE(flood);
    EXPECT_EQ(flood->exitStatus, 0);
    EXPECT_EQ(flood->errorOutput.size(), QtProcessService::maxErrorOutput);
    EXPECT_TRUE(flood->errorOutput.ends_with("xxxEND\n"));
    EXPECT_EQ(service.runningCount(), 0u);
}

TEST(QtProcessServiceTest, WaitsForWhoeverHoldsTheErrorPipe) {
    QtProcessService service;
    // The shell ends at once; the background child keeps the pipe until it has written.
    auto result = runToEnd(service, shell("(sleep 0.3; echo late >&2) & exit 0"));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->errorOutput, "late\n");
}

TEST(QtProcessServiceTest, ChildrenStartWithDefaultSignalsInTheirOwnSession) {
    QtProcessService service;
    // The test program ignores SIGPIPE as the application does; the child must not.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    // SIGPIPE is signal 13: bit 0x1000 of the ignored set.
    auto result = runToEnd(service, shell("ignored=$(awk '/^SigIgn/ {print $2}' /proc/$$/status); [ $((0x$ignored & 0x1000)) -eq 0 ] && "
                                          "test \"$(cut -d' ' -f6 /proc/$$/stat)\" = $$"));
    std::signal(SIGPIPE, previous);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->exitStatus, 0) << result->errorOutput;
}

TEST(QtProcessServiceTest, ExecutablesAndEnvironment) {
    QtProcessService service;
    EXPECT_TRUE(service.isExecutable("/bin/sh"));
    EXPECT_FALSE(service.isExecutable("/etc/passwd"));
    EXPECT_FALSE(service.isExecutable("/tmp"));
    EXPECT_FALSE(service.isExecutable("/nonexistent"));
    ::setenv("MOSARO_TEST_VALUE", "a b", 1);
    EXPECT_EQ(service.environment("MOSARO_TEST_VALUE"), "a b");
    ::unsetenv("MOSARO_TEST_VALUE");
    EXPECT_EQ(service.environment("MOSARO_TEST_VALUE"), std::nullopt);
}

// Records what the desktop services are asked to open.
class OpenRecorder final : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl& url) { opened.push_back(url); }
};

TEST(QtOpenerTest, HandsURLsAndFilesToTheDesktop) {
    OpenRecorder recorder;
    for (const char* scheme : {"file", "mosaro", "x-apple.systempreferences"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &recorder, "open");
    app::QtOpener opener;
    EXPECT_TRUE(opener.openURL("mosaro://dispatch/workspace?arg=2"));
    EXPECT_TRUE(opener.openURL("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"));
    EXPECT_FALSE(opener.openURL("no scheme here"));
    EXPECT_TRUE(opener.openPath("/tmp/a file#1.conf"));
    for (const char* scheme : {"file", "mosaro", "x-apple.systempreferences"}) QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    ASSERT_EQ(recorder.opened.size(), 3);
    EXPECT_EQ(recorder.opened[0].toString(), QStringLiteral("mosaro://dispatch/workspace?arg=2"));
    EXPECT_EQ(recorder.opened[1].scheme(), QStringLiteral("x-apple.systempreferences"));
    EXPECT_EQ(recorder.opened[2].toLocalFile(), QStringLiteral("/tmp/a file#1.conf"));
}

}  // namespace
}  // namespace mosaro::testing

#include "DesktopServicesTests.moc"
