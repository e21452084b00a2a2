#pragma once
// Pictures of client windows for the dashboard. X has no permission for this. A worker
// thread with a connection of its own reads the window's pixels (the client window, without
// the decoration) and scales them down to the size asked for; the result reaches the main
// thread through the scheduler.
//
// The picture is the window by itself, whatever covers it. Read as the server shows it, a
// window's covered parts are not its own (black without a compositing manager, and also
// under one that redirects only the top-level frames). So for the time of the capture the
// client window itself is redirected (Composite, automatic: the server still shows it as
// before) and drawn again by its client into a pixmap of its own; the picture is taken
// once every pixel of the window has been drawn anew and the drawing has come to rest
// (Damage tells both), and the redirection is undone. This never fights a compositing
// manager: any number of clients may redirect a window automatically, only a second manual
// redirection is refused. A window that is not drawn whole in time gives no picture: its
// pixmap would still hold what covered it.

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
    // Only when the server cannot be asked to keep a window's covered parts for a while (no
    // Composite, Damage and XFixes) and no compositing manager keeps them.
    bool capturesOnlyVisibleParts() override;
    bool compositingManagerRuns() override;

    // Scales premultiplied ARGB pixels down to fit `maxSize` (aspect kept, never enlarged),
    // each target pixel the mean of the source pixels it covers.
    static Image scaledToFit(const Image& source, Size maxSize);

private:
    struct Job {
        std::uint64_t window;
        Size maxSize;
        std::function<void(std::optional<Image>)> done;
    };
    // The worker's connection and what its server offers.
    struct Link {
        xcb_connection_t* connection = nullptr;
        int screen = 0;
        bool redirects = false;     // Composite 0.2, Damage 1.1 and XFixes 2.0 are there
        std::uint8_t damageEvent = 0;
    };
    void work(std::stop_token stop);
    static Link connect(const std::string& display);
    std::optional<Image> grab(const Link& link, std::uint64_t window, Size maxSize);
    // The window's own pixels through a redirection held for the time of the capture.
    static std::optional<Image> grabRedirected(const Link& link, xcb_window_t window, int width, int height, int border, int depth);

    X11Desktop& desktop_;
    X11WindowService& windows_;
    Scheduler& scheduler_;
    std::string displayName_;
    bool redirects_ = false;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::deque<Job> jobs_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::jthread worker_;  // last: joined before the members it uses go away
};

}  // namespace mosaro::platform::x11
