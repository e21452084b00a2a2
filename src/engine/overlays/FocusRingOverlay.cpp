#include "engine/overlays/FocusRingOverlay.hpp"

#include <fmt/format.h>
#include <fmt/ostream.h>

#include <algorithm>

#include "core/support/MosaroLog.hpp"

namespace mosaro {

RingGeometry RingGeometry::forWidth(double requested) {
    RingGeometry g;
    // std::max keeps the minimum for a NaN request.
    g.lineWidth = std::max(minimumLineWidth, requested);
    g.haloWidth = g.lineWidth + haloExtra;
    g.margin = g.lineWidth / 2 + clearance;
    return g;
}

FocusRingOverlay::FocusRingOverlay(std::string label, platform::PanelService& panels, const DisplayLayout& displays)
    : label_(std::move(label)), displays_(&displays), panel_(panels.createPanel(platform::PanelKind::ring)) {}

void FocusRingOverlay::show(const Rect& around, const platform::Colour& colour, double width, double radius) {
    auto geometry = RingGeometry::forWidth(width);
    auto rect = geometry.panelRect(around);
    panel_->setContent(platform::RingContent{colour, geometry.lineWidth, geometry.haloWidth, RingGeometry::haloAlpha, radius,
                                             geometry.margin});
    panel_->setFrame(rect);
    panel_->show();
    // The bottom-left form is what a screen framework with y growing upward would be given;
    // logging both makes a wrong conversion on either side visible.
    auto cocoa = displays_->cocoaRect(rect);
    constexpr const char* gap = "             ";
    MosaroLog::layout.info(fmt::format("{} panel: ax={}{}cocoa={}{}actual={}{}visible={}{}screen={}{}alpha={:f}", label_,
                                       fmt::streamed(rect), gap, fmt::streamed(cocoa), gap, fmt::streamed(panel_->frame()), gap,
                                       panel_->isVisible() ? "true" : "false", gap, panel_->screenName().value_or("keiner"), gap,
                                       panel_->alpha()));
}

}  // namespace mosaro
