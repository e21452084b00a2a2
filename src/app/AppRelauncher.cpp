/*
 * Restarts the program by spawning a detached /bin/sh helper. The helper checks with kill -0 every
 * 0.1 s until this process id is gone, then starts the quoted executable in the background with
 * its output discarded. Only after the helper is running is the engine sent its normal exit
 * command, so windows come back before the process ends. If the spawn fails, the reason is logged
 * and the application keeps running.
 */
#include "app/AppRelauncher.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <QCoreApplication>

#include <csignal>
#include <cstring>

#include <fmt/format.h>

#include "core/config/ConfigEditorCommand.hpp"
#include "core/support/MosaroLog.hpp"
#include "engine/WindowManager.hpp"

extern char** environ;

namespace mosaro::app {

std::string AppRelauncher::quoted(std::string_view text) { return ConfigEditorCommand::shellQuoted(text); }

std::string AppRelauncher::launchPart(std::string_view executable) { return quoted(executable) + " >/dev/null 2>&1 &"; }

std::string AppRelauncher::script(pid_t pid, std::string_view launchPart) {
    // For pid 42 the script reads: while /bin/kill -0 42 2>/dev/null; do /bin/sleep 0.1; done;
    // followed by the launch part.
    return fmt::format("while /bin/kill -0 {} 2>/dev/null; do /bin/sleep 0.1; done; {}", pid, launchPart);
}

std::expected<pid_t, std::string> AppRelauncher::startHelper(const std::string& script) {
    const char* argv[] = {"/bin/sh", "-c", script.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The helper's stdin comes from /dev/null, not from this process's terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own session: the terminal's hang-up that may end us must not end the helper.
    sigset_t defaults;
    sigemptyset(&defaults);
    // These signals start with default handling in the helper, not with any disposition this
    // process set.
    for (const int s : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) sigaddset(&defaults, s);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    // posix_spawn returns an error number instead of setting errno; that number is turned into the
    // message.
    const int error = posix_spawn(&pid, argv[0], &actions, &attributes, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) return std::unexpected(std::string(std::strerror(error)));
    return pid;
}

void AppRelauncher::relaunch(WindowManager& manager) {
    // Falls back to argv[0] when the platform reports no executable path.
    std::string executable = manager.platform().application.executablePath();
    if (executable.empty() && !QCoreApplication::arguments().isEmpty())
        executable = QCoreApplication::arguments().constFirst().toStdString();
    const pid_t self = manager.platform().application.processIdentifier();
    auto helper = startHelper(script(self, launchPart(executable)));
    if (!helper) {
        MosaroLog::windows.error("relaunch helper could not start: " + helper.error());
        return;
    }
    MosaroLog::windows.info(fmt::format("relaunching Mosaro via helper PID {}", *helper));
    // Exiting comes last: the helper waits for this pid to disappear, so it must already be
    // running.
    manager.perform(Command::exit(), OperationSource::statusMenu);
}

}  // namespace mosaro::app
