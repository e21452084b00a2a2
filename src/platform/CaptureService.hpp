#pragma once
// Pictures of other applications' windows (dashboard thumbnails).

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/support/Geometry.hpp"

namespace mosaro::platform {

// 32-bit premultiplied ARGB pixels, row by row, no padding.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    bool isEmpty() const { return width <= 0 || height <= 0; }
};

struct ShareableWindow {
    std::uint64_t windowNumber = 0;
    pid_t processIdentifier = 0;
    std::string applicationName;
    std::string title;
    Rect frame;
    bool isOnScreen = true;
    bool operator==(const ShareableWindow&) const = default;
};

class CaptureService {
public:
    virtual ~CaptureService() = default;
    virtual bool hasPermission() = 0;
    // Asks the user for the permission; true when it is granted now.
    virtual bool requestPermission() = 0;
    virtual std::vector<ShareableWindow> shareableWindows() = 0;
    // Captures one window scaled to fit `maxSize` (aspect kept). May run off the main
    // thread; `done` is called on the main thread, with no image when the capture failed.
    virtual void capture(std::uint64_t windowNumber, Size maxSize, std::function<void(std::optional<Image>)> done) = 0;
    // Whether a capture shows only what is visible of the window on the screen right now
    // (the parts that other windows, our own panels included, cover come out empty), so that
    // whoever wants clean pictures takes them before covering the windows.
    virtual bool capturesOnlyVisibleParts() { return false; }
    // Whether a compositing manager runs (what the user is told; captures need not depend on
    // it).
    virtual bool compositingManagerRuns() { return !capturesOnlyVisibleParts(); }
};

}  // namespace mosaro::platform
