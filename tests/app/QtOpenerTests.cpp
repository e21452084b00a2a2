// The desktop opener.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QTest>
#include <QUrl>

#include "app/QtOpener.hpp"

namespace mosaro::testing {
namespace {

// Records what the desktop services are asked to open.
class OpenRecorder final : public QObject {
    Q_OBJECT
public:
    // Holds the URLs in the order the handler received them; the checks at the end index into this
    // list.
    QList<QUrl> opened;
public Q_SLOTS:
    // The slot's name matches the "open" string given to setUrlHandler, which calls it by that
    // name.
    void open(const QUrl& url) { opened.push_back(url); }
};

TEST(QtOpenerTest, HandsURLsAndFilesToTheDesktop) {
    OpenRecorder recorder;
    // With these handlers set, QDesktopServices passes URLs of these three schemes to
    // recorder.open rather than to the system.
    for (const char* scheme : {"file", "mosaro", "x-apple.systempreferences"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &recorder, "open");
    app::QtOpener opener;
    EXPECT_TRUE(opener.openURL("mosaro://dispatch/workspace?arg=2"));
    EXPECT_TRUE(opener.openURL("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"));
    // This call fails and records nothing, since the size check expects exactly the three
    // successful opens.
    EXPECT_FALSE(opener.openURL("no scheme here"));
    // The space and the '#' must stay part of the path and not become a fragment: toLocalFile
    // below must return the same text.
    EXPECT_TRUE(opener.openPath("/tmp/a file#1.conf"));
    // The handlers are removed before any ASSERT, so a failing check cannot leave them installed.
    for (const char* scheme : {"file", "mosaro", "x-apple.systempreferences"}) QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    ASSERT_EQ(recorder.opened.size(), 3);
    EXPECT_EQ(recorder.opened[0].toString(), QStringLiteral("mosaro://dispatch/workspace?arg=2"));
    EXPECT_EQ(recorder.opened[1].scheme(), QStringLiteral("x-apple.systempreferences"));
    EXPECT_EQ(recorder.opened[2].toLocalFile(), QStringLiteral("/tmp/a file#1.conf"));
}

}  // namespace
}  // namespace mosaro::testing

#include "QtOpenerTests.moc"
