/*
 * Captures small still pictures of other processes' windows and caches them per window for as long
 * as the provider lives or until clear. A load copies the requests, queries the capturable windows
 * once, and walks the requests in order through captureNext, which starts at most one capture at a
 * time. Each capture's callback caches the picture and resumes the walk. task_ points at the
 * running load; replacing, clearing or destroying the provider sets its cancelled flag, and
 * callbacks hold the load only weakly, so a dropped load's late results are ignored.
 */
#include "engine/overlays/WindowThumbnailProvider.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/support/MosaroLog.hpp"

namespace mosaro {

// One load: its own copy of the requests, the capturable windows found for it, and where it
// has got to. Only the provider holds it; the capture callbacks hold it weakly, so a
// cancelled (dropped) load ignores what still arrives for it.
struct WindowThumbnailProvider::Load {
    std::vector<Request> requests;
    std::vector<platform::ShareableWindow> windows;
    std::size_t next = 0;
    bool cancelled = false;
    std::function<void(const WindowID&)> onImage;
    std::function<void()> onFinished;
};

WindowThumbnailProvider::WindowThumbnailProvider(platform::CaptureService& capture) : capture_(capture) {}

WindowThumbnailProvider::~WindowThumbnailProvider() {
    // Marks the load cancelled so that a callback which still reaches it stops at the cancelled
    // check.
    if (task_) task_->cancelled = true;
}

std::shared_ptr<const platform::Image> WindowThumbnailProvider::image(const WindowID& window) const {
    auto it = cache_.find(window);
    return it == cache_.end() ? nullptr : it->second;
}

bool WindowThumbnailProvider::isLoading() const { return task_ != nullptr; }

bool WindowThumbnailProvider::load(std::vector<Request> requests, std::function<void(const WindowID&)> onImage,
                                   std::function<void()> onFinished) {
    // The flag is set before the reset because an onImage handler may call load while captureNext
    // is still running with a strong reference to the older load, which must then stop.
    if (task_) task_->cancelled = true;
    task_.reset();
    if (requests.empty() || !capture_.hasPermission()) return false;
    auto load = std::make_shared<Load>();
    load->requests = std::move(requests);
    load->onImage = std::move(onImage);
    load->onFinished = std::move(onFinished);
    // One query of the capturable windows per load, not per window.
    load->windows = capture_.shareableWindows();
    // Not stored in task_, so isLoading stays false and onFinished is never called.
    if (load->windows.empty()) {
        MosaroLog::windows.info("dashboard: no shareable content \u2014 falling back to schematic tiles");
        return false;
    }
    // task_ is set before the walk because captureNext can finish synchronously when no request
    // gets a capture; onFinished then runs inside load, which still returns true.
    task_ = load;
    captureNext(load);
    return true;
}

void WindowThumbnailProvider::captureNext(const std::shared_ptr<Load>& load) {
    // Requests without a matching window or a usable size are skipped at once. next is advanced
    // before the capture starts, so the callback resumes with the following request.
    while (!load->cancelled && load->next < load->requests.size()) {
        const Request& request = load->requests[load->next++];
        auto found = match(request, load->windows);
        if (!found) continue;
        const auto& window = load->windows[*found];
        auto size = pictureSize(window.frame.size());
        if (!size) continue;
        std::weak_ptr<Load> weak = load;
        const WindowID id = request.id;
        capture_.capture(window.windowNumber, *size, [this, weak, id](std::optional<platform::Image> picture) {
            auto running = weak.lock();
            if (!running || running->cancelled) return;
            // A failed or empty picture leaves any earlier cached picture for that window and
            // skips onImage, but the walk still goes on.
            if (picture && !picture->isEmpty()) {
                cache_[id] = std::make_shared<const platform::Image>(std::move(*picture));
                // The handler may start another load, which replaces this one.
                if (running->onImage) running->onImage(id);
            }
            if (!running->cancelled) captureNext(running);
        });
        return;  // the next window when this one has arrived
    }
    // Only resets task_ when it is still this load, so a newer load started from a callback keeps
    // running.
    if (task_ == load) task_.reset();
    if (!load->cancelled && load->onFinished) {
        load->cancelled = true;  // finished once
        load->onFinished();
    }
}

void WindowThumbnailProvider::clear() {
    if (task_) task_->cancelled = true;
    task_.reset();
    cache_.clear();
}

std::optional<std::size_t> WindowThumbnailProvider::match(const Request& request,
                                                          std::span<const platform::ShareableWindow> windows) {
    std::optional<std::size_t> best;
    double bestScore = 0;
    std::size_t candidates = 0;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const auto& w = windows[i];
        if (w.processIdentifier != request.processIdentifier || !w.isOnScreen) continue;
        ++candidates;
        // Example: request (0,0,100,100) titled "A"; a window at (10,0,100,100) titled "A" scores
        // 10-40=-30 and beats an exact frame titled "B" at 0.
        double score = std::abs(w.frame.x - request.frame.x) + std::abs(w.frame.y - request.frame.y) +
                       std::abs(w.frame.width - request.frame.width) + std::abs(w.frame.height - request.frame.height);
        if (!request.title.empty() && w.title == request.title) score -= titleBonus;
        // A frame that cannot be compared (not finite) ranks behind every real distance.
        if (!std::isfinite(score)) score = std::numeric_limits<double>::infinity();
        // The first candidate is always taken because best is still empty, even with an infinite
        // score. The strict < keeps the earlier window on ties.
        if (!best || score < bestScore) {
            best = i;
            bestScore = score;
        }
    }
    if (candidates == 0) return std::nullopt;
    return best;
}

std::optional<Size> WindowThumbnailProvider::pictureSize(Size window) {
    if (!(window.width > 1) || !(window.height > 1) || !std::isfinite(window.width) || !std::isfinite(window.height))
        return std::nullopt;
    // Example: 1920x1080 gives scale 0.25 and a 480x270 picture; 300x200 keeps scale 1 and stays
    // 300x200.
    const double scale = std::min(1.0, maximumSide / std::max(window.width, window.height));
    auto width = roundedInt64(window.width * scale);
    auto height = roundedInt64(window.height * scale);
    if (!width || !height || *width < 1 || *height < 1) return std::nullopt;
    return Size{static_cast<double>(*width), static_cast<double>(*height)};
}

}  // namespace mosaro
