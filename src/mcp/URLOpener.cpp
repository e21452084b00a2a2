#include "mcp/URLOpener.hpp"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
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

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point after(double seconds) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// Why a program could not be started, in words a user reads.
std::string startFailure(int error) {
    switch (error) {
        case ENOENT: return "nicht gefunden";
        case EACCES:
        case EPERM: return "keine Berechtigung zum Ausführen";
        case ENOEXEC: return "kein ausführbares Programm";
        case ENOTDIR: return "ein Teil des Pfads ist kein Ordner";
        case ENAMETOOLONG: return "der Pfad ist zu lang";
        case E2BIG: return "die Argumente sind zu lang";
        case ENOMEM:
        case EAGAIN: return "zu wenig Speicher oder zu viele Prozesse";
        default: return "Fehler " + std::to_string(error);
    }
}

// Every process's parent, read from /proc/<pid>/stat ("pid (name) state ppid …"; the name
// may hold anything, so the fields count from its last ')').
std::map<pid_t, pid_t> parents() {
    std::map<pid_t, pid_t> out;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) return out;
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || pid <= 0) continue;
        char path[64];
        std::snprintf(path, sizeof(path), "/proc/%ld/stat", pid);
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        char buffer[1024];
        const ssize_t n = ::read(fd, buffer, sizeof(buffer) - 1);
        ::close(fd);
        if (n <= 0) continue;
        buffer[n] = '\0';
        const char* close = std::strrchr(buffer, ')');
        if (close == nullptr) continue;
        char state = 0;
        long parent = 0;
        if (std::sscanf(close + 1, " %c %ld", &state, &parent) == 2) out[static_cast<pid_t>(pid)] = static_cast<pid_t>(parent);
    }
    ::closedir(proc);
    return out;
}

std::set<pid_t> childrenOf(pid_t parent, const std::map<pid_t, pid_t>& tree) {
    std::set<pid_t> out;
    for (const auto& [pid, ppid] : tree)
        if (ppid == parent) out.insert(pid);
    return out;
}

// Processes this one adopted from an opener (what an opener left running when it ended in
// time, re-parented here): reaped once they end, never waited for.
std::set<pid_t>& adopted() {
    static std::set<pid_t> pids;
    return pids;
}

void reapAdopted() {
    for (auto it = adopted().begin(); it != adopted().end();) {
        const pid_t done = ::waitpid(*it, nullptr, WNOHANG);
        it = (done == *it || (done < 0 && errno == ECHILD)) ? adopted().erase(it) : std::next(it);
    }
}

// Our children now that were not before the opener started: the opener's descendants
// that were re-parented here.
std::set<pid_t> newChildren(const std::set<pid_t>& before, const std::map<pid_t, pid_t>& tree) {
    std::set<pid_t> out;
    for (const pid_t child : childrenOf(::getpid(), tree))
        if (!before.contains(child)) out.insert(child);
    return out;
}

// Our own children, as the kernel lists them for each of our threads: one short read each,
// where a walk through /proc reads a file for every process. nullopt where it has no such
// list.
std::optional<std::set<pid_t>> ownChildren() {
    DIR* tasks = ::opendir("/proc/self/task");
    if (tasks == nullptr) return std::nullopt;
    std::set<pid_t> out;
    bool listed = true;
    while (const dirent* entry = ::readdir(tasks)) {
        if (entry->d_name[0] == '.') continue;
        const std::string path = std::string("/proc/self/task/") + entry->d_name + "/children";
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            listed = false;
            break;
        }
        std::string text;
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(fd, buffer, sizeof(buffer))) > 0) text.append(buffer, static_cast<std::size_t>(n));
        ::close(fd);
        const char* p = text.c_str();
        for (;;) {
            char* end = nullptr;
            const long pid = std::strtol(p, &end, 10);
            if (end == p) break;
            if (pid > 0) out.insert(static_cast<pid_t>(pid));
            p = end;
        }
    }
    ::closedir(tasks);
    if (!listed) return std::nullopt;
    return out;
}

