#pragma once
// The overlay panels drawn with Qt: frameless, translucent top-level windows that never take
// the keyboard focus, float above ordinary windows and are never managed as windows.
//
// On X11 every panel bypasses the window manager (an override-redirect window): no window
// manager frames, tiles, focuses, lists or moves it, it stays on every virtual desktop
// because no window manager hides it on a desktop switch, it sits exactly where it is put,
// and our own X11 backend never sees it among the managed clients. A dock or notification
// window type would stay in the window manager's hands, each with its own idea of where such
// windows go. The price: the window manager does not keep an override-redirect window on top
// of windows it raises later, so every showing raises the panel again.
//
// Every panel is cut to the shape it draws (the ring's band, the badge's label, the rounded
// plate of a menu or the dashboard), so that what lies under the rest is the desktop itself.
// Under a compositing manager the panels blend (the ring's halo, the translucent plates);
// without one a window cannot blend with what lies below it, and a panel then paints its
// shape opaque: the ring without its halo, the plates without their translucency.

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/PanelService.hpp"

namespace mosaro::app {

// Whole-pixel geometry for a panel: the frame's edges rounded outward, within the range an
// X11 window can have. Non-finite values give no rectangle.
std::optional<QRect> panelWidgetRect(const Rect& frame);
QColor toQColor(const platform::Colour& colour);

class PanelWidget;
class MenuView;

// Raises the application's open popup menus above everything it shows (done after each
// panel is shown).
void raiseOpenPopups();

// The panels of one service, for keeping the interactive ones above rings and badges.
struct PanelStack {
    std::vector<QPointer<PanelWidget>> widgets;
    // Raises every visible panel of the upper level again.
    void raiseUpperPanels() const;
};

class QtPanel final : public platform::Panel {
public:
    // `isCompositing` tells whether translucent windows blend with what lies below.
    QtPanel(platform::PanelKind kind, std::function<bool()> isCompositing, std::shared_ptr<PanelStack> stack);
    ~QtPanel() override;

    platform::PanelKind kind() const override { return kind_; }
    void setFrame(const Rect& frame) override;
    Rect frame() const override;
    void setContent(const platform::PanelContent& content) override;
    void setIgnoresMouse(bool ignores) override;
    void setEvents(platform::PanelEvents events) override;
    void show() override;
    void hide() override;
    bool isVisible() const override;
    std::optional<std::string> screenName() const override;
    double alpha() const override;

    // The panel's window; none once something else has deleted it (a test that clears
    // every top-level widget), after which the panel does nothing.
    QWidget* widget() const;
    // The menu drawn in the panel; none before the panel got menu content.
    MenuView* menuView() const;

private:
    platform::PanelKind kind_;
    std::shared_ptr<PanelStack> stack_;
    QPointer<PanelWidget> widget_;
};

class QtPanelService final : public platform::PanelService {
public:
    // By default the display is asked whether a compositing manager runs.
    explicit QtPanelService(std::function<bool()> isCompositing = &QtPanelService::isCompositing);
    std::unique_ptr<platform::Panel> createPanel(platform::PanelKind kind) override;
    platform::Colour systemColour(platform::SystemColour which) override;
    double badgeTextWidth(const std::string& text) override;
    Size menuSize(const platform::MenuContent& content) override;

    // Whether a compositing manager blends translucent windows on this display right now.
    static bool isCompositing();

private:
    std::function<bool()> isCompositing_;
    std::shared_ptr<PanelStack> stack_ = std::make_shared<PanelStack>();
};

}  // namespace mosaro::app
