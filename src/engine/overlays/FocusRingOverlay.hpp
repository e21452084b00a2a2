#pragma once
// A coloured rounded ring around a window of another application: the focus ring and the
// newest-window ring are two of these. The ring is centred on the window's edge, half of
// the line over the window and half beside it, with a soft halo under it; the panel is the
// window's frame grown by a margin that holds both. The ring never takes clicks.

#include <memory>
#include <string>

#include "core/support/Geometry.hpp"
#include "engine/DisplayLayout.hpp"
#include "platform/PanelService.hpp"

namespace mosaro {

// The sizes of a ring drawn at a requested line width.
struct RingGeometry {
    static constexpr double minimumLineWidth = 3;
    static constexpr double haloExtra = 4;    // the halo is this much wider than the ring
    static constexpr double haloAlpha = 0.28;
    // Room beside the ring's outer edge: the halo's outer half (2 points) and one point spare.
    static constexpr double clearance = 3;

    double lineWidth = minimumLineWidth;
    double haloWidth = minimumLineWidth + haloExtra;
    double margin = minimumLineWidth / 2 + clearance;  // panel edge to the ring's centre line

    // At least 3 points wide, so the default border size 2 still gives a visible ring.
    static RingGeometry forWidth(double requested);
    // The window's frame grown by the margin on every side.
    Rect panelRect(const Rect& window) const { return window.insetBy(-margin, -margin); }
    bool operator==(const RingGeometry&) const = default;
};

class FocusRingOverlay {
public:
    // `label` names the ring in log lines ("focus ring", "newest ring").
    FocusRingOverlay(std::string label, platform::PanelService& panels, const DisplayLayout& displays);

    // Moves, recolours and shows the ring around a window frame (engine coordinates).
    void show(const Rect& around, const platform::Colour& colour, double width, double radius);
    void orderOut() { panel_->hide(); }
    bool isVisible() const { return panel_->isVisible(); }
    const std::string& label() const { return label_; }
    const platform::Panel& panel() const { return *panel_; }

private:
    std::string label_;
    const DisplayLayout* displays_;
    std::unique_ptr<platform::Panel> panel_;
};

}  // namespace mosaro
