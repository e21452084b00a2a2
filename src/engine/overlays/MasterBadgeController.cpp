/*
 * Gives the master badges their look, turns clicks on a badge into gestures, and keeps a pool of
 * badge panels bound to targets in order. Each MasterBadgeOverlay owns one panel whose mouse-down
 * and hover events reach it only through a weak handle to `self_`, which the destructor nulls, so
 * a late event does nothing. `bind` places, redraws and shows the panel; `unbind` hides it and
 * drops the window, after which clicks on it are ignored. The controller grows its pool inside
 * `update`, binds target i to panel i, unbinds the rest, and forwards every badge gesture to its
 * own `onGesture` through the same weak-handle pattern.
 */
#include "engine/overlays/MasterBadgeController.hpp"

#include "core/layout/MasterBadgeGeometry.hpp"
#include "engine/overlays/OverlayColour.hpp"

namespace mosaro {

// ------------------------------------------------------------------------------ look
platform::Colour MasterBadgeLook::textColour(const platform::Colour& tint) {
    // A tint with luma 0.45 gets white text and one with 0.7 gets black; exactly 0.6 counts as
    // light.
    return OverlayColour::luma(tint) < 0.6 ? platform::Colour::white() : platform::Colour::black();
}

platform::BadgeContent MasterBadgeLook::content(const std::string& text, const platform::Colour& tint, bool hovered) {
    platform::BadgeContent c;
    c.text = text;
    c.textColour = textColour(tint);
    // Hovering only raises the background alpha from 0.92 to 1 and adds a 1-point border; the
    // border colour is set either way but has width 0 when not hovered.
    c.background = tint.withAlpha(hovered ? 1.0 : 0.92);
    c.borderWidth = hovered ? 1 : 0;
    c.borderColour = platform::Colour::white(0.55);
    // The label is drawn inset by the geometry's hit slop, so the drawing stays inside the panel,
    // which `bind` sizes to the larger hit rectangle.
    c.inset = MasterBadgeGeometry::hitSlop;
    c.cornerRadius = cornerRadius;
    c.fontSize = fontSize;
    c.toolTip = toolTip;
    return c;
}

std::optional<MasterBadgeGesture> MasterBadgeLook::gesture(platform::MouseButton button, KeyModifiers held) {
    switch (button) {
    case platform::MouseButton::left:
        // Control wins over every other modifier: control+shift+left click is still a secondary
        // click.
        if (held.contains(KeyModifiers::control)) return MasterBadgeGesture::secondaryClick();
        // The mask passes on only shift, option and command; any other held modifier bits are
        // dropped from the primary click.
        return MasterBadgeGesture::primaryClick(held & (KeyModifiers::shift | KeyModifiers::option | KeyModifiers::command));
    case platform::MouseButton::right: return MasterBadgeGesture::secondaryClick();
    case platform::MouseButton::other: return std::nullopt;
    }
    // Reached only for a button value outside the three enumerators.
    return std::nullopt;
}

// ------------------------------------------------------------------------------ one badge
MasterBadgeOverlay::MasterBadgeOverlay(platform::PanelService& panels)
    : panel_(panels.createPanel(platform::PanelKind::badge)), tint_(panels.systemColour(platform::SystemColour::accent)) {
    // The callbacks capture a weak copy of `self_`; after the destructor nulls the pointer, or
    // once `self_` is gone, the lock or the null check stops them.
    std::weak_ptr<MasterBadgeOverlay*> weak = self_;
    platform::PanelEvents events;
    events.mouseDown = [weak](platform::MouseButton button, KeyModifiers held) {
        if (auto self = weak.lock(); self && *self) (*self)->mouseDown(button, held);
    };
    events.hover = [weak](bool inside) {
        if (auto self = weak.lock(); self && *self) (*self)->setHovered(inside);
    };
    panel_->setEvents(std::move(events));
    // Until the first `bind`, the panel holds an empty, unhovered label in the accent colour.
    panel_->setContent(MasterBadgeLook::content("", tint_, false));
}

// The panel may still hold the callbacks; nulling the shared pointer is what makes them see the
// overlay as gone.
MasterBadgeOverlay::~MasterBadgeOverlay() { *self_ = nullptr; }

void MasterBadgeOverlay::bind(const MasterBadgeTarget& target, const platform::Colour& tint, bool interactive,
                              platform::PanelService& panels) {
    windowID_ = target.id;
    tint_ = tint;
    text_ = target.text;
    double textWidth = panels.badgeTextWidth(target.text);
    // Two rectangles come from the same text width: `frameInAX_` is the visible badge, while the
    // panel frame is the larger hit rectangle.
    frameInAX_ = MasterBadgeGeometry::badgeRect(target.frame, textWidth);
    panel_->setFrame(MasterBadgeGeometry::hitRect(target.frame, textWidth));
    panel_->setIgnoresMouse(!interactive);
    // A badge that stops taking the mouse never hears the pointer leave.
    if (!interactive) isHovered_ = false;
    applyTint();
    panel_->show();
}

void MasterBadgeOverlay::unbind() {
    panel_->hide();
    // Resets the hover look so a panel bound again later does not start drawn as hovered.
    if (isHovered_) {
        isHovered_ = false;
        applyTint();
    }
    // With no window, `mouseDown` ignores any click still delivered to this panel.
    windowID_.reset();
}

void MasterBadgeOverlay::mouseDown(platform::MouseButton button, KeyModifiers held) {
    auto gesture = MasterBadgeLook::gesture(button, held);
    // A panel that has just been unbound stands on no window: the click does nothing.
    if (!gesture || !windowID_ || !onGesture) return;
    // Calls a copy, so a handler that replaces or clears `onGesture` does not destroy the function
    // while it runs.
    auto handler = onGesture;
    handler(*windowID_, *gesture);
}

void MasterBadgeOverlay::setHovered(bool hovered) {
    // Repeated enter or leave reports cause no redraw.
    if (hovered == isHovered_) return;
    isHovered_ = hovered;
    applyTint();
}

void MasterBadgeOverlay::applyTint() { panel_->setContent(MasterBadgeLook::content(text_, tint_, isHovered_)); }

// ------------------------------------------------------------------------------ the pool
MasterBadgeController::MasterBadgeController(platform::PanelService& panels) : panels_(&panels) {}

MasterBadgeController::~MasterBadgeController() { *self_ = nullptr; }

void MasterBadgeController::update(const std::vector<MasterBadgeTarget>& targets, const platform::Colour& tint, bool interactive) {
    // The pool only grows; panels left over from a longer earlier target list are kept and
    // unbound.
    while (overlays_.size() < targets.size()) {
        auto overlay = std::make_unique<MasterBadgeOverlay>(*panels_);
        std::weak_ptr<MasterBadgeController*> weak = self_;
        // The closure reads the controller's `onGesture` at click time, so a handler set after the
        // badges were made still receives their gestures.
        overlay->onGesture = [weak](const WindowID& id, const MasterBadgeGesture& gesture) {
            auto self = weak.lock();
            if (!self || !*self || !(*self)->onGesture) return;
            auto handler = (*self)->onGesture;
            handler(id, gesture);
        };
        overlays_.push_back(std::move(overlay));
    }
    for (std::size_t i = 0; i < overlays_.size(); ++i) {
        // With 2 targets and 3 pooled panels, panels 0 and 1 are bound and panel 2 is unbound.
        if (i < targets.size()) overlays_[i]->bind(targets[i], tint, interactive, *panels_);
        else overlays_[i]->unbind();
    }
}

void MasterBadgeController::hideAll() {
    for (auto& overlay : overlays_) overlay->unbind();
}

// Counts the panels the platform reports as visible, not the targets last passed to `update`.
std::size_t MasterBadgeController::visibleCount() const {
    std::size_t n = 0;
    for (const auto& overlay : overlays_)
        if (overlay->panel().isVisible()) ++n;
    return n;
}

}  // namespace mosaro
