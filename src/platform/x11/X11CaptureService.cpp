/*
 * Captures window pictures off the main thread: capture only queues a job, and a worker thread
 * with its own X connection takes jobs one at a time. For each job it grabs the picture, either
 * directly or by redirecting the window and waiting for the client to redraw it, then scales it
 * down and posts the result back through the scheduler. The shared alive_ flag, cleared in the
 * destructor, keeps results from reaching callbacks once the service is gone. The worker
 * reconnects whenever it finds its connection in error.
 */
#include "platform/x11/X11CaptureService.hpp"

#include <poll.h>
#include <xcb/composite.h>
#include <xcb/damage.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace mosaro::platform::x11 {

namespace {

using SteadyClock = std::chrono::steady_clock;
// After the redirection the client draws its window anew; once every pixel is drawn, the
// drawing must have rested this long before the picture is taken (a client that first has
// its background filled by the server draws its content right after).
constexpr auto restingTime = std::chrono::milliseconds(120);
// A window not drawn whole by then gives no picture.
constexpr auto drawingDeadline = std::chrono::milliseconds(1000);

// An extension counts only when the server reports it present; a null data pointer counts as
// absent.
bool hasExtension(xcb_connection_t* c, xcb_extension_t* extension) {
    const auto* data = xcb_get_extension_data(c, extension);
    return data && data->present;
}

// Premultiplied ARGB from a Z-pixmap image of depth 24 or 32 with 32 bits per pixel.
std::optional<Image> imageOf(xcb_connection_t* c, const xcb_get_image_reply_t* reply, std::size_t w, std::size_t h, int depth) {
    // A reply shorter than w × h four-byte pixels gives nothing rather than reading past its data.
    const auto length = static_cast<std::size_t>(xcb_get_image_data_length(reply));
    if (length < w * h * 4) return std::nullopt;
    const std::uint8_t* data = xcb_get_image_data(reply);
    // The server's image byte order decides how the four bytes of each pixel combine into one ARGB
    // value.
    const bool msbFirst = xcb_get_setup(c)->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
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
    return full;
}

// Undoes what a capture set up on the server, however it ends, last step first, and sends
// it off at once.
struct Cleanup {
    xcb_connection_t* connection;
    std::vector<std::function<void()>> steps;
    ~Cleanup() {
        // Reverse order undoes later setup first: the named pixmap and the regions go before the
        // unredirect, and the unredirect goes before the damage object is destroyed.
        for (auto it = steps.rbegin(); it != steps.rend(); ++it) (*it)();
        // Flushes so the undo requests reach the server even when no later request on this
        // connection follows.
        xcb_flush(connection);
    }
};

}  // namespace

X11CaptureService::X11CaptureService(X11Desktop& desktop, X11WindowService& windows, Scheduler& scheduler)
    : desktop_(desktop), windows_(windows), scheduler_(scheduler), displayName_(desktop.connection().displayName()) {
    auto* c = desktop.connection().xcb();
    // Checked on the main connection for capturesOnlyVisibleParts; the worker decides its own
    // redirection per connection in connect.
    redirects_ = hasExtension(c, &xcb_composite_id) && hasExtension(c, &xcb_damage_id) && hasExtension(c, &xcb_xfixes_id);
    worker_ = std::jthread([this](std::stop_token stop) { work(stop); });
}

X11CaptureService::~X11CaptureService() {
    *alive_ = false;
    worker_.request_stop();
    wake_.notify_all();
    // Moving an empty thread in joins the worker. A grab already under way finishes first, and its
    // posted result is dropped because alive_ is now false.
    worker_ = {};  // joins
}

std::vector<ShareableWindow> X11CaptureService::shareableWindows() {
    std::vector<ShareableWindow> result;
    for (auto w : desktop_.clients()) {
        auto p = desktop_.properties(w);
        // A client whose properties cannot be read is left out; one with no reported frame gets an
        // empty rectangle.
        if (!p) continue;
        auto frame = windows_.reportedFrame(w);
        auto minimized = windows_.isMinimized(ElementRef{w}).value_or(false);
        const bool parked = desktop_.parked().contains(w);
        // The last field is true only when the window is neither minimized nor parked and is on
        // the current desktop.
        result.push_back(ShareableWindow{w, desktop_.processOf(w), p->className, p->title.value_or(""), frame.value_or(Rect{}),
                                         !minimized && !parked && desktop_.isOnCurrentDesktop(*p)});
    }
    return result;
}

