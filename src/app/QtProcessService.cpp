/*
 * Starts child programs with posix_spawn and reports each one's end through its `done` callback
 * from the Qt event loop. `run` builds the argument vector, sends standard output to /dev/null and
 * standard error to a pipe or to /dev/null, and stores a Child under a new id. `readErrors` drains
 * the pipe whenever its notifier fires. `checkExit` reaps the pid when the pidfd turns readable,
 * or on each tick of a 250 ms poll. Both paths end in `finishIfDone`, which runs the callback only
 * when the exit status is known and the pipe has reached end of file, in whichever order those two
 * events arrive.
 */
#include "app/QtProcessService.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

// Handed to posix_spawn so that each child inherits the application's current environment.
extern char** environ;

namespace mosaro::app {

namespace {

// Ends a notifier or timer that may be the one whose signal is running right now.
template <typename T>
void dropLater(std::unique_ptr<T>& object) {
    // Blocking signals stops a queued second activation from reaching the handler. Releasing first
    // empties the unique_ptr, so ~Child cannot delete an object whose signal may still be on the
    // stack; deleteLater frees it once control is back in the loop.
    if (!object) return;
    object->blockSignals(true);
    object.release()->deleteLater();
}

}  // namespace

// One record per running child, owned by `children_` and reached by the notifier lambdas through a
// raw pointer. The pointer stays valid because a moved unique_ptr never moves the Child itself.
struct QtProcessService::Child {
    std::uint64_t id = 0;
    pid_t pid = 0;
    int pidfd = -1;
    // The read end of the error pipe. It is -1 when error output is not captured, and it is reset
    // to -1 once the pipe reaches end of file.
    int errorPipe = -1;
    std::unique_ptr<QSocketNotifier> exitNotifier;
    std::unique_ptr<QTimer> exitPoll;  // only where the kernel has no pidfd
    std::unique_ptr<QSocketNotifier> errorNotifier;
    std::string errorOutput;
    // Set by `checkExit` once the child is reaped. Together with `errorPipe < 0`, it is what
    // `finishIfDone` waits for.
    std::optional<platform::ChildResult> exited;
    std::function<void(platform::ChildResult)> done;

    // Never inside one of its own notifiers' signals: those are dropped before it ends.
    ~Child() {
        exitNotifier.reset();
        exitPoll.reset();
        errorNotifier.reset();
        if (pidfd >= 0) ::close(pidfd);
        if (errorPipe >= 0) ::close(errorPipe);
    }
};

QtProcessService::QtProcessService() = default;
QtProcessService::~QtProcessService() = default;

void QtProcessService::run(const platform::ChildSpec& spec, std::function<void(platform::ChildResult)> done) {
    auto child = std::make_unique<Child>();
    // Ids count up from 1 and are not reused, so a `finishIfDone` call that arrives late for an
    // erased child finds nothing.
    child->id = nextId_++;
    child->done = std::move(done);

    std::vector<std::string> argv = {spec.program};
    argv.insert(argv.end(), spec.arguments.begin(), spec.arguments.end());
    std::vector<char*> args;
    // `data()` gives the non-const char* that posix_spawn wants. `argv` must outlive the spawn
    // call. `args[0]` is also the path that gets executed, and posix_spawn does no PATH search, so
    // `program` must be a path.
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);

    int pipeFds[2] = {-1, -1};
    // If the pipe cannot be made, error output falls back to /dev/null. O_CLOEXEC keeps both ends
    // out of other children; the dup2 copy on descriptor 2 does not carry the flag.
    if (spec.captureErrorOutput && ::pipe2(pipeFds, O_CLOEXEC) != 0) pipeFds[0] = pipeFds[1] = -1;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (pipeFds[1] >= 0) {
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    if (!spec.workingDirectory.empty()) posix_spawn_file_actions_addchdir_np(&actions, spec.workingDirectory.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The application ignores SIGPIPE and handles the quit signals; children start with the
    // defaults, in a session of their own (a program started from a key binding is not the
    // terminal's the application may have been started from).
    sigset_t defaults;
    sigemptyset(&defaults);
    // SIGCHLD is reset too, so the child does not inherit the parent's disposition for it.
    for (const int s : {SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGCHLD}) sigaddset(&defaults, s);
    sigset_t noMask;
    sigemptyset(&noMask);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &noMask);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID);

