#include "platform/x11/X11CaptureService.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace mosaro::platform::x11 {

X11CaptureService::X11CaptureService(X11Desktop& desktop, X11WindowService& windows, Scheduler& scheduler)
    : desktop_(desktop), windows_(windows), scheduler_(scheduler), displayName_(desktop.connection().displayName()),
      worker_([this](std::stop_token stop) { work(stop); }) {}

X11CaptureService::~X11CaptureService() {
    *alive_ = false;
    worker_.request_stop();
    wake_.notify_all();
    worker_ = {};  // joins
}

std::vector<ShareableWindow> X11CaptureService::shareableWindows() {
    std::vector<ShareableWindow> result;
    for (auto w : desktop_.clients()) {
        auto p = desktop_.properties(w);
        if (!p) continue;
        auto frame = windows_.reportedFrame(w);
        auto minimized = windows_.isMinimized(ElementRef{w}).value_or(false);
        const bool parked = desktop_.parked().contains(w);
        result.push_back(ShareableWindow{w, desktop_.processOf(w), p->className, p->title.value_or(""), frame.value_or(Rect{}),
                                         !minimized && !parked && desktop_.isOnCurrentDesktop(*p)});
    }
    return result;
}

bool X11CaptureService::capturesOnlyVisibleParts() {
    // Only a compositing manager keeps the content of covered windows.
    return !hasCompositingManager(desktop_.connection().xcb(), desktop_.connection().screenNumber());
}

void X11CaptureService::capture(std::uint64_t windowNumber, Size maxSize, std::function<void(std::optional<Image>)> done) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(Job{windowNumber, maxSize, std::move(done)});
    }
    wake_.notify_one();
}

void X11CaptureService::work(std::stop_token stop) {
    xcb_connection_t* connection = nullptr;
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            if (!wake_.wait(lock, stop, [&] { return !jobs_.empty(); })) break;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        if (!connection || xcb_connection_has_error(connection)) {
            if (connection) xcb_disconnect(connection);
            connection = xcb_connect(displayName_.empty() ? nullptr : displayName_.c_str(), nullptr);
        }
        std::optional<Image> image;
        if (!xcb_connection_has_error(connection)) image = grab(connection, job.window, job.maxSize);
        std::weak_ptr<bool> alive = alive_;
        scheduler_.postToMain([alive, done = std::move(job.done), image = std::move(image)]() mutable {
            if (auto a = alive.lock(); a && *a && done) done(std::move(image));
        });
    }
    if (connection) xcb_disconnect(connection);
}

std::optional<Image> X11CaptureService::grab(xcb_connection_t* c, std::uint64_t windowNumber, Size maxSize) {
    auto window = static_cast<xcb_window_t>(windowNumber);
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    if (!geometry || geometry->width <= 1 || geometry->height <= 1) return std::nullopt;
    const int depth = geometry->depth;
    if (depth != 24 && depth != 32) return std::nullopt;
    const auto* setup = xcb_get_setup(c);
    int bitsPerPixel = 0;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        if (it.data->depth == depth) bitsPerPixel = it.data->bits_per_pixel;
    if (bitsPerPixel != 32) return std::nullopt;
    Reply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, geometry->width, geometry->height, ~0u), nullptr));
    if (!reply) return std::nullopt;  // not viewable (iconic, on another desktop) or gone
    const auto length = static_cast<std::size_t>(xcb_get_image_data_length(reply.get()));
    const std::size_t w = geometry->width, h = geometry->height;
    if (length < w * h * 4) return std::nullopt;
    const std::uint8_t* data = xcb_get_image_data(reply.get());
    const bool msbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
    Image full;
    full.width = static_cast<int>(w);
    full.height = static_cast<int>(h);
    full.pixels.resize(w * h);
    for (std::size_t i = 0; i < w * h; ++i) {
        const std::uint8_t* p = data + 4 * i;
        std::uint32_t v = msbFirst ? (std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3])
                                   : (std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0]);
        // Depth 24 has no alpha; depth 32 visuals carry premultiplied alpha already.
        full.pixels[i] = depth == 24 ? (v | 0xff000000u) : v;
    }
    return scaledToFit(full, maxSize);
}

Image X11CaptureService::scaledToFit(const Image& source, Size maxSize) {
    if (source.isEmpty()) return source;
    double limitW = std::isfinite(maxSize.width) ? std::max(1.0, maxSize.width) : double(source.width);
    double limitH = std::isfinite(maxSize.height) ? std::max(1.0, maxSize.height) : double(source.height);
    double scale = std::min({1.0, limitW / source.width, limitH / source.height});
    Image out;
    out.width = std::max(1, static_cast<int>(roundedInt64(source.width * scale).value_or(1)));
    out.height = std::max(1, static_cast<int>(roundedInt64(source.height * scale).value_or(1)));
    if (out.width == source.width && out.height == source.height) return source;
    out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
    for (int y = 0; y < out.height; ++y) {
        const int y0 = static_cast<int>(static_cast<long long>(y) * source.height / out.height);
        const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<long long>(y + 1) * source.height / out.height));
        for (int x = 0; x < out.width; ++x) {
            const int x0 = static_cast<int>(static_cast<long long>(x) * source.width / out.width);
            const int x1 = std::max(x0 + 1, static_cast<int>(static_cast<long long>(x + 1) * source.width / out.width));
            std::uint64_t sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    auto v = source.pixels[static_cast<std::size_t>(sy) * source.width + sx];
                    for (int ch = 0; ch < 4; ++ch) sum[ch] += (v >> (8 * ch)) & 0xff;
                }
            const std::uint64_t n = static_cast<std::uint64_t>(y1 - y0) * static_cast<std::uint64_t>(x1 - x0);
            std::uint32_t v = 0;
            for (int ch = 0; ch < 4; ++ch) v |= static_cast<std::uint32_t>((sum[ch] + n / 2) / n) << (8 * ch);
            out.pixels[static_cast<std::size_t>(y) * out.width + x] = v;
        }
    }
    return out;
}

}  // namespace mosaro::platform::x11