// Only when neither redirection nor a compositing manager is available does a direct grab see just
// the window's uncovered parts.
bool X11CaptureService::capturesOnlyVisibleParts() { return !redirects_ && !compositingManagerRuns(); }

bool X11CaptureService::compositingManagerRuns() {
    return hasCompositingManager(desktop_.connection().xcb(), desktop_.connection().screenNumber());
}

// Only queues the job and wakes the worker; done is later called on the main thread through
// postToMain.
void X11CaptureService::capture(std::uint64_t windowNumber, Size maxSize, std::function<void(std::optional<Image>)> done) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(Job{windowNumber, maxSize, std::move(done)});
    }
    wake_.notify_one();
}

X11CaptureService::Link X11CaptureService::connect(const std::string& display) {
    Link link;
    // An empty name lets xcb fall back to the DISPLAY environment variable.
    link.connection = xcb_connect(display.empty() ? nullptr : display.c_str(), &link.screen);
    auto* c = link.connection;
    // A failed link is still returned; work sees the error state and reconnects before its next
    // job.
    if (xcb_connection_has_error(c)) return link;
    const auto* damage = xcb_get_extension_data(c, &xcb_damage_id);
    if (!damage || !damage->present || !hasExtension(c, &xcb_composite_id) || !hasExtension(c, &xcb_xfixes_id)) return link;
    // Each extension is used only after its version was asked for on this connection.
    Reply<xcb_composite_query_version_reply_t> composite(
        xcb_composite_query_version_reply(c, xcb_composite_query_version(c, 0, 4), nullptr));
    Reply<xcb_damage_query_version_reply_t> damageVersion(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
    Reply<xcb_xfixes_query_version_reply_t> xfixes(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
    // Redirection needs Composite 0.2, Damage 1.1 and XFixes 2 or later, as reported back by the
    // server.
    link.redirects = composite && (composite->major_version > 0 || composite->minor_version >= 2) && damageVersion &&
                     (damageVersion->major_version > 1 || (damageVersion->major_version == 1 && damageVersion->minor_version >= 1)) &&
                     xfixes && xfixes->major_version >= 2;
    // Damage events are numbered from the extension's first event code, which grabRedirected adds
    // to XCB_DAMAGE_NOTIFY.
    link.damageEvent = damage->first_event;
    return link;
}

void X11CaptureService::work(std::stop_token stop) {
    Link link;
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            // The wait returns false only when a stop was requested with the queue empty, so jobs
            // already queued are still served before the worker ends.
            if (!wake_.wait(lock, stop, [&] { return !jobs_.empty(); })) break;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // The connection is made on the first job and made anew before any job that finds it in
        // error.
        if (!link.connection || xcb_connection_has_error(link.connection)) {
            if (link.connection) xcb_disconnect(link.connection);
            link = connect(displayName_);
        }
        std::optional<Image> image;
        // When even the new connection failed, the job still reports back, with no picture.
        if (!xcb_connection_has_error(link.connection)) image = grab(link, job.window, job.maxSize);
        std::weak_ptr<bool> alive = alive_;
        // Runs on the main thread and calls nothing once the service is destroyed or when done is
        // empty.
        scheduler_.postToMain([alive, done = std::move(job.done), image = std::move(image)]() mutable {
            if (auto a = alive.lock(); a && *a && done) done(std::move(image));
        });
    }
    if (link.connection) xcb_disconnect(link.connection);
}

std::optional<Image> X11CaptureService::grab(const Link& link, std::uint64_t windowNumber, Size maxSize) {
    auto* c = link.connection;
    auto window = static_cast<xcb_window_t>(windowNumber);
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    // A gone window, or one of one pixel or less on either side, gives nothing.
    if (!geometry || geometry->width <= 1 || geometry->height <= 1) return std::nullopt;
    const int depth = geometry->depth;
    if (depth != 24 && depth != 32) return std::nullopt;
    const auto* setup = xcb_get_setup(c);
    int bitsPerPixel = 0;
    // The last pixmap format listed for the window's depth decides; imageOf reads exactly four
    // bytes per pixel, so any other size gives nothing.
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        if (it.data->depth == depth) bitsPerPixel = it.data->bits_per_pixel;
    if (bitsPerPixel != 32) return std::nullopt;
    // Not viewable (iconic, on another desktop) or gone: no picture.
    Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) return std::nullopt;
    std::optional<Image> full;
    // The redirected path waits for the client to redraw into an offscreen pixmap; the direct path
    // reads the window at once.
    if (link.redirects) {
        full = grabRedirected(link, window, geometry->width, geometry->height, geometry->border_width, depth);
    } else {
        Reply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
            c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, geometry->width, geometry->height, ~0u), nullptr));
        if (reply) full = imageOf(c, reply.get(), geometry->width, geometry->height, depth);
    }
    if (!full) return std::nullopt;
    // Both paths end here, so the picture is never larger than maxSize allows on either side, down
    // to one pixel.
    return scaledToFit(*full, maxSize);
}

