#pragma once
// Small still pictures of other applications' windows for the dashboard tiles. The provider
// never asks for the screen-capture permission (the dashboard's hint does); without it, or
// when a capture fails, a tile keeps its schematic face.
//
// A load matches each requested window to one of the system's capturable windows and
// captures them one after another, in request order, so the first tiles get their pictures
// first. The pixels are read off the main thread by the capture service; each picture
// arrives on the main thread, where it is cached per window. A new load cancels the older
// one: nothing of it that arrives later is kept, and its remaining windows are not captured.

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/support/Geometry.hpp"
#include "core/support/WindowID.hpp"
#include "platform/CaptureService.hpp"

namespace mosaro {

class WindowThumbnailProvider {
public:
    struct Request {
        WindowID id;
        pid_t processIdentifier = 0;
        Rect frame;         // the window's frame as the engine knows it
        std::string title;  // the window's title as the engine knows it
        bool operator==(const Request&) const = default;
    };

    // Pictures are at most this many pixels on their longer side and never enlarged.
    static constexpr double maximumSide = 480;
    // A title that matches takes this much off a candidate's distance.
    static constexpr double titleBonus = 40;

    explicit WindowThumbnailProvider(platform::CaptureService& capture);
    ~WindowThumbnailProvider();
    WindowThumbnailProvider(const WindowThumbnailProvider&) = delete;
    WindowThumbnailProvider& operator=(const WindowThumbnailProvider&) = delete;

    // The last picture captured of the window, if any.
    std::shared_ptr<const platform::Image> image(const WindowID& window) const;
    // Replaces any load in progress. `onImage` runs on the main thread with the window of
    // each newly cached picture; `onFinished` once the load has gone through every request
    // (not when it is replaced or cleared). Without the permission, or with no requests,
    // nothing is captured, the cache stays as it is and `onFinished` is not called.
    // True when the load started.
    bool load(std::vector<Request> requests, std::function<void(const WindowID&)> onImage,
              std::function<void()> onFinished = {});
    // Cancels the running load and forgets every picture.
    void clear();
    // Whether a load is still capturing.
    bool isLoading() const;

    // Whether pictures may be taken now; asks nobody.
    bool hasPermission() const { return capture_.hasPermission(); }
    // Shows the system's own request for the permission.
    bool requestPermission() { return capture_.requestPermission(); }

    // The window among the capturable ones that shows the request: of the request's process
    // and on screen; of several, the one nearest to the requested frame (the sum of the
    // differences of left edge, top edge, width and height), a matching non-empty title
    // counting 40 points nearer; on equal scores the earlier one in the list.
    static std::optional<std::size_t> match(const Request& request, std::span<const platform::ShareableWindow> windows);
    // The picture size for a window of that size: scaled down to at most 480 on the longer
    // side, rounded half away from zero; none for a window of at most one point in width or
    // height.
    static std::optional<Size> pictureSize(Size window);

private:
    struct Load;
    void captureNext(const std::shared_ptr<Load>& load);

    platform::CaptureService& capture_;
    std::map<WindowID, std::shared_ptr<const platform::Image>> cache_;
    std::shared_ptr<Load> task_;
};

}  // namespace mosaro
