// The application `mosaro` itself. The `mosaro` command (launcher/main.cpp) starts it when
// no instance runs on this display; started directly, it makes the same checks itself: it
// hands its URLs over to a running instance and ends, or becomes the instance.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <QApplication>

#include "app/AppIcon.hpp"
#include "app/AppPlatform.hpp"
#include "app/InstanceSelection.hpp"
#include "app/MosaroApp.hpp"
#include "app/QtTranslations.hpp"
#include "app/StandardDescriptors.hpp"
#include "app/URLIntake.hpp"
#include "core/config/ConfigLocation.hpp"
#include "core/support/MosaroLog.hpp"

using namespace mosaro;

int main(int argc, char** argv) {
    app::openClosedStandardDescriptors();
    // Writes to a vanished peer (URL intake, children's pipes) fail with EPIPE instead.
    std::signal(SIGPIPE, SIG_IGN);

    const std::vector<std::string> urls = app::URLIntake::commandLineURLs(argc, argv);
    auto start = app::URLIntake::start(urls);
    if (const auto* finished = std::get_if<app::URLIntake::Finished>(&start)) {
        if (!finished->message.empty()) std::fprintf(stderr, "mosaro: %s\n", finished->message.c_str());
        return finished->status;
    }
    auto* instance = std::get_if<app::URLIntake::BecomeInstance>(&start);

    // Started to handle URLs: like a delivery to a running instance, the call returns as soon
    // as the URLs are in the application's hands, and the application goes on in the
    // background. (Callers such as xdg-open and mosaro-mcp wait for the call to end.)
    int readyPipe = -1;
    if (instance && !urls.empty()) {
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

    // The display's selection is taken before anything of the desktop is touched; when
    // another instance owns it, perhaps started in another environment, this start manages
    // nothing. (After the fork: the selection lives as long as the connection that took it.)
    std::unique_ptr<app::InstanceSelection> selection;
    {
        auto acquired = app::InstanceSelection::acquire();
        if (auto refused = app::InstanceSelection::verdict(start, urls, acquired.state)) {
            std::fprintf(stderr, "mosaro: %s\n", refused->message.c_str());
            return refused->status;
        }
        selection = std::move(acquired.selection);
    }
    if (const auto* alone = std::get_if<app::URLIntake::RunAlone>(&start))
        MosaroLog::dispatch.error("URL intake unavailable: " + alone->reason);

    // What follows "--" are URLs, none of them for Qt.
    int qtArgc = argc;
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--") {
            qtArgc = i;
            break;
        }
    const QByteArray userPlatform = qgetenv("QT_QPA_PLATFORM");
    const bool offscreen = app::AppPlatform::chooseQtPlatform();
    QApplication application(qtArgc, argv);
    // The programs Mosaro starts choose their platform for themselves.
    if (offscreen) {
        if (userPlatform.isEmpty()) qunsetenv("QT_QPA_PLATFORM");
        else qputenv("QT_QPA_PLATFORM", userPlatform);
    }
    QApplication::setApplicationName(QStringLiteral("Mosaro"));
    QApplication::setApplicationVersion(QStringLiteral(MOSARO_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("mosaro"));
    QApplication::setWindowIcon(app::AppIcon::icon());
    app::installQtGermanTexts();
    // Windows come and go; the application lives in the tray until it is quit.
    QApplication::setQuitOnLastWindowClosed(false);

    auto platform = app::AppPlatform::create();
    app::MosaroApp mosaro(platform->platform(), ConfigLocation::directory());
    if (instance) {
        // Holding the lock, this is the one instance even when it cannot listen.
        if (auto listening = mosaro.listen(*instance); !listening)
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
