#include "platform/linux/PosixProcessService.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

extern char** environ;

namespace mosaro::platform {

namespace {

void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

std::string errorText(int code) { return std::system_category().message(code); }

// Fills `result` from a wait status.
void takeStatus(int status, ChildResult& result) {
    if (WIFEXITED(status)) {
        result.exitStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.exitStatus = WTERMSIG(status);
        result.killedBySignal = true;
    }
}

}  // namespace

struct PosixProcessService::Watcher {
    int wakeFd = -1;
    std::atomic<bool> finished{false};
    // Read on the main thread when a result arrives there: a result of a child that is no
    // longer watched is dropped.
    std::shared_ptr<std::atomic<bool>> abandoned = std::make_shared<std::atomic<bool>>(false);
    std::thread thread;

    ~Watcher() {
        if (thread.joinable()) thread.join();
        closeFd(wakeFd);
    }

    void watch(ChildSpec spec, std::function<void(ChildResult)> done, Scheduler* mainThread);
};

void PosixProcessService::Watcher::watch(ChildSpec spec, std::function<void(ChildResult)> done, Scheduler* mainThread) {
    ChildResult result;
    auto deliver = [&] {
        mainThread->postToMain([abandoned = abandoned, done = std::move(done), result = std::move(result)]() mutable {
            if (!*abandoned && done) done(std::move(result));
        });
    };

    int errorPipe[2] = {-1, -1};
    if (spec.captureErrorOutput && ::pipe2(errorPipe, O_CLOEXEC) != 0) {
        result.spawnFailed = true;
        result.errorOutput = errorText(errno);
        deliver();
        finished = true;
        return;
    }
    // A process that closed its standard descriptors gets pipe ends numbered 0 to 2, which
    // the child's redirections below would overwrite: move them up.
    for (int& fd : errorPipe) {
        if (fd < 0 || fd > STDERR_FILENO) continue;
        const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        ::close(fd);
        fd = moved;
    }
    if (spec.captureErrorOutput && (errorPipe[0] < 0 || errorPipe[1] < 0)) {
        closeFd(errorPipe[0]);
        closeFd(errorPipe[1]);
        result.spawnFailed = true;
        result.errorOutput = errorText(EMFILE);
        deliver();
        finished = true;
        return;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (spec.captureErrorOutput) {
        // dup2 clears close-on-exec on the child's descriptor 2; both pipe ends themselves
        // stay close-on-exec, so no other child started meanwhile inherits them.
        posix_spawn_file_actions_adddup2(&actions, errorPipe[1], STDERR_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    if (!spec.workingDirectory.empty()) posix_spawn_file_actions_addchdir_np(&actions, spec.workingDirectory.c_str());

    // The child starts with no blocked signals and SIGPIPE at its default, whatever this
    // process changed for itself.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // Each child leads a session of its own: Ctrl+C or a hang-up in the terminal that started
    // Mosaro goes to Mosaro's process group and never reaches the programs it started.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);

    std::vector<char*> argv;
    argv.push_back(spec.program.data());
    for (auto& a : spec.arguments) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, spec.program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    closeFd(errorPipe[1]);
    int& pipeFd = errorPipe[0];

    if (spawned != 0) {
        closeFd(pipeFd);
        result.spawnFailed = true;
        result.errorOutput = errorText(spawned);
        deliver();
        finished = true;
        return;
    }

    // Through syscall: glibc 2.36 declares pidfd_open without C linkage for C++.
    int pidFd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    bool reaped = false;
    std::string collected;
    char buffer[16384];

    while (pipeFd >= 0 || !reaped) {
        if (pidFd < 0 && pipeFd < 0) {
            // Without process descriptors (an old kernel) the exit cannot be polled; the
            // pipe has ended, so the child is about to exit or has closed its error output.
            int status = 0;
            pid_t r;
            do r = ::waitpid(pid, &status, 0);
            while (r < 0 && errno == EINTR);
            if (r == pid) takeStatus(status, result);
            reaped = true;
            break;
        }
        pollfd fds[3] = {{wakeFd, POLLIN, 0}, {pipeFd, POLLIN, 0}, {reaped ? -1 : pidFd, POLLIN, 0}};
        if (::poll(fds, 3, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[0].revents != 0) {
            // No longer watched: leave the child alone, reap it only if it is done already.
            closeFd(pipeFd);
            closeFd(pidFd);
            if (!reaped) ::waitpid(pid, nullptr, WNOHANG);
            finished = true;
            return;
        }
        if (pipeFd >= 0 && fds[1].revents != 0) {
            const ssize_t n = ::read(pipeFd, buffer, sizeof buffer);
            if (n > 0) {
                collected.append(buffer, static_cast<std::size_t>(n));
                if (collected.size() > 2 * errorOutputLimit) collected.erase(0, collected.size() - errorOutputLimit);
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                closeFd(pipeFd);
            }
        }
        if (!reaped && pidFd >= 0 && fds[2].revents != 0) {
            int status = 0;
            const pid_t r = ::waitpid(pid, &status, WNOHANG);
            if (r == pid) {
                takeStatus(status, result);
                reaped = true;
            } else if (r < 0 && errno != EINTR) {
                // Someone else reaped it (SIGCHLD ignored): the status is unknown.
                reaped = true;
            }
            if (reaped) closeFd(pidFd);
        }
    }
    closeFd(pipeFd);
    closeFd(pidFd);
    result.errorOutput = tail(std::move(collected), errorOutputLimit);
    deliver();
    finished = true;
}

PosixProcessService::PosixProcessService(Scheduler& mainThread) : mainThread_(&mainThread) {}

PosixProcessService::~PosixProcessService() { stopWatching(); }

void PosixProcessService::run(const ChildSpec& spec, std::function<void(ChildResult)> done) {
    reapFinished();
    auto watcher = std::make_shared<Watcher>();
    watcher->wakeFd = ::eventfd(0, EFD_CLOEXEC);
    auto fail = [&](int code) {
        ChildResult result;
        result.spawnFailed = true;
        result.errorOutput = errorText(code);
        mainThread_->postToMain([done = std::move(done), result]() mutable {
            if (done) done(std::move(result));
        });
    };
    if (watcher->wakeFd < 0) {
        fail(errno);
        return;
    }
    std::lock_guard lock(mutex_);
    try {
        watcher->thread = std::thread(&Watcher::watch, watcher.get(), spec, std::move(done), mainThread_);
    } catch (const std::system_error& e) {
        fail(e.code().value());
        return;
    }
    watchers_.push_back(std::move(watcher));
}

void PosixProcessService::stopWatching() {
    std::list<std::shared_ptr<Watcher>> stopping;
    {
        std::lock_guard lock(mutex_);
        stopping.swap(watchers_);
    }
    for (auto& w : stopping) {
        *w->abandoned = true;
        const std::uint64_t one = 1;
        [[maybe_unused]] auto written = ::write(w->wakeFd, &one, sizeof one);
    }
    stopping.clear();  // joins
}

void PosixProcessService::reapFinished() {
    std::list<std::shared_ptr<Watcher>> done;
    {
        std::lock_guard lock(mutex_);
        for (auto it = watchers_.begin(); it != watchers_.end();) {
            if ((*it)->finished) {
                done.push_back(std::move(*it));
                it = watchers_.erase(it);
            } else {
                ++it;
            }
        }
    }
}

std::size_t PosixProcessService::activeWatchers() const {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (const auto& w : watchers_)
        if (!w->finished) ++n;
    return n;
}

bool PosixProcessService::isExecutable(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::optional<std::string> PosixProcessService::environment(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}

std::string PosixProcessService::tail(std::string text, std::size_t limit) {
    if (text.size() <= limit) return text;
    std::size_t start = text.size() - limit;
    for (int i = 0; i < 3 && start < text.size() && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80; ++i) ++start;
    return text.substr(start);
}

}  // namespace mosaro::platform