std::optional<Image> X11CaptureService::grabRedirected(const Link& link, xcb_window_t window, int width, int height, int border,
                                                       int depth) {
    auto* c = link.connection;
    // Declared first so that every return below runs the undo steps registered so far.
    Cleanup cleanup{c, {}};
    // What the client draws from now on, its inferiors included.
    const xcb_damage_damage_t damage = xcb_generate_id(c);
    // The damage object exists before the redirect, so drawing that the redirect triggers is
    // reported too.
    xcb_damage_create(c, damage, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
    cleanup.steps.push_back([c, damage] { xcb_damage_destroy(c, damage); });
    Reply<xcb_generic_error_t> refused(
        xcb_request_check(c, xcb_composite_redirect_window_checked(c, window, XCB_COMPOSITE_REDIRECT_AUTOMATIC)));
    // A refused redirect returns before its undo is registered, so only the damage object is
    // destroyed.
    if (refused) return std::nullopt;
    cleanup.steps.push_back([c, window] { xcb_composite_unredirect_window(c, window, XCB_COMPOSITE_REDIRECT_AUTOMATIC); });
    // The server maps the window again into its own pixmap, which starts as a copy of the
    // screen there (the covering windows' pixels), and asks the client to draw all of it.
    auto region = [&](const xcb_rectangle_t* rectangles, std::uint32_t count) {
        const xcb_xfixes_region_t id = xcb_generate_id(c);
        xcb_xfixes_create_region(c, id, count, rectangles);
        cleanup.steps.push_back([c, id] { xcb_xfixes_destroy_region(c, id); });
        return id;
    };
    const xcb_rectangle_t all{0, 0, static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height)};
    // whole is the window's area, drawn collects damage, fresh receives each subtract, and missing
    // is whole minus drawn.
    const auto whole = region(&all, 1), drawn = region(nullptr, 0), fresh = region(nullptr, 0), missing = region(nullptr, 0);

    const auto deadline = SteadyClock::now() + drawingDeadline;
    auto lastDrawing = SteadyClock::now();
    bool complete = false;
    for (;;) {
        bool drewMore = false;
        while (auto* event = xcb_poll_for_event(c)) {
            // The top bit marks events sent by another client, so it is masked off before the type
            // is compared.
            const auto type = event->response_type & 0x7f;
            if (type == link.damageEvent + XCB_DAMAGE_NOTIFY &&
                reinterpret_cast<const xcb_damage_notify_event_t*>(event)->damage == damage)
                drewMore = true;
            free(event);
        }
        // A broken connection ends the grab at once instead of waiting out the deadline.
        if (xcb_connection_has_error(c)) return std::nullopt;
        const auto now = SteadyClock::now();
        if (drewMore) {
            lastDrawing = now;
            // Moves what was drawn into `fresh` (and re-arms the notice), adds it up, and
            // asks what is still missing.
            xcb_damage_subtract(c, damage, XCB_NONE, fresh);
            xcb_xfixes_union_region(c, drawn, fresh, drawn);
            if (!complete) {
                xcb_xfixes_subtract_region(c, whole, drawn, missing);
                Reply<xcb_xfixes_fetch_region_reply_t> left(xcb_xfixes_fetch_region_reply(c, xcb_xfixes_fetch_region(c, missing), nullptr));
                if (!left) return std::nullopt;
                // An empty extents box means nothing is missing; once complete, the missing region
                // is not fetched again.
                complete = left->extents.width == 0 || left->extents.height == 0;
            }
            continue;  // the round trip may have brought more notices
        }
        // Example: drawing that is complete, with its last drawing at 300 ms, gives a picture at
        // 420 ms unless more drawing restarts the rest.
        if (complete && now - lastDrawing >= restingTime) break;
        if (now >= deadline) {
            // At the deadline a complete window is taken even if its drawing never rested; an
            // incomplete one gives nothing.
            if (complete) break;
            return std::nullopt;
        }
        // Sleeps until the rest would end or the deadline, whichever comes first; the flush sends
        // the pending damage and region requests before sleeping.
        const auto until = complete ? std::min(deadline, lastDrawing + restingTime) : deadline;
        xcb_flush(c);
        pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count();
        // The added millisecond keeps a truncated wait from ending just short, e.g. 119.6 ms left
        // becomes 119 + 1 = 120; the wait stays between 1 and 1000 ms.
        poll(&p, 1, static_cast<int>(std::clamp<long long>(wait + 1, 1, 1000)));
    }

    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    Reply<xcb_generic_error_t> unnamed(
        xcb_request_check(c, xcb_composite_name_window_pixmap_checked(c, window, pixmap)));
    // On a refusal no pixmap exists, so its free is registered only after the check passes.
    if (unnamed) return std::nullopt;
    cleanup.steps.push_back([c, pixmap] { xcb_free_pixmap(c, pixmap); });
    // The pixmap holds the border too; the window's inside starts after it.
    Reply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, static_cast<std::int16_t>(border), static_cast<std::int16_t>(border),
                      static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), ~0u),
        nullptr));
    if (!reply) return std::nullopt;
    // Depth 24 gets full alpha here just as in a direct read.
    return imageOf(c, reply.get(), static_cast<std::size_t>(width), static_cast<std::size_t>(height), depth);
}

