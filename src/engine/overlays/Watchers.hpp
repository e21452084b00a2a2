#pragma once
// Watchers that follow windows the engine decorates, and the pointer over title-bar buttons.

namespace mosaro {

class WindowFrameWatcher {
public:
    void stop() {}
};

class MinimizeButtonWatcher {
public:
    void start() { polling_ = true; }
    void stop() { polling_ = false; }
    bool isPolling() const { return polling_; }

private:
    bool polling_ = false;
};

}  // namespace mosaro
