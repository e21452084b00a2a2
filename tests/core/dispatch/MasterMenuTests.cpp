/*
 * Tests how clicks on the master badge become outcomes, and how the master menu builds its pages
 * of rows. A gesture's outcome depends on the layout, the exact modifier set and the number of
 * tiled windows. MasterMenu::items takes a page and a Context holding a layout, ratio, two flags
 * and windows, and returns Item rows. Whole rows are compared, covering id, title, image, effect,
 * detail and four flags. The helpers contextWith and row build contexts and find rows by id. The
 * last tests cover page tokens and titles, how Context splits master from stack, and when two
 * Effect values are equal.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/dispatch/MasterBadgeInteraction.hpp"
#include "core/dispatch/MasterMenu.hpp"

namespace mosaro {
namespace {

using Gesture = MasterBadgeGesture;
using Outcome = MasterBadgeOutcome;
using Page = MasterMenu::Page;
using Effect = MasterMenu::Effect;
using Item = MasterMenu::Item;
using Context = MasterMenu::Context;
using Window = Context::Window;

// Layouts without a master slot (dwindle, scrolling and grid) turn every tested gesture into
// Outcome::none, even with three tiled windows.
TEST(MasterBadgeInteraction, LayoutsWithoutMasterSlotIgnoreEveryGesture) {
    for (LayoutKind layout : {LayoutKind::dwindle, LayoutKind::scrolling, LayoutKind::grid}) {
        for (const Gesture& g : {Gesture::secondaryClick(), Gesture::primaryClick(KeyModifiers::none),
                                 Gesture::primaryClick(KeyModifiers::option)}) {
            EXPECT_EQ(MasterBadgeInteraction::outcome(g, layout, 3), Outcome::none()) << layout << " " << g;
        }
    }
}

TEST(MasterBadgeInteraction, ClicksByExactModifierSet) {
    const auto shift = KeyModifiers::shift, ctrl = KeyModifiers::control, opt = KeyModifiers::option,
               cmd = KeyModifiers::command;
    const Outcome rotateBack = Outcome::withCommand(Command::rotateMaster(true));
    struct Case { Gesture gesture; std::int64_t tiled; Outcome expected; };
    // A secondary click opens the menu even with zero tiled windows. Primary clicks act only from
    // two tiled windows: plain opens the dashboard, shift promotes the last focused window, and
    // option rotates with rotateMaster(true). Every other modifier combination, including option
    // plus another key, does nothing.
    const std::vector<Case> cases{
        {Gesture::secondaryClick(), 0, Outcome::openMenu()},
        {Gesture::secondaryClick(), 1, Outcome::openMenu()},
        {Gesture::primaryClick(KeyModifiers::none), 1, Outcome::none()},
        {Gesture::primaryClick(opt), 1, Outcome::none()},
        {Gesture::primaryClick(KeyModifiers::none), 2, Outcome::openDashboard()},
        {Gesture::primaryClick(shift), 2, Outcome::promoteLastFocused()},
        {Gesture::primaryClick(opt), 5, rotateBack},
        {Gesture::primaryClick(ctrl), 2, Outcome::none()},
        {Gesture::primaryClick(shift | ctrl), 2, Outcome::none()},
        {Gesture::primaryClick(cmd), 2, Outcome::none()},
        {Gesture::primaryClick(opt | shift), 2, Outcome::none()},
        {Gesture::primaryClick(opt | ctrl), 2, Outcome::none()},
        {Gesture::primaryClick(opt | cmd), 2, Outcome::none()},
    };
    // The same table must hold for each of the four layouts with a master slot.
    for (LayoutKind layout : {LayoutKind::master, LayoutKind::masterLeft, LayoutKind::masterRight, LayoutKind::centered}) {
        for (const auto& c : cases) {
            EXPECT_EQ(MasterBadgeInteraction::outcome(c.gesture, layout, c.tiled), c.expected)
                << layout << " " << c.gesture << " tiled=" << c.tiled;
        }
    }
    // The outcome's command is part of its identity.
    EXPECT_NE(rotateBack, Outcome::withCommand(Command::rotateMaster(false)));
    // A secondary click built with shift must equal Gesture::secondaryClick(), while primary
    // clicks that differ only in modifiers must compare unequal.
    EXPECT_EQ(Gesture::secondaryClick(), (Gesture{Gesture::Kind::secondaryClick, shift}));
    EXPECT_NE(Gesture::primaryClick(shift), Gesture::primaryClick(opt));
}

TEST(MasterMenuPercentage, RoundsHalfAwayFromZeroAndNamesUnusableRatios) {
    struct Case { double ratio; const char* text; };
    const double inf = std::numeric_limits<double>::infinity();
    // Percentages are whole numbers rounded half away from zero: 0.555 gives "56 %", -0.555 gives
    // "-56 %", 0.005 gives "1 %" and 0.549 gives "55 %". Non-finite ratios, and magnitudes such as
    // 1e17 or 1e300, show a dash in place of the number.
    const std::vector<Case> cases{
        {0.55, "55 %"}, {0.555, "56 %"}, {1.0, "100 %"}, {0.0, "0 %"},  {0.549, "55 %"},
        {0.005, "1 %"}, {-0.555, "-56 %"}, {12.5, "1250 %"},
        {std::nan(""), "— %"}, {inf, "— %"}, {-inf, "— %"}, {1e300, "— %"}, {-1e17, "— %"},
    };
    for (const auto& c : cases) EXPECT_EQ(MasterMenu::percentage(c.ratio), c.text) << c.ratio;
}

// Builds a context with ratio 0.55, onLeft true, not pinned, and windows w1 to wN titled "Doc i"
// in app "App". The first window becomes the master.
Context contextWith(std::size_t windowCount, LayoutKind layout = LayoutKind::master) {
    Context context{layout, 0.55, true, false, {}};
    for (std::size_t i = 1; i <= windowCount; ++i) {
        context.windows.push_back(Window{WindowID("w" + std::to_string(i)), "Doc " + std::to_string(i), "App"});
    }
    return context;
}

// Returns the row with the given id. If there is none, it records a non-fatal failure and returns
// a static placeholder, so the caller's field checks can still run on a valid object.
const Item& row(const std::vector<Item>& items, const std::string& id) {
    for (const auto& item : items) {
        if (item.id == id) return item;
    }
    static const Item missing{"<missing>", "", "", Effect::back(), std::nullopt, false, false, false, false};
    ADD_FAILURE() << "no row " << id;
    return missing;
}

// Every sub-page ends with this back row: enabled, showing "Esc" as its detail, with the back
// effect.
const Item backRow{"back", "Zurück", "chevron.left", Effect::back(), "Esc", false, false, true, false};

TEST(MasterMenuRoot, RowsForATypicalMasterDisplay) {
    const std::vector<Item> expected{
        {"rotate", "Nächstes Fenster zum Hauptfenster", "arrow.triangle.2.circlepath", Effect::rotate(false),
         std::nullopt, false, false, true, false},
        {"choose", "Hauptfenster wählen", "rectangle.stack", Effect::open(Page::chooseMaster), std::nullopt, false,
         true, true, false},
        {"pin", "Hauptfenster fixieren", "pin", Effect::setPinned(true), std::nullopt, false, false, true, false},
        {"ratio", "Master-Anteil", "rectangle.lefthalf.inset.filled", Effect::open(Page::ratio), "55 %", false, true,
         true, false},
        {"orientation", "Master oben statt links", "rectangle.tophalf.inset.filled", Effect::setOnLeft(false),
         std::nullopt, false, false, true, false},
        {"layout", "Layout", "square.grid.2x2", Effect::open(Page::layout), "Master", false, true, true, false},
        {"settings", "Master-Einstellungen öffnen …", "gearshape", Effect::openSettings(), std::nullopt, false, false,
         true, false},
        {"hide", "Abzeichen ausblenden", "eye.slash", Effect::hideBadge(), std::nullopt, false, false, true, true},
    };
    // With two windows and the default context every root row is enabled, ratio shows "55 %" and
    // layout shows "Master". The size assertion comes first so the per-index comparison cannot
    // read past the end.
    const auto items = MasterMenu::items(Page::root, contextWith(2));
    ASSERT_EQ(items.size(), expected.size());
    for (std::size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i], expected[i]) << i;
}

TEST(MasterMenuRoot, RowsFollowTheContext) {
    // With zero or one window there is no other window to rotate in or choose, so rotate and
    // choose are disabled.
    for (std::size_t n : {0u, 1u}) {
        const auto items = MasterMenu::items(Page::root, contextWith(n));
        EXPECT_FALSE(row(items, "rotate").isEnabled) << n;
        EXPECT_FALSE(row(items, "choose").isEnabled) << n;
    }

    // Orientation can be switched only in the plain master layout; the left, right and centered
    // variants disable it, and the layout row's detail carries the layout's title.
    for (LayoutKind layout : {LayoutKind::masterLeft, LayoutKind::masterRight, LayoutKind::centered}) {
        EXPECT_FALSE(row(MasterMenu::items(Page::root, contextWith(3, layout)), "orientation").isEnabled) << layout;
    }
    EXPECT_EQ(row(MasterMenu::items(Page::root, contextWith(3, LayoutKind::masterLeft)), "layout").detail,
              "Master Links");

    // Setting pinned and clearing onLeft turns those rows the other way. Pin is checked, uses the
    // filled image and unpins. Orientation offers returning to the left. Ratio 0.7 shows "70 %".
    auto context = contextWith(3);
    context.isPinned = true;
    context.onLeft = false;
    context.ratio = 0.7;
    const auto items = MasterMenu::items(Page::root, context);
    const auto& pin = row(items, "pin");
    EXPECT_TRUE(pin.isChecked);
    EXPECT_EQ(pin.systemImage, "pin.fill");
    EXPECT_EQ(pin.effect, Effect::setPinned(false));
    const auto& orientation = row(items, "orientation");
    EXPECT_EQ(orientation.title, "Master links statt oben");
    EXPECT_EQ(orientation.systemImage, "rectangle.lefthalf.inset.filled");
    EXPECT_EQ(orientation.effect, Effect::setOnLeft(true));
    EXPECT_EQ(row(items, "ratio").detail, "70 %");
}

TEST(MasterMenuChooseMaster, OneRowPerWindowThenBack) {
    auto context = contextWith(0);
    // Rows keep the given window order, and the first window is the master: it gets a star image,
    // is checked and is disabled. An empty title falls back to the app name, as with Finder here.
    // Ids are "window." plus the window id.
    context.windows = {Window{"w3", "Mail", "Mail"}, Window{"w10", "", "Finder"}, Window{"w2", "Notes.txt", "Editor"}};
    const std::vector<Item> expected{
        {"window.w3", "Mail", "star.fill", Effect::promote("w3"), "Mail", true, false, false, false},
        {"window.w10", "Finder", "macwindow", Effect::promote("w10"), "Finder", false, false, true, false},
        {"window.w2", "Notes.txt", "macwindow", Effect::promote("w2"), "Editor", false, false, true, false},
        backRow,
    };
    EXPECT_EQ(MasterMenu::items(Page::chooseMaster, context), expected);
    // With no windows the page holds only the back row.
    EXPECT_EQ(MasterMenu::items(Page::chooseMaster, contextWith(0)), std::vector<Item>{backRow});
}

TEST(MasterMenuRatio, StepsResetAndBack) {
    // The ratio page has eight rows: six preset steps taken from MasterMenu::ratioSteps, a reset
    // row and back.
    const auto items = MasterMenu::items(Page::ratio, contextWith(2));
    ASSERT_EQ(items.size(), 8u);
    const std::vector<std::string> ids{"ratio.40", "ratio.50", "ratio.55", "ratio.60", "ratio.70", "ratio.85"};
    const std::vector<std::string> titles{"40 %", "50 %", "55 %", "60 %", "70 %", "85 %"};
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // The last step, 85 %, alone uses the zoom image and the "zoomen" detail. Step 2 (55 %) is
        // checked because it matches the context's 0.55.
        const bool zoom = i == 5;
        const Item expected{ids[i], titles[i],
                            zoom ? "arrow.up.left.and.arrow.down.right" : "rectangle.lefthalf.inset.filled",
                            Effect::setRatio(MasterMenu::ratioSteps[i]),
                            zoom ? std::optional<std::string>("zoomen") : std::nullopt,
                            i == 2, false, true, false};
        EXPECT_EQ(items[i], expected) << i;
    }
    // Reset sets 0.55 and names that value in its title.
    EXPECT_EQ(items[6], (Item{"ratio.reset", "Zurücksetzen (55 %)", "arrow.uturn.backward", Effect::setRatio(0.55),
                              std::nullopt, false, false, true, false}));
    EXPECT_EQ(items[7], backRow);
}

TEST(MasterMenuRatio, CheckMarkComparesWholePercentages) {
    struct Case { double ratio; std::optional<std::string> checked; };
    // The check mark compares whole percentages after rounding. 0.549 becomes 55 and 0.4049
    // becomes 40, so those steps are checked. 0.86 (86) and 0.65 (65) match no step, and NaN or
    // infinity check nothing.
    const std::vector<Case> cases{
        {0.549, "ratio.55"}, {0.4049, "ratio.40"}, {0.86, std::nullopt}, {0.65, std::nullopt},
        {std::nan(""), std::nullopt}, {std::numeric_limits<double>::infinity(), std::nullopt},
    };
    for (const auto& c : cases) {
        auto context = contextWith(2);
        context.ratio = c.ratio;
        std::optional<std::string> checked;
        for (const auto& item : MasterMenu::items(Page::ratio, context)) {
            if (item.isChecked) {
                // At most one row may carry the check mark for any ratio.
                EXPECT_FALSE(checked.has_value()) << "two rows checked for " << c.ratio;
                checked = item.id;
            }
        }
        EXPECT_EQ(checked, c.checked) << c.ratio;
    }
}

TEST(MasterMenuLayout, OneRowPerLayoutThenBack) {
    // The layout page lists all seven layouts, numbered 1 to 7 in a fixed order. Layouts without a
    // master slot show "ohne Abzeichen" as their detail, and the current layout (scrolling here)
    // is checked.
    const auto items = MasterMenu::items(Page::layout, contextWith(2, LayoutKind::scrolling));
    const std::string grid = "square.grid.2x2", left = "rectangle.lefthalf.inset.filled";
    const std::optional<std::string> noBadge = "ohne Abzeichen";
    const std::vector<Item> expected{
        {"layout.dwindle", "1  Dwindle", grid, Effect::setLayout(LayoutKind::dwindle), noBadge, false, false, true,
         false},
        {"layout.master", "2  Master", left, Effect::setLayout(LayoutKind::master), std::nullopt, false, false, true,
         false},
        {"layout.master-left", "3  Master Links", left, Effect::setLayout(LayoutKind::masterLeft), std::nullopt, false,
         false, true, false},
        {"layout.master-right", "4  Master Rechts", "rectangle.righthalf.inset.filled",
         Effect::setLayout(LayoutKind::masterRight), std::nullopt, false, false, true, false},
        {"layout.centered", "5  Centered Master", left, Effect::setLayout(LayoutKind::centered), std::nullopt, false,
         false, true, false},
        {"layout.scrolling", "6  Scrolling", grid, Effect::setLayout(LayoutKind::scrolling), noBadge, true, false,
         true, false},
        {"layout.grid", "7  Grid", grid, Effect::setLayout(LayoutKind::grid), noBadge, false, false, true, false},
        backRow,
    };
    EXPECT_EQ(items, expected);
}

TEST(MasterMenuValues, PagesContextAndEffects) {
    const std::vector<std::pair<Page, std::pair<const char*, const char*>>> pages{
        {Page::root, {"root", "Hauptfenster"}},
        {Page::chooseMaster, {"chooseMaster", "Hauptfenster wählen"}},
        {Page::ratio, {"ratio", "Master-Anteil"}},
        {Page::layout, {"layout", "Layout"}},
    };
    for (const auto& [page, texts] : pages) {
        // Page tokens must round-trip through configToken and fromToken.
        EXPECT_EQ(configToken(page), texts.first);
        EXPECT_EQ(fromToken<Page>(texts.first), page);
        EXPECT_EQ(title(page), texts.second);
    }
    // Token parsing is case-sensitive, so "Root" is rejected.
    EXPECT_FALSE(fromToken<Page>("Root").has_value());

    // master() is the first window and stack() holds the rest, so zero windows give no master and
    // one window gives an empty stack.
    EXPECT_FALSE(contextWith(0).master().has_value());
    EXPECT_TRUE(contextWith(1).stack().empty());
    const auto three = contextWith(3);
    EXPECT_EQ(three.master()->id, WindowID("w1"));
    ASSERT_EQ(three.stack().size(), 2u);
    EXPECT_EQ(three.stack()[0].id, WindowID("w2"));
    // label falls back to the app name only for an empty title; a single space still counts as a
    // title.
    EXPECT_EQ((Window{"w1", "", "Safari"}).label(), "Safari");
    EXPECT_EQ((Window{"w1", " ", "Safari"}).label(), " ");

    // Only the payload of the effect's own kind counts; the ratio compares as a number.
    Effect stray = Effect::back();
    stray.ratio = 0.3;
    stray.flag = true;
    EXPECT_EQ(stray, Effect::back());
    EXPECT_NE(Effect::rotate(true), Effect::rotate(false));
    EXPECT_NE(Effect::setPinned(true), Effect::setOnLeft(true));
    EXPECT_NE(Effect::promote("w1"), Effect::promote("w2"));
    // Ratio payloads follow number equality: signed zeros match, and NaN never matches.
    EXPECT_EQ(Effect::setRatio(0.0), Effect::setRatio(-0.0));
    EXPECT_NE(Effect::setRatio(std::nan("")), Effect::setRatio(std::nan("")));
    const std::unordered_set<Effect> effects{stray, Effect::back(), Effect::setRatio(0.0), Effect::setRatio(-0.0),
                                             Effect::open(Page::ratio), Effect::open(Page::layout)};
    // The stray effect collapses with back, and the two signed zeros collapse, while the two open
    // effects stay apart. That leaves four.
    EXPECT_EQ(effects.size(), 4u);
}

}  // namespace
}  // namespace mosaro
