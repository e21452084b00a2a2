/*
 * Opens URLs and paths with the desktop's handlers. A file is revealed through the freedesktop
 * FileManager1 D-Bus service, and when that service is absent or the call cannot be sent, its
 * folder is opened instead.
 */
#include "app/QtOpener.hpp"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QUrl>

#include <filesystem>

namespace mosaro::app {

bool QtOpener::openURL(const std::string& url) {
    const QUrl parsed = QUrl(QString::fromStdString(url), QUrl::StrictMode);
    // Strings that strict parsing rejects, and those without a scheme such as a bare word, are
    // refused before the desktop is asked.
    if (!parsed.isValid() || parsed.scheme().isEmpty()) return false;
    return QDesktopServices::openUrl(parsed);
}

bool QtOpener::openPath(const std::string& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

bool QtOpener::revealPath(const std::string& path) {
    static const QString service = QStringLiteral("org.freedesktop.FileManager1");
    auto bus = QDBusConnection::sessionBus();
    if (bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(service)) {
        QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"), service,
                                                           QStringLiteral("ShowItems"));
        // ShowItems takes a list of file URIs and a startup id, which is left empty here.
        call << QStringList{QUrl::fromLocalFile(QString::fromStdString(path)).toString()} << QString();
        // True once the message is sent, not once the file manager has shown the item.
        if (bus.send(call)) return true;
    }
    // The fallback opens the parent directory: "/tmp/a.txt" opens "/tmp".
    return openPath(std::filesystem::path(path).parent_path().string());
}

}  // namespace mosaro::app
