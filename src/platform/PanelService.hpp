#pragma once
// Panels the engine puts above other applications' windows: the focus and newest-window
// rings, the master badges, the two menus and the dashboard. A panel never takes the
// keyboard focus and never activates this application; it floats above ordinary windows,
// shows on every virtual desktop and is never managed as a window by anyone. Keys reach the
// interactive panels through the keyboard tap, not through the panel.
//
// The engine decides everything a panel shows (frame, colours, line widths, texts) and hands
// it over as one plain value per kind; a backend only draws it. Frames are in the engine's
// coordinates (points, origin at the top-left corner of the primary screen, y down); each
// backend converts at its edge.

#include <functional>
#include <memory>
#include <optional>
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/keys/KeyModifiers.hpp"
#include "core/support/Geometry.hpp"
#include "platform/PointerService.hpp"

namespace mosaro {
class DashboardModel;
}

namespace mosaro::platform {

// A colour in the sRGB colour space; every component from 0 to 1.
struct Colour {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    // The same colour with its alpha replaced.
    Colour withAlpha(double a) const { return {red, green, blue, a}; }
    static Colour white(double a = 1) { return {1, 1, 1, a}; }
    static Colour black(double a = 1) { return {0, 0, 0, a}; }
    bool operator==(const Colour&) const = default;
};

// The colours the engine falls back to when a configured colour cannot be read.
enum class SystemColour { accent, green };

enum class PanelKind { ring, badge, masterMenu, actionMenu, dashboard };

// How high a panel floats: rings and badges just above ordinary windows, the interactive
// panels above those (one level below a screen saver).
enum class PanelLevel { floating, aboveDecorations };

// What a panel gets when it is created; the same for every panel of a kind.
struct PanelStyle {
    Size initialSize;
    bool hasShadow = false;
    PanelLevel level = PanelLevel::floating;
    // Clicks pass through to the window below. Badges change this with every update.
    bool ignoresMouse = true;
    bool operator==(const PanelStyle&) const = default;

    static PanelStyle of(PanelKind kind) {
        switch (kind) {
        case PanelKind::ring:
        case PanelKind::badge: return {{0, 0}, false, PanelLevel::floating, true};
        case PanelKind::masterMenu: return {{280, 120}, true, PanelLevel::aboveDecorations, false};
        case PanelKind::actionMenu: return {{240, 100}, true, PanelLevel::aboveDecorations, false};
        case PanelKind::dashboard: return {{600, 400}, true, PanelLevel::aboveDecorations, false};
        }
        return {};
    }
};

// A ring around a window: a soft halo stroked first, the ring itself over it, both on the
// same rounded rectangle, which lies `margin` inside the panel's edges.
struct RingContent {
    Colour colour;
    double lineWidth = 3;
    double haloWidth = 7;
    double haloAlpha = 0.28;  // the halo is `colour` at this alpha
    double cornerRadius = 10;
    double margin = 4;
    bool operator==(const RingContent&) const = default;
};

// A master badge: a tinted rounded label `inset` inside the panel (the panel is the larger
// click target), its text centred.
struct BadgeContent {
    std::string text;
    Colour textColour;
    Colour background;
    double borderWidth = 0;
    Colour borderColour;
    double inset = 4;
    double cornerRadius = 9;
    double fontSize = 11;  // semibold system font
    std::string toolTip;
    bool operator==(const BadgeContent&) const = default;
};

// The dashboard: an interactive view over the engine's model of one opening. The view reads
// the model and calls its operations; `finish` and `cancel` are the overlay's own paths for
// the footer's buttons. The panel sizes itself to what the view needs; the engine then
// places it by that size.
struct DashboardContent {
    std::shared_ptr<DashboardModel> model;
    std::function<void()> finish;
    std::function<void()> cancel;
    // The same opening (the actions are made with the model).
    bool operator==(const DashboardContent& other) const { return model == other.model; }
};

// One row of a menu: a button with a symbol and a title, greyed out when disabled.
struct MenuRowContent {
    std::string title;
    std::string systemImage;
    // Shown at the row's end: the detail of a master-menu row, the shortcut of a
    // window-action row.
    std::optional<std::string> trailing;
    // The trailing shortcut is one that never reaches Mosaro: drawn struck through.
    bool trailingUnavailable = false;
    bool isChecked = false;
    bool isSubmenu = false;
    bool isEnabled = true;
    bool isDestructive = false;
    bool separatorBefore = false;  // a divider above the row
    bool operator==(const MenuRowContent&) const = default;
};

// The master menu keeps a check-mark column and a chevron column on every row and shows
// details in the caption font; the window-action menu shows either a chevron or a shortcut
// in the monospaced caption font, and a lighter header.
enum class MenuLook { masterMenu, windowActions };

// A small keyboard-driven menu: a header, rows, a divider and a hint line, on a rounded
// plate. The panel's size is the engine's: it asks `PanelService::menuSize` first.
struct MenuContent {
    static constexpr std::string_view hintText = "Hoch/Herunter ausw\u00e4hlen \u00b7 Eingabe ausf\u00fchren \u00b7 Esc zur\u00fcck";

