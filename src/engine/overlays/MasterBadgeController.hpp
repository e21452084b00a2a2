#pragma once
// The master badges: a small tinted label ("★ Master" by default) at the top of the master
// window of every display whose layout has a master. Each badge has a panel of its own,
// slightly larger than the label so that it is easy to hit; when badges are interactive the
// panel takes clicks and turns them into gestures for the engine.
//
// The controller keeps a pool of badge panels that grows as needed and never shrinks:
// target i always uses panel i, and panels without a target are ordered out.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/dispatch/MasterBadgeInteraction.hpp"
#include "core/support/Geometry.hpp"
#include "core/support/WindowID.hpp"
#include "platform/PanelService.hpp"

namespace mosaro {

struct MasterBadgeTarget {
    WindowID id;
    Rect frame;  // the window's frame, engine coordinates
    std::string text;
    bool operator==(const MasterBadgeTarget&) const = default;
};

// How a badge looks and what a click on it means; pure.
struct MasterBadgeLook {
    static constexpr const char* toolTip =
        "Klick: Dashboard \u00b7 Alt+Klick: voriges Fenster zum Hauptfenster \u00b7 Umschalt+Klick: zuletzt fokussiertes \u00b7 "
        "Rechtsklick oder Strg+Klick: Men\u00fc";
    static constexpr double cornerRadius = 9;
    static constexpr double fontSize = 11;

    // White on dark tints, black on light ones (luma below 0.6 is dark).
    static platform::Colour textColour(const platform::Colour& tint);
    // The label over a tint: opaque with a thin white border while hovered, slightly
    // translucent without a border otherwise.
    static platform::BadgeContent content(const std::string& text, const platform::Colour& tint, bool hovered);
    // A left click is primary with the held shift, option and command, or secondary with
    // control held; a right click is secondary; other buttons mean nothing.
    static std::optional<MasterBadgeGesture> gesture(platform::MouseButton button, KeyModifiers held);
};

class MasterBadgeOverlay {
public:
    explicit MasterBadgeOverlay(platform::PanelService& panels);
    ~MasterBadgeOverlay();
    MasterBadgeOverlay(const MasterBadgeOverlay&) = delete;
    MasterBadgeOverlay& operator=(const MasterBadgeOverlay&) = delete;

    // Puts the badge on a target and shows it.
    void bind(const MasterBadgeTarget& target, const platform::Colour& tint, bool interactive, platform::PanelService& panels);
    // Orders the badge out and forgets its window.
    void unbind();

    const std::optional<WindowID>& windowID() const { return windowID_; }
    // The visible badge rectangle (engine coordinates); the master menu hangs under it.
    const Rect& frameInAX() const { return frameInAX_; }
    const platform::Colour& tint() const { return tint_; }
    bool isHovered() const { return isHovered_; }
    const platform::Panel& panel() const { return *panel_; }

    // Receives every gesture made on the badge while it stands on a window.
    std::function<void(const WindowID&, const MasterBadgeGesture&)> onGesture;

private:
    void mouseDown(platform::MouseButton button, KeyModifiers held);
    void setHovered(bool hovered);
    void applyTint();

    std::unique_ptr<platform::Panel> panel_;
    std::optional<WindowID> windowID_;
    std::string text_;
    Rect frameInAX_;
    platform::Colour tint_;
    bool isHovered_ = false;
    // The panel's callbacks hold the overlay through this: a late event finds it gone.
    std::shared_ptr<MasterBadgeOverlay*> self_ = std::make_shared<MasterBadgeOverlay*>(this);
};

class MasterBadgeController {
public:
    explicit MasterBadgeController(platform::PanelService& panels);
    ~MasterBadgeController();
    MasterBadgeController(const MasterBadgeController&) = delete;
    MasterBadgeController& operator=(const MasterBadgeController&) = delete;

    // One badge per target, in order; the panels beyond the targets are ordered out.
    void update(const std::vector<MasterBadgeTarget>& targets, const platform::Colour& tint, bool interactive);
    void hideAll();

    // Receives every gesture made on any badge.
    std::function<void(const WindowID&, const MasterBadgeGesture&)> onGesture;

    const std::vector<std::unique_ptr<MasterBadgeOverlay>>& overlays() const { return overlays_; }
    std::size_t visibleCount() const;

private:
    platform::PanelService* panels_;
    std::vector<std::unique_ptr<MasterBadgeOverlay>> overlays_;
    std::shared_ptr<MasterBadgeController*> self_ = std::make_shared<MasterBadgeController*>(this);
};

}  // namespace mosaro
