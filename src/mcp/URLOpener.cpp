#include "mcp/URLOpener.hpp"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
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

std::optional<std::string> URLOpener::run(const std::vector<std::string>& argv) {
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
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    // A name without "/" is looked up in PATH, as a shell would, but no shell is involved.
    const int spawned = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) return std::string(std::strerror(spawned));

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return std::string(std::strerror(errno));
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