    MenuLook look = MenuLook::masterMenu;
    std::string title;
    std::optional<std::string> subtitle;  // master menu only; none or empty shows nothing
    std::vector<MenuRowContent> rows;
    std::optional<std::size_t> selectedIndex;
    std::string hint{hintText};
    double minimumWidth = 260;
    double maximumWidth = 420;  // 0: no upper bound
    bool operator==(const MenuContent&) const = default;
};

// One value per kind; the monostate is a panel that draws nothing yet.
using PanelContent = std::variant<std::monostate, RingContent, BadgeContent, DashboardContent, MenuContent>;

// What a panel that takes the mouse reports, on the main thread. Drags are swallowed by the
// panel and not reported.
struct PanelEvents {
    std::function<void(MouseButton, KeyModifiers)> mouseDown;
    std::function<void(bool inside)> hover;  // true when the pointer enters, false when it leaves
    // A menu row was clicked (its index in `MenuContent::rows`); disabled rows report nothing.
    std::function<void(std::size_t row)> menuRowChosen;
};

class Panel {
public:
    virtual ~Panel() = default;
    virtual PanelKind kind() const = 0;
    // Moves and resizes the panel and redraws it at once.
    virtual void setFrame(const Rect& frame) = 0;
    // The frame the panel actually has (the window system may have adjusted it).
    virtual Rect frame() const = 0;
    virtual void setContent(const PanelContent& content) = 0;
    virtual void setIgnoresMouse(bool ignores) = 0;
    virtual void setEvents(PanelEvents events) = 0;
    // Orders the panel to the front without activating the application or taking the focus.
    virtual void show() = 0;
    // Orders it out; its content stays for the next showing.
    virtual void hide() = 0;
    virtual bool isVisible() const = 0;
    // The name of the screen the window system put the panel on; absent when on none.
    virtual std::optional<std::string> screenName() const = 0;
    virtual double alpha() const = 0;
};

class PanelService {
public:
    virtual ~PanelService() = default;
    // A new panel of that kind with the kind's style, hidden and without content.
    virtual std::unique_ptr<Panel> createPanel(PanelKind kind) = 0;
    virtual Colour systemColour(SystemColour which) = 0;
    // The natural width in points of a badge's text in the badge's font.
    virtual double badgeTextWidth(const std::string& text) = 0;
    // The natural size in points of a menu drawn with this content (its fitting size). The
    // default is a rough measure for backends that draw nothing.
    virtual Size menuSize(const MenuContent& content);
};

// A rough measure from the length of the texts: rows of 25 points, 7 points a character.
inline Size PanelService::menuSize(const MenuContent& content) {
    auto chars = [](const std::string& text) {
        double n = 0;
        for (unsigned char c : text)
            if ((c & 0xC0) != 0x80) ++n;  // count code points, not bytes
        return n;
    };
    double width = 20 + 7 * chars(content.title);
    double height = 8 + 14 + 4;
    if (content.subtitle && !content.subtitle->empty()) {
        width = std::max(width, 20 + 6 * chars(*content.subtitle));
        height += 13;
    }
    for (const auto& row : content.rows) {
        double trailing = row.trailing ? 16 + 7 * chars(*row.trailing) : 0;
        width = std::max(width, 10 + 20 + 14 + 22 + 7 * chars(row.title) + 16 + trailing + 20);
        height += 2 + 25 + (row.separatorBefore ? 7 : 0);
    }
    height += 2 + 5 + 2 + 2 + 13 + 6;
    width = std::max(width, 20 + 6 * chars(content.hint));
    if (content.maximumWidth > 0) width = std::min(width, content.maximumWidth);
    return {std::max(width, content.minimumWidth), height};
}

}  // namespace mosaro::platform