    pid_t pid = 0;
    const int error = posix_spawn(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The parent's copy of the write end is closed at once; otherwise the read end would never see
    // end of file after the child closes its own copy.
    if (pipeFds[1] >= 0) ::close(pipeFds[1]);
    if (error != 0) {
        if (pipeFds[0] >= 0) ::close(pipeFds[0]);
        platform::ChildResult failed;
        failed.spawnFailed = true;
        failed.errorOutput = std::strerror(error);
        // Reported from the loop, like every other outcome.
        auto callback = std::move(child->done);
        QTimer::singleShot(0, this, [callback = std::move(callback), failed] {
            if (callback) callback(failed);
        });
        return;
    }
    child->pid = pid;

    Child* c = child.get();
    if (pipeFds[0] >= 0) {
        ::fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
        c->errorPipe = pipeFds[0];
        c->errorNotifier = std::make_unique<QSocketNotifier>(c->errorPipe, QSocketNotifier::Read);
        connect(c->errorNotifier.get(), &QSocketNotifier::activated, this, [this, c] { readErrors(*c); });
    }
    // pidfd_open is called as a raw syscall. The descriptor becomes readable when the process
    // terminates. Where the kernel lacks the call, it returns -1 and the timer below polls
    // instead.
    c->pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (c->pidfd >= 0) {
        ::fcntl(c->pidfd, F_SETFD, FD_CLOEXEC);
        c->exitNotifier = std::make_unique<QSocketNotifier>(c->pidfd, QSocketNotifier::Read);
        connect(c->exitNotifier.get(), &QSocketNotifier::activated, this, [this, c] { checkExit(*c); });
    } else {
        c->exitPoll = std::make_unique<QTimer>();
        connect(c->exitPoll.get(), &QTimer::timeout, this, [this, c] { checkExit(*c); });
        c->exitPoll->start(250);
    }
    // The Child is stored only on success. The lambdas above already point at it, and none can run
    // before control returns to the loop.
    children_.emplace(c->id, std::move(child));
}

// Reads until the pipe is empty. Only the most recent `maxErrorOutput` bytes are kept.
void QtProcessService::readErrors(Child& c) {
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(c.errorPipe, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR) continue;
        // EAGAIN and any other read error both leave the pipe open and wait for the next
        // activation.
        if (n < 0) return;  // EAGAIN: more later
        // End of file means every holder of the write end has closed it, which can happen before
        // or after the exit.
        if (n == 0) {
            dropLater(c.errorNotifier);
            ::close(c.errorPipe);
            c.errorPipe = -1;
            // The Child may be erased inside this call, so nothing touches `c` afterwards.
            finishIfDone(c.id);
            return;
        }
        c.errorOutput.append(buffer, static_cast<std::size_t>(n));
        // With the 16384-byte cap, a buffer that grows to 20000 bytes loses its first 3616 bytes
        // and keeps the tail.
        if (c.errorOutput.size() > maxErrorOutput) c.errorOutput.erase(0, c.errorOutput.size() - maxErrorOutput);
    }
}

void QtProcessService::checkExit(Child& c) {
    int status = 0;
    pid_t r;
    // WNOHANG makes an early poll tick or a spurious activation return 0 instead of blocking.
    while ((r = ::waitpid(c.pid, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (r == 0) return;  // still running
    platform::ChildResult result;
    if (r > 0 && WIFEXITED(status)) {
        result.exitStatus = WEXITSTATUS(status);
    } else if (r > 0 && WIFSIGNALED(status)) {
        // When `killedBySignal` is set, `exitStatus` holds the signal's number rather than an exit
        // code.
        result.exitStatus = WTERMSIG(status);
        result.killedBySignal = true;
    }
    // If waitpid fails for a reason other than EINTR, the child still counts as ended, with
    // neither field set here.
    c.exited = result;
    dropLater(c.exitNotifier);
    dropLater(c.exitPoll);
    finishIfDone(c.id);
}

// Looked up by id because it is called from both watchers, and the first of them to finish must
// leave the Child in place.
void QtProcessService::finishIfDone(std::uint64_t id) {
    auto it = children_.find(id);
    if (it == children_.end()) return;
    Child& c = *it->second;
    if (!c.exited || c.errorPipe >= 0) return;
    platform::ChildResult result = *c.exited;
    result.errorOutput = std::move(c.errorOutput);
    // `done` is moved out before the erase, so the callback runs after the Child and its
    // descriptors are gone and may itself call `run` again.
    auto done = std::move(c.done);
    children_.erase(it);
    if (done) done(std::move(result));
}

// True only for a regular file that the process's real user may execute.
bool QtProcessService::isExecutable(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::optional<std::string> QtProcessService::environment(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    // A variable that is set but empty gives an empty string, not nullopt.
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

}  // namespace mosaro::app