// Kills what is left of the opener's descendants: every process whose parent ends comes
// back to us (we are their subreaper), so killing our own new children over and over, and
// reaping them, ends every descendant, also one that keeps forking and leaving its session
// faster than a walk through /proc could follow it: a child is killed the moment it is seen,
// and a grandchild it forked in the meantime is our child the moment it ended. Done when
// no new child of ours is left; at the deadline, what could not be ended (another user's
// process, one stuck in the kernel) is given up on and reaped later. Whether none is left.
bool killDescendants(const std::set<pid_t>& before, const URLOpener::Signal& signal, Clock::time_point deadline) {
    std::set<pid_t> signalled;
    for (;;) {
        const auto children = ownChildren();
        const std::set<pid_t> current = children ? *children : childrenOf(::getpid(), parents());
        std::set<pid_t> left;
        bool any = false;
        for (const pid_t pid : current) {
            if (before.contains(pid)) continue;
            any = true;
            // Ended and reaped now; what it forked before it ended is ours by now, and the
            // next look sees it.
            if (::waitpid(pid, nullptr, WNOHANG) == pid) continue;
            signal(pid, SIGKILL);
            left.insert(pid);
        }
        // Only a look that finds no child at all (not even one that ended since) is sure
        // that nothing is left.
        if (!any) return true;
        if (Clock::now() >= deadline) {
            for (const pid_t pid : left) adopted().insert(pid);
            return false;
        }
        // Only the dying are left: a moment for them to end. A new child is killed at once.
        const bool onlyDying = !left.empty() && std::includes(signalled.begin(), signalled.end(), left.begin(), left.end());
        signalled = std::move(left);
        if (onlyDying) ::poll(nullptr, 0, 1);
    }
}

}  // namespace

std::optional<std::string> URLOpener::run(const std::vector<std::string>& argv, double timeLimit, const Signal& signalOrDefault) {
    if (argv.empty()) return std::string("Kein URL-Öffner angegeben.");
    const Signal signal = signalOrDefault ? signalOrDefault : Signal([](pid_t pid, int number) { return ::kill(pid, number); });
    const std::string& program = argv.front();
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    // What an opener starts and leaves behind (also after leaving its session) comes back
    // here when its parent ends, not to init: so it can be found and stopped.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    reapAdopted();
    const std::set<pid_t> before = childrenOf(::getpid(), parents());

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
    if (spawned != 0) return program + " ließ sich nicht starten: " + startFailure(spawned);

    int status = 0;
    const int waited = waitUntil(pid, status, after(timeLimit));
    const auto seconds = [](double value) {
        char text[32];
        std::snprintf(text, sizeof(text), "%g", value);
        return std::string(text);
    };
    if (waited > 0) return program + " ließ sich nicht abwarten: Fehler " + std::to_string(waited);
    if (waited < 0) {
        const auto stopDeadline = after(stopSeconds);
        signal(-pid, SIGKILL);
        // Bounded: an opener the signal cannot end is given up on, and reaped later.
        const bool openerEnded = waitUntil(pid, status, stopDeadline) == 0;
        if (!openerEnded) adopted().insert(pid);
        const bool ended = killDescendants(before, signal, stopDeadline) && openerEnded;
        return "Der URL-Öffner " + program + " antwortete nicht innerhalb von " + seconds(timeLimit) + " s und " +
               (ended ? "wurde beendet." : "ließ sich nicht beenden.");
    }
    // What it left running (the application it started) is ours once re-parented: reaped
    // when it ends.
    for (const pid_t child : newChildren(before, parents())) adopted().insert(child);
    reapAdopted();
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return std::nullopt;
    if (WIFSIGNALED(status)) return program + " wurde durch Signal " + std::to_string(WTERMSIG(status)) + " beendet — ist Mosaro installiert?";
    return program + " endete mit Status " + std::to_string(WEXITSTATUS(status)) + " — ist Mosaro installiert?";
}

}  // namespace mosaro
