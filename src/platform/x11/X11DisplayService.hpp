#pragma once
// The screens of an X display: RandR monitors (the primary first), named and numbered from
// their EDID where the output has one, in the engine's coordinates (origin at the primary
// monitor's top-left corner). The visible frame leaves out what docks and panels reserve
// with their struts, and stays inside the window manager's work area of the current
// desktop: toolbars and panels of the window manager itself are no clients and have no
// struts of their own. Changes arrive as RandR notifications, changes of the root window's
// size, of the work area, of the current desktop and of any client's struts.

#include <vector>

#include "platform/DisplayService.hpp"
#include "platform/x11/X11Desktop.hpp"

namespace mosaro::platform::x11 {

class X11DisplayService final : public DisplayService {
public:
    explicit X11DisplayService(X11Desktop& desktop);
    ~X11DisplayService() override;

    std::vector<Screen> screens() override;
    std::optional<std::size_t> mainScreenIndex() override;
    Subscription observeScreenChanges(std::function<void()> onChange) override;

    // The part of `monitor` that struts leave free (root coordinates).
    static Rect visibleArea(const Rect& monitor, const std::vector<std::array<std::uint32_t, 12>>& struts, Size root);
    // That part within the work area; a work area that leaves the monitor nothing (one rectangle
    // for all monitors cannot describe every arrangement) is not applied to it.
    static Rect withinWorkArea(const Rect& visible, const std::optional<Rect>& workArea);

private:
    void observe(const xcb_generic_event_t& event);
    void listen(const xcb_generic_event_t& event);
    std::vector<std::array<std::uint32_t, 12>> struts();
    // _NET_WORKAREA of the current desktop (root coordinates), when the window manager sets one.
    std::optional<Rect> workArea();

    X11Desktop& desktop_;
    Subscription observer_;
    Subscription listener_;
    std::vector<std::uint32_t> workAreas_;  // _NET_WORKAREA as last read: four numbers per desktop
    bool workAreaStale_ = true;
    std::map<std::uint64_t, std::function<void()>> handlers_;
    std::uint64_t next_ = 1;
    std::vector<Screen> lastReported_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace mosaro::platform::x11
