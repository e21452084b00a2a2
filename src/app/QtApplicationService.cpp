/*
 * Implements the application service with Qt and Linux. Termination is queued onto the event loop,
 * and the process's identity comes from getpid and /proc/self/exe.
 */
#include "app/QtApplicationService.hpp"

#include <unistd.h>

#include <QCoreApplication>
#include <QMetaObject>

#include <filesystem>

namespace mosaro::app {

void QtApplicationService::requestTermination() {
    // Without a QCoreApplication the request is dropped. The queued call runs only once the loop
    // processes events.
    if (auto* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
}

pid_t QtApplicationService::processIdentifier() { return ::getpid(); }

std::string QtApplicationService::executablePath() {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Any error reading the link gives the empty string.
    return ec ? std::string() : path.string();
}

}  // namespace mosaro::app
