// A small X client for the X11 tests and the demo: one or more top-level windows with a
// chosen size, type and hints, that reports what happens to it on standard output.
//
//   mosaro_x11_test_client [options]
//     --title TEXT           window title (_NET_WM_NAME and WM_NAME); with --windows N
//                            the windows are titled "TEXT 1" ... "TEXT N"
//     --class NAME           WM_CLASS class (the instance is the lower-cased name)
//     --geometry WxH+X+Y     initial size and position (user-specified hints)
//     --type TYPE            normal, dialog, utility, dock or none (no type property)
//     --transient-for ID     WM_TRANSIENT_FOR
//     --min WxH, --max WxH   WM_NORMAL_HINTS minimum and maximum size
//     --strut L,R,T,B        _NET_WM_STRUT_PARTIAL over whole edges
//     --old-strut L,R,T,B    only the older _NET_WM_STRUT
//     --state NAME           an initial _NET_WM_STATE (for example _NET_WM_STATE_MAXIMIZED_VERT);
//                            may be given more than once
//     --no-pid               no _NET_WM_PID
//     --windows N            N windows in this one process
//     --color RRGGBB         background colour
//     --die-on-resize        exit at once (no clean-up) when the size first changes
//     --stubborn             ask for the original size back after every resize
//
// Output lines: "window 0xID" for each window once it is mapped, "ready" after all of them,
// "key KEYSYM STATE" (hexadecimal) for every key press a window receives. The client ends
// when its standard input reaches its end or on SIGTERM.

#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcb_icccm.h>
#include <xcb/xcb_keysyms.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Parses the options into Options, creates the requested number of top-level windows with their
// names, class, pid, type, hints, states and struts, and maps them all before reading any event.
// The loop then drains the events xcb has queued: a MapNotify prints "window 0xID" once per window
// and "ready" once when every window has been mapped, a ConfigureNotify that changes a window's
// size applies --die-on-resize or --stubborn, an Expose draws the title, and a key press prints
// its keysym and state. Between drains it blocks in poll on both the X connection and standard
// input, and it leaves when reading standard input returns end of file or an error.
struct Options {
    std::string title = "Mosaro test client";
    std::string className = "MosaroTestClient";
    int width = 400, height = 300, x = 0, y = 0;
    // Set only when --geometry carried all four numbers; it decides whether user-specified
    // position and size hints are written.
    bool positioned = false;
    std::string type = "normal";
    xcb_window_t transientFor = 0;
    // Zero means unset: a minimum or maximum hint is written only when its width is positive, and
    // the height goes with it unchecked.
    int minW = 0, minH = 0, maxW = 0, maxH = 0;
    // Left, right, top, bottom; strutSet is true only when all four numbers were read.
    int strut[4] = {0, 0, 0, 0};
    bool strutSet = false;
    bool oldStrut = false;
    std::vector<std::string> states;
    bool pid = true;
    int windows = 1;
    std::uint32_t color = 0x3a6ea5;
    bool dieOnResize = false;
    bool stubborn = false;
};

// Interns with only_if_exists 0, so any name, even an unknown state name from --state, yields an
// atom; XCB_NONE only when there is no reply.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    auto* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    xcb_atom_t a = r ? r->atom : XCB_NONE;
    std::free(r);
    return a;
}

