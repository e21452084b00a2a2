#pragma once
// SIGTERM, SIGINT and SIGHUP turned into an ordinary call on the main thread: the handler
// only writes the signal's number into a pipe, and a socket notifier on the other end runs
// the callback from the event loop, where quitting is safe. The newest bridge receives the
// signals; when it goes, the default handlers return.

#include <QObject>

#include <csignal>
#include <functional>

class QSocketNotifier;

namespace mosaro::app {

class SignalBridge final : public QObject {
public:
    // Installs the handlers; `onSignal` gets the signal's number.
    explicit SignalBridge(std::function<void(int)> onSignal);
    ~SignalBridge() override;  // puts the default handlers back

    static constexpr int handledSignals[] = {SIGTERM, SIGINT, SIGHUP};

private:
    void drain();

    std::function<void(int)> onSignal_;
    int readFd_ = -1;
    int writeFd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace mosaro::app
