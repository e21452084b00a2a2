/*
 * Starts the opener program once per request with posix_spawnp and a two-element argument vector,
 * and keeps each child in `running_` until the main loop reaps it. `start` spawns the child, then
 * asks the loop to call `reap` either when the process descriptor turns readable or after a
 * 0.25-second timer. `reap` drops the entry once waitpid reports the child. `openURL`, `openPath`
 * and `revealPath` only choose the argument. The loop callbacks capture `this` and change the map,
 * so all of it belongs to the loop's thread.
 */
#include "platform/linux/XdgOpener.hpp"

#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <csignal>
#include <cstring>
#include <filesystem>

#include "core/support/MosaroLog.hpp"

extern char** environ;

namespace mosaro::platform {

XdgOpener::XdgOpener(PollLoop& loop, std::string program) : loop_(loop), program_(std::move(program)) {}

XdgOpener::~XdgOpener() {
    // Resetting the subscription first keeps the loop from calling back into a dying object;
    // waitpid with WNOHANG does not block, so a child still running is left unreaped.
    for (auto& [pid, child] : running_) {
        child.watch.reset();
        if (child.pidfd >= 0) close(child.pidfd);
        waitpid(pid, nullptr, WNOHANG);
    }
}

bool XdgOpener::openURL(const std::string& url) { return start(url); }

bool XdgOpener::openPath(const std::string& path) { return start(path); }

bool XdgOpener::revealPath(const std::string& path) {
    // A bare name such as "notes.txt" has an empty parent, so "." is opened instead; "/tmp/a.txt"
    // opens "/tmp".
    auto folder = std::filesystem::path(path).parent_path();
    return start(folder.empty() ? std::string(".") : folder.string());
}

bool XdgOpener::start(const std::string& argument) {
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The child starts with no blocked signals and default dispositions, whatever the
    // main loop set up for itself (signal descriptors block SIGTERM and SIGINT).
    sigset_t empty;
    sigemptyset(&empty);
    posix_spawnattr_setsigmask(&attributes, &empty);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int s : {SIGPIPE, SIGTERM, SIGINT, SIGCHLD}) sigaddset(&defaults, s);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input and output go to /dev/null, while standard error stays inherited, so the
    // opener's complaints still reach this process's error output.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);

    std::vector<char*> argv{const_cast<char*>(program_.c_str()), const_cast<char*>(argument.c_str()), nullptr};
    pid_t pid = 0;
    int error = posix_spawnp(&pid, program_.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // A failed spawn leaves no child, so nothing is recorded and the caller gets false.
    if (error != 0) {
        MosaroLog::dispatch.error("could not start " + program_ + ": " + std::strerror(error));
        return false;
    }

    Child child;
    child.pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (child.pidfd >= 0) {
        child.watch = loop_.watch(child.pidfd, POLLIN, [this, pid](short) { reap(pid); });
    } else {
        // Kernels without process descriptors: look again now and then.
        child.watch = loop_.schedule(Duration(0.25), [this, pid] { reap(pid); });
    }
    running_.emplace(pid, std::move(child));
    return true;
}

void XdgOpener::reap(pid_t pid) {
    auto it = running_.find(pid);
    if (it == running_.end()) return;
    // While the child runs, waitpid returns 0. A descriptor watch stays armed and fires again, but
    // the one-shot timer must be scheduled anew. Any other result, the pid or -1, ends the entry.
    if (waitpid(pid, nullptr, WNOHANG) == 0) {
        if (it->second.pidfd < 0) it->second.watch = loop_.schedule(Duration(0.25), [this, pid] { reap(pid); });
        return;
    }
    if (it->second.pidfd >= 0) close(it->second.pidfd);
    running_.erase(it);  // drops the watch
}

}  // namespace mosaro::platform
