#pragma once
// Panels for a program without a user interface (the X11 driver, benchmarks): each keeps
// what it is told, shows nothing and is never clicked. The decorations run as usual; nobody
// sees them.

#include <memory>
#include <string>

#include "platform/PanelService.hpp"

namespace mosaro::platform {

class HeadlessPanelService final : public PanelService {
public:
    std::unique_ptr<Panel> createPanel(PanelKind kind) override { return std::make_unique<HeadlessPanel>(kind); }
    Colour systemColour(SystemColour which) override {
        return which == SystemColour::green ? Colour{52.0 / 255, 199.0 / 255, 89.0 / 255, 1} : Colour{0, 122.0 / 255, 1, 1};
    }
    // A rough measure: nothing is drawn.
    double badgeTextWidth(const std::string& text) override { return 7.0 * static_cast<double>(text.size()); }

private:
    class HeadlessPanel final : public Panel {
    public:
        explicit HeadlessPanel(PanelKind kind) : kind_(kind), frame_(Rect::make({0, 0}, PanelStyle::of(kind).initialSize)) {}
        PanelKind kind() const override { return kind_; }
        void setFrame(const Rect& frame) override { frame_ = frame; }
        Rect frame() const override { return frame_; }
        void setContent(const PanelContent&) override {}
        void setIgnoresMouse(bool) override {}
        void setEvents(PanelEvents) override {}
        void show() override { visible_ = true; }
        void hide() override { visible_ = false; }
        bool isVisible() const override { return visible_; }
        std::optional<std::string> screenName() const override { return std::nullopt; }
        double alpha() const override { return 1; }

    private:
        PanelKind kind_;
        Rect frame_;
        bool visible_ = false;
    };
};

}  // namespace mosaro::platform
