// mosaro [URL…]: the application, or the hand-over of URLs to the instance already running.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <QApplication>

#include "app/AppIcon.hpp"
#include "app/AppPlatform.hpp"
#include "app/MosaroApp.hpp"
#include "app/QtTranslations.hpp"
#include "app/URLIntake.hpp"
#include "core/config/ConfigLocation.hpp"
#include "core/support/MosaroLog.hpp"

using namespace mosaro;

int main(int argc, char** argv) {
    // Writes to a vanished peer (URL intake, children's pipes) fail with EPIPE instead.
    std::signal(SIGPIPE, SIG_IGN);

    // Options ("-platform offscreen", ...) are Qt's; everything else is a URL.
    static const std::set<std::string> optionsWithValue = {
        "-platform", "-platformpluginpath", "-platformtheme", "-plugin", "-qwindowgeometry", "-qwindowicon",
        "-qwindowtitle", "-session", "-style", "-stylesheet", "-display", "-geometry", "-title", "-name"};
    std::vector<std::string> urls;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.starts_with('-')) {
            if (optionsWithValue.contains(argument)) ++i;
            continue;
        }
        urls.push_back(argument);
    }

    std::optional<app::InstanceLock> lock;
    std::filesystem::path runtimeDirectory;
    if (auto directory = app::URLIntake::runtimeDirectory(); !directory) {
        MosaroLog::dispatch.error("URL intake unavailable: " + directory.error());
    } else {
        runtimeDirectory = *directory;
        auto acquired = app::InstanceLock::acquire(runtimeDirectory);
        if (!acquired) {
            MosaroLog::dispatch.error("URL intake unavailable: " + acquired.error());
        } else if (!*acquired) {
            // Another instance runs: it gets the URLs, this process ends.
            auto forwarded = app::URLIntake::forward(app::URLIntake::socketPath(runtimeDirectory), urls);
            if (!forwarded) {
                std::fprintf(stderr, "mosaro: %s\n", forwarded.error().c_str());
                return 1;
            }
            return 0;
        } else {
            lock = std::move(*acquired);
        }
    }

    // Started to handle URLs: like a delivery to a running instance, the call returns as soon
    // as the URLs are in the application's hands, and the application goes on in the
    // background. (Callers such as xdg-open and mosaro-mcp wait for the call to end.)
    int readyPipe = -1;
    if (lock && !urls.empty()) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) == 0) {
            const pid_t child = ::fork();
            if (child > 0) {
                ::close(fds[1]);
                char ready = 0;
                ssize_t n;
                while ((n = ::read(fds[0], &ready, 1)) < 0 && errno == EINTR) {
                }
                return n == 1 ? 0 : 1;  // nothing read: the application did not come up
            }
            if (child == 0) {
                ::close(fds[0]);
                ::setsid();  // the caller's terminal or session ending does not end us
                readyPipe = fds[1];
            } else {
                ::close(fds[0]);
                ::close(fds[1]);
            }
        }
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Mosaro"));
    QApplication::setApplicationVersion(QStringLiteral(MOSARO_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("mosaro"));
    QApplication::setWindowIcon(app::AppIcon::icon());
    app::installQtGermanTexts();
    // Windows come and go; the application lives in the tray until it is quit.
    QApplication::setQuitOnLastWindowClosed(false);

    auto platform = app::AppPlatform::create();
    app::MosaroApp mosaro(platform->platform(), ConfigLocation::directory());
    if (lock) {
        if (auto listening = mosaro.listen(app::URLIntake::socketPath(runtimeDirectory)); !listening)
            MosaroLog::dispatch.error("URL intake unavailable: " + listening.error());
    }
    mosaro.launch();
    mosaro.open(urls);
    if (readyPipe >= 0) {
        [[maybe_unused]] const ssize_t n = ::write(readyPipe, "1", 1);
        ::close(readyPipe);
    }
    const int status = mosaro.run();
    platform->settle();
    return status;
}
