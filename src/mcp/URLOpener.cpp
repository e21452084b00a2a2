#include "mcp/URLOpener.hpp"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace mosaro {

std::vector<std::string> URLOpener::command(const std::string& url) {
    const char* custom = std::getenv("MOSARO_URL_OPENER");
    if (custom != nullptr && *custom != '\0') return {custom, url};
    return {"xdg-open", url};
}

std::optional<std::string> URLOpener::open(const std::string& url) { return run(command(url)); }

namespace {

// Waits for the child until the deadline: 0 when it ended (status in `status`), -1 when
// the deadline passed, else the error of waitpid.
int waitUntil(pid_t pid, int& status, std::chrono::steady_clock::time_point deadline) {
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    int ended = -1;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            ended = 0;
            break;
        }
        if (done < 0 && errno != EINTR) {
            ended = errno;
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) break;
        const int wait = static_cast<int>(std::min<long long>(left, 60'000));
        if (pidfd >= 0) {
            pollfd p{pidfd, POLLIN, 0};
            ::poll(&p, 1, wait);
        } else {
            ::poll(nullptr, 0, std::min(wait, 10));  // kernels without process descriptors
        }
    }
    if (pidfd >= 0) ::close(pidfd);
    return ended;
}

}  // namespace

std::optional<std::string> URLOpener::run(const std::vector<std::string>& argv, double timeLimit) {
    if (argv.empty()) return std::string(std::strerror(EINVAL));
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    // The server ignores SIGPIPE; the opener starts with the default disposition again.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // Its own process group, so that a hung opener goes with everything it started.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    pid_t pid = 0;
    // A name without "/" is looked up in PATH, as a shell would, but no shell is involved.
    const int spawned = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) return std::string(std::strerror(spawned));

    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(timeLimit));
    int status = 0;
    const int waited = waitUntil(pid, status, deadline);
    if (waited > 0) return std::string(std::strerror(waited));
    if (waited < 0) {
        ::kill(-pid, SIGKILL);
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        char limit[32];
        std::snprintf(limit, sizeof(limit), "%g", timeLimit);
        return std::string("Der URL-Öffner antwortete nicht innerhalb von ") + limit + " s und wurde beendet.";
    }
    int code = 0;
    if (WIFEXITED(status)) {
        code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        code = WTERMSIG(status);  // the number of the signal that ended it
    }
    if (WIFEXITED(status) && code == 0) return std::nullopt;
    return "open endete mit Status " + std::to_string(code) + " — ist Mosaro installiert?";
}

}  // namespace mosaro