// Flushes after each line because a reader on a pipe would otherwise wait for a full stdio buffer.
void say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// True only when both numbers were read; the callers ignore the result, so "640" sets the width
// and leaves the height as it was.
bool parseSize(const char* text, int& w, int& h) { return std::sscanf(text, "%dx%d", &w, &h) == 2; }

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option given last gets an empty value: a trailing --title gives an empty title, and a
        // trailing --windows gives atoi("") = 0, which is raised to 1.
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--title") o.title = next();
        else if (a == "--class") o.className = next();
        else if (a == "--geometry") {
            const char* g = next();
            // "640x480+10+20" matches four fields and sets positioned; "640x480" matches two,
            // keeps the position 0,0 and writes no position hints.
            if (std::sscanf(g, "%dx%d+%d+%d", &o.width, &o.height, &o.x, &o.y) == 4) o.positioned = true;
            else std::sscanf(g, "%dx%d", &o.width, &o.height);
        } else if (a == "--type") o.type = next();
        else if (a == "--transient-for") o.transientFor = static_cast<xcb_window_t>(std::strtoul(next(), nullptr, 0));
        else if (a == "--min") parseSize(next(), o.minW, o.minH);
        else if (a == "--max") parseSize(next(), o.maxW, o.maxH);
        else if (a == "--strut") {
            o.strutSet = std::sscanf(next(), "%d,%d,%d,%d", &o.strut[0], &o.strut[1], &o.strut[2], &o.strut[3]) == 4;
        } else if (a == "--old-strut") {
            // oldStrut is never cleared, so once --old-strut appears only _NET_WM_STRUT is
            // written, with the values of whichever strut option came last.
            o.strutSet = std::sscanf(next(), "%d,%d,%d,%d", &o.strut[0], &o.strut[1], &o.strut[2], &o.strut[3]) == 4;
            o.oldStrut = true;
        } else if (a == "--state") o.states.push_back(next());
        else if (a == "--no-pid") o.pid = false;
        else if (a == "--windows") o.windows = std::max(1, std::atoi(next()));
        else if (a == "--color") o.color = static_cast<std::uint32_t>(std::strtoul(next(), nullptr, 16));
        else if (a == "--die-on-resize") o.dieOnResize = true;
        else if (a == "--stubborn") o.stubborn = true;
        else {
            // Exit code 2 for bad options, 1 for connection failures and 3 for --die-on-resize.
            std::fprintf(stderr, "unknown option %s\n", a.c_str());
            return 2;
        }
    }

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "cannot connect to the X display\n");
        return 1;
    }
    // The iterator's first entry is used, so the windows always go on the first screen listed in
    // the setup.
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_atom_t netName = atom(c, "_NET_WM_NAME"), utf8 = atom(c, "UTF8_STRING"), netPid = atom(c, "_NET_WM_PID"),
                     netType = atom(c, "_NET_WM_WINDOW_TYPE"), netStrut = atom(c, "_NET_WM_STRUT_PARTIAL"),
                     netOldStrut = atom(c, "_NET_WM_STRUT"), netState = atom(c, "_NET_WM_STATE");
    std::vector<xcb_atom_t> states;
    for (const auto& name : o.states) states.push_back(atom(c, name.c_str()));
    // Every value other than dialog, utility and dock, including "none", maps to NORMAL; "none"
    // then skips the property when each window is set up.
    std::string typeName = "_NET_WM_WINDOW_TYPE_" + std::string(o.type == "dialog"    ? "DIALOG"
                                                                : o.type == "utility" ? "UTILITY"
                                                                : o.type == "dock"    ? "DOCK"
                                                                                      : "NORMAL");
    const xcb_atom_t typeAtom = atom(c, typeName.c_str());
    xcb_font_t font = xcb_generate_id(c);
    // When "fixed" cannot be opened, the GCs get no font and Expose events are not drawn.
    bool haveFont = !xcb_request_check(c, xcb_open_font_checked(c, font, 5, "fixed"));
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(c);

    // width and height hold the last size seen, so a ConfigureNotify that only moves or restacks
    // the window is told apart from a resize.
    struct Window {
        xcb_window_t id;
        std::string title;
        xcb_gcontext_t gc;
        int width, height;
        bool mapped = false;
    };
    std::vector<Window> windows;
    for (int n = 0; n < o.windows; ++n) {
        Window w;
        w.id = xcb_generate_id(c);
        // With --title Foo --windows 3 the titles are "Foo 1", "Foo 2" and "Foo 3"; a single
        // window keeps the bare title.
        w.title = o.windows > 1 ? o.title + " " + std::to_string(n + 1) : o.title;
        w.width = o.width;
        w.height = o.height;
        // Values go in mask bit order, background pixel before event mask; structure notify is
        // what delivers the MapNotify and ConfigureNotify events the loop reads.
        std::uint32_t values[] = {o.color, XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_KEY_PRESS};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w.id, screen->root, static_cast<std::int16_t>(o.x),
                          static_cast<std::int16_t>(o.y), static_cast<std::uint16_t>(o.width),
                          static_cast<std::uint16_t>(o.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w.id, netName, utf8, 8, static_cast<std::uint32_t>(w.title.size()),
                            w.title.data());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w.id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            static_cast<std::uint32_t>(w.title.size()), w.title.data());
        std::string instance = o.className;
        for (auto& ch : instance) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        // Instance then class, each ending in NUL: "MosaroTestClient" gives
        // "mosarotestclient\0MosaroTestClient\0", and both NULs count in the length.
        std::string wmClass = instance + '\0' + o.className + '\0';
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w.id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            static_cast<std::uint32_t>(wmClass.size()), wmClass.data());
        if (o.pid) {
            std::uint32_t pid = static_cast<std::uint32_t>(getpid());
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w.id, netPid, XCB_ATOM_CARDINAL, 32, 1, &pid);
        }
        if (o.type != "none") xcb_change_property(c, XCB_PROP_MODE_REPLACE, w.id, netType, XCB_ATOM_ATOM, 32, 1, &typeAtom);
        if (o.transientFor)
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w.id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &o.transientFor);
        xcb_size_hints_t hints;
        std::memset(&hints, 0, sizeof hints);
        if (o.positioned) {
            xcb_icccm_size_hints_set_position(&hints, 1, o.x, o.y);
            xcb_icccm_size_hints_set_size(&hints, 1, o.width, o.height);
        }
        if (o.minW > 0) xcb_icccm_size_hints_set_min_size(&hints, o.minW, o.minH);
        if (o.maxW > 0) xcb_icccm_size_hints_set_max_size(&hints, o.maxW, o.maxH);
        // Gravity is always set, so WM_NORMAL_HINTS is written even when no size option was given.
        xcb_icccm_size_hints_set_win_gravity(&hints, XCB_GRAVITY_NORTH_WEST);
        xcb_icccm_set_wm_normal_hints(c, w.id, &hints);
        if (!states.empty())
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w.id, netState, XCB_ATOM_ATOM, 32, static_cast<std::uint32_t>(states.size()),
                                states.data());
        if (o.strutSet && o.oldStrut) {
            std::uint32_t strut[4] = {std::uint32_t(o.strut[0]), std::uint32_t(o.strut[1]), std::uint32_t(o.strut[2]),
                                      std::uint32_t(o.strut[3])};
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w.id, netOldStrut, XCB_ATOM_CARDINAL, 32, 4, strut);
        } else if (o.strutSet) {
            // After the four widths come start and end pairs for the left, right, top and bottom
            // edges: the side struts span y 0 to height-1 and the top and bottom span x 0 to
            // width-1, for example 0 to 1079 on a 1080-pixel-high screen.
            std::uint32_t strut[12] = {std::uint32_t(o.strut[0]), std::uint32_t(o.strut[1]), std::uint32_t(o.strut[2]),
                                       std::uint32_t(o.strut[3]), 0, screen->height_in_pixels - 1u, 0,
                                       screen->height_in_pixels - 1u, 0, screen->width_in_pixels - 1u, 0,
                                       screen->width_in_pixels - 1u};
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w.id, netStrut, XCB_ATOM_CARDINAL, 32, 12, strut);
        }
        w.gc = xcb_generate_id(c);
        // Values follow the mask bit order: foreground, background, then font, which is read only
        // when the font flag is set.
        std::uint32_t gcValues[] = {0xffffff, o.color, font};
        xcb_create_gc(c, w.gc, w.id, XCB_GC_FOREGROUND | XCB_GC_BACKGROUND | (haveFont ? std::uint32_t(XCB_GC_FONT) : 0u), gcValues);
        xcb_map_window(c, w.id);
        windows.push_back(w);
    }
    xcb_flush(c);

    bool announcedReady = false;
    pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    for (;;) {
        // Events xcb has already read into its queue do not make the descriptor readable, so the
        // queue is emptied before each poll or they would wait for the next byte.
        while (auto* event = xcb_poll_for_event(c)) {
            const auto type = event->response_type & 0x7f;
            // mapped is never reset, so a window that is unmapped and mapped again is not reported
            // twice, and "ready" is said only once.
            if (type == XCB_MAP_NOTIFY) {
                auto* e = reinterpret_cast<xcb_map_notify_event_t*>(event);
                for (auto& w : windows)
                    if (w.id == e->window && !w.mapped) {
                        w.mapped = true;
                        char text[32];
                        std::snprintf(text, sizeof text, "window 0x%x", w.id);
                        say(text);
                    }
                bool all = true;
                for (auto& w : windows) all = all && w.mapped;
                if (all && !announcedReady) {
                    announcedReady = true;
                    say("ready");
                }
            } else if (type == XCB_CONFIGURE_NOTIFY) {
                auto* e = reinterpret_cast<xcb_configure_notify_event_t*>(event);
                for (auto& w : windows) {
                    // Skips other windows and notifies that keep the current size.
                    if (w.id != e->window || (e->width == w.width && e->height == w.height)) continue;
                    // _exit ends at once without atexit handlers or a stdio flush, with status 3.
                    if (o.dieOnResize) _exit(3);
                    if (o.stubborn) {
                        std::uint32_t size[] = {std::uint32_t(o.width), std::uint32_t(o.height)};
                        xcb_configure_window(c, w.id, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
                        xcb_flush(c);
                    }
                    // The new size is stored even after asking for the original back, so the next
                    // notify is compared with it.
                    w.width = e->width;
                    w.height = e->height;
                }
            } else if (type == XCB_EXPOSE && haveFont) {
                auto* e = reinterpret_cast<xcb_expose_event_t*>(event);
                for (auto& w : windows)
                    if (w.id == e->window && e->count == 0) {
                        xcb_image_text_8(c, static_cast<std::uint8_t>(std::min<std::size_t>(w.title.size(), 255)), w.id, w.gc, 12, 22,
                                         w.title.c_str());
                        xcb_flush(c);
                    }
            } else if (type == XCB_KEY_PRESS) {
                auto* e = reinterpret_cast<xcb_key_press_event_t*>(event);
                char text[64];
                // Translates the keycode through column 0 of the keyboard map whatever the
                // modifiers, and prints the state mask raw: for Ctrl+a, "key 0x61 0x4".
                std::snprintf(text, sizeof text, "key 0x%x 0x%x", xcb_key_symbols_get_keysym(symbols, e->detail, 0), e->state);
                say(text);
            }
            std::free(event);
        }
        // A null from xcb_poll_for_event means either an empty queue or a broken connection, so
        // the error is checked here before blocking.
        if (xcb_connection_has_error(c)) return 1;
        // No timeout; a failed poll, such as one interrupted by a signal, is simply retried.
        if (poll(fds, 2, -1) < 0) continue;
        // Any event on standard input, hang-up included, leads to a read; the bytes are discarded,
        // and only end of file or an error matters.
        if (fds[1].revents) {
            char buffer[256];
            if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) break;
        }
    }
    // Reached only when standard input ends.
    xcb_key_symbols_free(symbols);
    xcb_disconnect(c);
    return 0;
}
