// The engine on an X display, without the application around it: it manages the windows of
// the running window manager's clients until SIGTERM or SIGINT, then gives every window back
// (the engine's stop) and exits. For the X11 tests and the headless demo.
//
//   mosaro-x11-driver [--display NAME] [--config-dir DIR] [--commands]
//
// With --commands every line on standard input is one command as remote control writes it
// ("workspace, 2"); "status" prints the engine's summary and "quit" ends the run. Each line
// is answered on standard output: "ok <command>", "error <message>" or the summary.
// "ready" is printed once the engine has started.

#include <sys/signalfd.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "core/config/ConfigLocation.hpp"
#include "core/dispatch/CommandParser.hpp"
#include "core/support/MosaroLog.hpp"
#include "core/support/Text.hpp"
#include "engine/WindowManager.hpp"
#include "platform/HeadlessPanelService.hpp"
#include "platform/linux/LoopApplicationService.hpp"
#include "platform/linux/PollLoop.hpp"
#include "platform/linux/PosixProcessService.hpp"
#include "platform/linux/SilentSoundService.hpp"
#include "platform/linux/XdgOpener.hpp"
#include "platform/x11/X11Platform.hpp"

using namespace mosaro;
using namespace mosaro::platform;

namespace {

// Starting at login is the application's business.
class NoLoginItem final : public LoginItemService {
public:
    LoginItemStatus status() override { return LoginItemStatus::notFound; }
    std::expected<void, std::string> setEnabled(bool) override {
        return std::unexpected(std::string("the driver has no login item"));
    }
};

void say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    std::string display;
    std::filesystem::path configDirectory;
    bool commands = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--display" && i + 1 < argc) display = argv[++i];
        else if (arg == "--config-dir" && i + 1 < argc) configDirectory = argv[++i];
        else if (arg == "--commands") commands = true;
        else {
            std::fprintf(stderr, "usage: %s [--display NAME] [--config-dir DIR] [--commands]\n", argv[0]);
            return 2;
        }
    }
    if (configDirectory.empty()) configDirectory = ConfigLocation::directory();

    // SIGTERM and SIGINT arrive as readable data on the main loop.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    int signalFd = signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);

    PollLoop loop;
    auto x11 = x11::X11Platform::connect(loop, display);
    if (!x11) {
        std::fprintf(stderr, "mosaro-x11-driver: %s\n", x11.error().c_str());
        return 1;
    }
    (*x11)->connection().setBrokenHandler([&loop] { loop.quit(); });

    XdgOpener opener(loop);
    PosixProcessService processes(loop);
    NoLoginItem loginItem;
    SilentSoundService sound;
    HeadlessPanelService panels;
    LoopApplicationService application(loop);
    WindowManager engine((*x11)->platform({opener, processes, loginItem, sound, application, panels}), configDirectory);

    Subscription signalWatch;
    if (signalFd >= 0)
        signalWatch = loop.watch(signalFd, POLLIN, [&](short) {
            signalfd_siginfo info;
            while (read(signalFd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {}
            loop.quit();
        });

    std::string pending;
    Subscription input;
    if (commands)
        input = loop.watch(STDIN_FILENO, POLLIN, [&](short revents) {
            char buffer[4096];
            ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0) {
                if (n == 0 || (revents & (POLLHUP | POLLERR))) input.reset();  // end of input: keep running
                return;
            }
            pending.append(buffer, static_cast<std::size_t>(n));
            for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
                std::string line = text::trim(pending.substr(0, end));
                pending.erase(0, end + 1);
                if (line.empty()) continue;
                if (line == "quit") {
                    loop.quit();
                } else if (line == "status") {
                    say(engine.statusSummary());
                } else if (auto command = CommandParser::parseTail(line)) {
                    engine.perform(*command, OperationSource::remoteControl);
                    say("ok " + command->description());
                } else {
                    say("error " + command.error().description());
                }
            }
        });

    engine.start();
    say("ready");
    loop.run();
    engine.stop();
    // The windows go back with requests to the window manager: make sure they left.
    (*x11)->connection().sync();
    say("stopped");
    if (signalFd >= 0) close(signalFd);
    return 0;
}
