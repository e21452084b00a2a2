#pragma once
// Pictures of client windows for the dashboard. X has no permission for this. A worker
// thread with a connection of its own reads the window's pixels (GetImage of the client
// window: what is visible of it, without the decoration) and scales them down to the size
// asked for; the result reaches the main thread through the scheduler.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/CaptureService.hpp"
#include "platform/Clock.hpp"
#include "platform/x11/X11WindowService.hpp"

namespace mosaro::platform::x11 {

class X11CaptureService final : public CaptureService {
public:
    X11CaptureService(X11Desktop& desktop, X11WindowService& windows, Scheduler& scheduler);
    ~X11CaptureService() override;

    bool hasPermission() override { return true; }
    bool requestPermission() override { return true; }
    std::vector<ShareableWindow> shareableWindows() override;
    void capture(std::uint64_t windowNumber, Size maxSize, std::function<void(std::optional<Image>)> done) override;
    // Without a compositing manager the server keeps no pixels of covered parts of a window.
    bool capturesOnlyVisibleParts() override;

    // Scales premultiplied ARGB pixels down to fit `maxSize` (aspect kept, never enlarged),
    // each target pixel the mean of the source pixels it covers.
    static Image scaledToFit(const Image& source, Size maxSize);

private:
    struct Job {
        std::uint64_t window;
        Size maxSize;
        std::function<void(std::optional<Image>)> done;
    };
    void work(std::stop_token stop);
    std::optional<Image> grab(xcb_connection_t* connection, std::uint64_t window, Size maxSize);

    X11Desktop& desktop_;
    X11WindowService& windows_;
    Scheduler& scheduler_;
    std::string displayName_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::deque<Job> jobs_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::jthread worker_;  // last: joined before the members it uses go away
};

}  // namespace mosaro::platform::x11
