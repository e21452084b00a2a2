/*
 * The self-pipe technique: the constructor creates a non-blocking pipe, publishes its write end to
 * the signal handler, and watches the read end with a socket notifier. `forwardSignal` only writes
 * one byte per signal. `drain`, run from the loop, hands each byte to the callback.
 */
#include "app/SignalBridge.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>

#include "core/support/MosaroLog.hpp"

namespace mosaro::app {

namespace {

// The write end of the newest bridge's pipe; read by the handler, so lock-free.
std::atomic<int> signalPipe{-1};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void forwardSignal(int signal) {
    // write may change errno. Restoring it means the code the signal interrupted sees its own
    // value.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    // A full pipe already holds a signal the loop has not read: dropping this one is fine.
    if (const int fd = signalPipe.load(); fd >= 0) {
        [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
    }
    errno = saved;
}

}  // namespace

SignalBridge::SignalBridge(std::function<void(int)> onSignal) : onSignal_(std::move(onSignal)) {
    int fds[2];
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
        MosaroLog::windows.error("signal pipe could not be created \u2014 signals end the process directly");
        return;
    }
    readFd_ = fds[0];
    writeFd_ = fds[1];
    // Published before the handlers are installed, so no handler can run without a pipe. A later
    // bridge overwrites the value, which is what makes the newest bridge the one that receives
    // signals.
    signalPipe = writeFd_;
    notifier_ = new QSocketNotifier(readFd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { drain(); });
    struct sigaction action {};
    action.sa_handler = forwardSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by these signals resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (const int s : handledSignals) ::sigaction(s, &action, nullptr);
}

SignalBridge::~SignalBridge() {
    // A null notifier means the pipe failed and no handlers were installed.
    if (!notifier_) return;
    int mine = writeFd_;
    // Defaults are restored only if this bridge is still the one published. Destroying an older
    // bridge leaves the newer bridge's handlers in place.
    if (signalPipe.compare_exchange_strong(mine, -1))
        for (const int s : handledSignals) ::signal(s, SIG_DFL);
    delete notifier_;
    ::close(readFd_);
    ::close(writeFd_);
}

void SignalBridge::drain() {
    unsigned char signals[16];
    for (;;) {
        const ssize_t n = ::read(readFd_, signals, sizeof(signals));
        if (n < 0 && errno == EINTR) continue;
        // Zero bytes, or EAGAIN on the empty non-blocking pipe, ends the drain.
        if (n <= 0) return;
        for (ssize_t i = 0; i < n; ++i) onSignal_(signals[i]);
    }
}

}  // namespace mosaro::app