Image X11CaptureService::scaledToFit(const Image& source, Size maxSize) {
    if (source.isEmpty()) return source;
    // An infinite or NaN limit means no limit on that side; finite limits below 1 are raised to 1.
    double limitW = std::isfinite(maxSize.width) ? std::max(1.0, maxSize.width) : double(source.width);
    double limitH = std::isfinite(maxSize.height) ? std::max(1.0, maxSize.height) : double(source.height);
    // The scale never exceeds 1, so pictures only shrink, e.g. 1920 × 1080 into 480 × 480 gives
    // 0.25 and 480 × 270.
    double scale = std::min({1.0, limitW / source.width, limitH / source.height});
    Image out;
    // When roundedInt64 gives nothing the side falls back to 1, and no side is ever below 1.
    out.width = std::max(1, static_cast<int>(roundedInt64(source.width * scale).value_or(1)));
    out.height = std::max(1, static_cast<int>(roundedInt64(source.height * scale).value_or(1)));
    // An unchanged size returns the source as it is, without resampling.
    if (out.width == source.width && out.height == source.height) return source;
    out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
    for (int y = 0; y < out.height; ++y) {
        // Each output pixel averages a block of source pixels, and the max keeps each block at
        // least one pixel; e.g. going from width 1920 to 480, output x 1 covers source columns 4
        // to 7.
        const int y0 = static_cast<int>(static_cast<long long>(y) * source.height / out.height);
        const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<long long>(y + 1) * source.height / out.height));
        for (int x = 0; x < out.width; ++x) {
            const int x0 = static_cast<int>(static_cast<long long>(x) * source.width / out.width);
            const int x1 = std::max(x0 + 1, static_cast<int>(static_cast<long long>(x + 1) * source.width / out.width));
            std::uint64_t sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    auto v = source.pixels[static_cast<std::size_t>(sy) * source.width + sx];
                    // Each byte channel is summed on its own, which averages premultiplied pixels
                    // correctly.
                    for (int ch = 0; ch < 4; ++ch) sum[ch] += (v >> (8 * ch)) & 0xff;
                }
            const std::uint64_t n = static_cast<std::uint64_t>(y1 - y0) * static_cast<std::uint64_t>(x1 - x0);
            std::uint32_t v = 0;
            // Adding n / 2 rounds to nearest, e.g. channel values 1 and 2 give (3 + 1) / 2 = 2.
            for (int ch = 0; ch < 4; ++ch) v |= static_cast<std::uint32_t>((sum[ch] + n / 2) / n) << (8 * ch);
            out.pixels[static_cast<std::size_t>(y) * out.width + x] = v;
        }
    }
    return out;
}

}  // namespace mosaro::platform::x11
