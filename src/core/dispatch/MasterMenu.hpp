#pragma once
// The menu a secondary click on the master badge opens: four pages of rows, each with a
// German title, a system symbol name, an optional hint, check mark and enablement, and the
// effect of choosing it. The menu itself handles `open` and `back`; every other effect
// closes it and is carried out by the window engine.

#include <array>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/layout/LayoutKind.hpp"
#include "core/support/EnumTokens.hpp"
#include "core/support/WindowID.hpp"

namespace mosaro {

struct MasterMenu {
    enum class Page { root, chooseMaster, ratio, layout };

    struct Effect {
        enum class Kind { open, back, rotate, promote, setRatio, setPinned, setOnLeft, setLayout, openSettings, hideBadge };

        Kind kind = Kind::back;
        Page page = Page::root;            // open
        bool flag = false;                 // rotate (reverse), setPinned, setOnLeft
        WindowID window;                   // promote
        double ratio = 0;                  // setRatio
        LayoutKind layout = LayoutKind::dwindle;  // setLayout

        static Effect open(Page p) { Effect e; e.kind = Kind::open; e.page = p; return e; }
        static Effect back() { return {}; }
        static Effect rotate(bool reverse) { return withFlag(Kind::rotate, reverse); }
        static Effect promote(WindowID id) { Effect e; e.kind = Kind::promote; e.window = std::move(id); return e; }
        static Effect setRatio(double r) { Effect e; e.kind = Kind::setRatio; e.ratio = r; return e; }
        static Effect setPinned(bool pinned) { return withFlag(Kind::setPinned, pinned); }
        static Effect setOnLeft(bool onLeft) { return withFlag(Kind::setOnLeft, onLeft); }
        static Effect setLayout(LayoutKind k) { Effect e; e.kind = Kind::setLayout; e.layout = k; return e; }
        static Effect openSettings() { Effect e; e.kind = Kind::openSettings; return e; }
        static Effect hideBadge() { Effect e; e.kind = Kind::hideBadge; return e; }

        // Same kind and equal payload of that kind (the ratio as a floating-point number).
        bool operator==(const Effect& other) const;

      private:
        static Effect withFlag(Kind k, bool f) { Effect e; e.kind = k; e.flag = f; return e; }
    };

    struct Item {
        std::string id;  // unique within its page
        std::string title;
        std::string systemImage;
        Effect effect;
        std::optional<std::string> detail;  // hint, value or name at the row's end
        bool isChecked = false;
        bool isSubmenu = false;
        bool isEnabled = true;
        bool isDestructive = false;

        bool operator==(const Item&) const = default;
    };

    struct Context {
        struct Window {
            WindowID id;
            std::string title;
            std::string applicationName;

            // The title, or the application name when the title is empty.
            const std::string& label() const { return title.empty() ? applicationName : title; }
            bool operator==(const Window&) const = default;
        };

        LayoutKind layout = LayoutKind::master;
        double ratio = 0.55;
        bool onLeft = true;
        bool isPinned = false;
        std::vector<Window> windows;  // tiled windows, the master first

        std::optional<Window> master() const;
        std::vector<Window> stack() const;

        bool operator==(const Context&) const = default;
    };

    static constexpr std::array<double, 6> ratioSteps{0.40, 0.50, 0.55, 0.60, 0.70, 0.85};
    static constexpr double defaultRatio = 0.55;

    // The rows of a page in display order; every page but the root ends with a back row.
    static std::vector<Item> items(Page page, const Context& context);
    // The ratio as a whole percentage, rounded half away from zero: 0.55 → "55 %". A ratio
    // that is not finite or whose hundredfold leaves the 64-bit range gives "— %".
    static std::string percentage(double ratio);
};

template <>
struct EnumTokens<MasterMenu::Page> {
    static constexpr std::array<std::pair<MasterMenu::Page, std::string_view>, 4> table{{
        {MasterMenu::Page::root, "root"},
        {MasterMenu::Page::chooseMaster, "chooseMaster"},
        {MasterMenu::Page::ratio, "ratio"},
        {MasterMenu::Page::layout, "layout"},
    }};
};

// The page's heading.
std::string_view title(MasterMenu::Page page);

std::ostream& operator<<(std::ostream& os, const MasterMenu::Effect& effect);
std::ostream& operator<<(std::ostream& os, const MasterMenu::Item& item);

}  // namespace mosaro

template <>
struct std::hash<mosaro::MasterMenu::Effect> {
    std::size_t operator()(const mosaro::MasterMenu::Effect& effect) const noexcept;
};
