/*
 * Tests for the dashboard that lets a user reorder windows. TileArrangement keeps the current
 * order of window ids next to the original one. DashboardGeometry::preview lays out that order for
 * a screen, scales it into a canvas and answers which tile a window or point falls in.
 * DashboardSession drives selection, grabbing and reordering from keys and clicks, and answers
 * each action with an Effect. The scripted scenarios run a list of Steps against a fresh session
 * and then check the final order, selection, grab and changed flag.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/layout/DashboardGeometry.hpp"
#include "core/layout/DashboardSession.hpp"
#include "core/layout/TileArrangement.hpp"

namespace mosaro {
namespace {

using Key = DashboardSession::Key;
using Effect = DashboardSession::Effect;
using Ids = std::vector<WindowID>;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Field by field, a NaN matching a NaN.
bool sameRect(const Rect& a, const Rect& b) {
    // Plain == fails for NaN against NaN. This is needed where the expected screenRect is a canvas
    // with a NaN width.
    const auto same = [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); };
    return same(a.x, b.x) && same(a.y, b.y) && same(a.width, b.width) && same(a.height, b.height);
}

// With zero gaps the preview tiles are exact halves. Two dwindle tiles on a 2000-wide screen are
// 1000 each, or 250 at scale 0.25.
LayoutOptions noGaps() {
    LayoutOptions o;
    o.gapsIn = 0;
    o.gapsOut = 0;
    return o;
}

// swap refuses a window with itself or an unknown id and leaves isChanged false. rotate(false)
// moves the first id to the end and rotate(true) moves the last to the front. reset restores
// original, which neither call touches. A single window cannot rotate.
TEST(TileArrangementTest, SwapRotateAndReset) {
    TileArrangement t(Ids{"a", "b", "c"});
    EXPECT_FALSE(t.swap("a", "a"));
    EXPECT_FALSE(t.swap("a", "x"));
    EXPECT_FALSE(t.isChanged());
    EXPECT_TRUE(t.swap("a", "c"));
    EXPECT_EQ(t.order, (Ids{"c", "b", "a"}));
    EXPECT_EQ(t.index("a"), 2u);
    EXPECT_FALSE(t.index("x"));
    EXPECT_TRUE(t.isChanged());
    t.reset();
    EXPECT_EQ(t.order, (Ids{"a", "b", "c"}));
    EXPECT_TRUE(t.rotate(false));
    EXPECT_EQ(t.order, (Ids{"b", "c", "a"}));
    t.reset();
    EXPECT_TRUE(t.rotate(true));
    EXPECT_EQ(t.order, (Ids{"c", "a", "b"}));
    EXPECT_EQ(t.original, (Ids{"a", "b", "c"}));

    TileArrangement one(Ids{"a"});
    EXPECT_FALSE(one.rotate(false));
    EXPECT_FALSE(one.rotate(true));
}

// The expected scale is the smaller of the two canvas/screen ratios. For 2000×1000 into 500×400
// that is min(0.25, 0.4) = 0.25, giving 500×250, centred vertically at (400−250)/2 = 75. With
// canvas offset (10, 20) that becomes (10, 95). A 4000×500 canvas gives min(2, 0.5) = 0.5, so
// 1000×500 centred at x = 1500.
TEST(DashboardGeometryTest, ScalesTheLayoutUniformlyAndCentresItWithoutRounding) {
    struct Case {
        Rect screen, canvas;
        double scale;
        Rect screenRect, tileA, tileB;
    };
    const Case cases[] = {
        {{0, 0, 2000, 1000}, {0, 0, 500, 400}, 0.25, {0, 75, 500, 250}, {0, 75, 250, 250}, {250, 75, 250, 250}},
        // Offsets of screen and canvas both count.
        {{1000, 25, 2000, 1000}, {10, 20, 500, 400}, 0.25, {10, 95, 500, 250}, {10, 95, 250, 250},
         {260, 95, 250, 250}},
        // Fractions stay.
        {{0, 0, 2000, 1000}, {0, 0, 250, 400}, 0.125, {0, 137.5, 250, 125}, {0, 137.5, 125, 125},
         {125, 137.5, 125, 125}},
        // A tall canvas: the height decides.
        {{0, 0, 2000, 1000}, {0, 0, 4000, 500}, 0.5, {1500, 0, 1000, 500}, {1500, 0, 500, 500}, {2000, 0, 500, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.screen << " in " << c.canvas);
        const auto p = DashboardGeometry::preview(TileArrangement(Ids{"a", "b"}), c.screen, c.canvas,
                                                  LayoutKind::dwindle, noGaps());
        // Exact double comparison: the chosen sizes are binary-exact, so any rounding in preview
        // would fail here, for example 137.5.
        EXPECT_EQ(p.scale, c.scale);
        EXPECT_EQ(p.screenRect, c.screenRect);
        // A Tile's third field is the window's index in the current order.
        const std::vector<DashboardGeometry::Tile> tiles{{"a", c.tileA, 0}, {"b", c.tileB, 1}};
        EXPECT_EQ(p.tiles, tiles);
    }
}

// After rotation b is first, so it takes the left frame and index 0.
TEST(DashboardGeometryTest, TilesFollowTheCurrentOrder) {
    TileArrangement t(Ids{"a", "b"});
    t.rotate(false);
    const auto p = DashboardGeometry::preview(t, {0, 0, 2000, 1000}, {0, 0, 500, 400}, LayoutKind::dwindle, noGaps());
    const std::vector<DashboardGeometry::Tile> tiles{{"b", {0, 75, 250, 250}, 0}, {"a", {250, 75, 250, 250}, 1}};
    EXPECT_EQ(p.tiles, tiles);
}

// No windows, a zero, negative, NaN or infinite screen size, a NaN screen origin, or an empty or
// NaN canvas each yield no tiles. In each case scale is 1 and screenRect is the canvas itself, for
// any layout kind and options.
TEST(DashboardGeometryTest, DegenerateInputsGiveAnEmptyPreviewOverTheCanvas) {
    const Rect canvas{5, 6, 500, 400};
    struct Case {
        Ids windows;
        Rect screen, canvas;
    };
    const Case cases[] = {
        {{}, {0, 0, 2000, 1000}, canvas},
        {{"a"}, {0, 0, 0, 1000}, canvas},
        {{"a"}, {0, 0, 2000, -5}, canvas},
        {{"a"}, {0, 0, kNaN, 1000}, canvas},
        {{"a"}, {0, 0, kInf, 1000}, canvas},
        {{"a"}, {kNaN, 0, 2000, 1000}, canvas},
        {{"a"}, {0, 0, 2000, 1000}, {5, 6, 0, 0}},
        {{"a"}, {0, 0, 2000, 1000}, {5, 6, kNaN, 400}},
    };
    for (const Case& c : cases) {
        const auto p = DashboardGeometry::preview(TileArrangement(c.windows), c.screen, c.canvas,
                                                  LayoutKind::master, LayoutOptions{});
        EXPECT_TRUE(p.tiles.empty()) << c.screen << " in " << c.canvas;
        EXPECT_EQ(p.scale, 1.0);
        EXPECT_TRUE(sameRect(p.screenRect, c.canvas)) << p.screenRect;
    }
}

// The screen spans 1e300 from an origin of −1e300 for every layout kind. Each window must still
// get a tile whose frame stays finite.
TEST(DashboardGeometryTest, HugeScreensStillGiveOneTilePerWindow) {
    for (LayoutKind kind : allCases<LayoutKind>()) {
        const auto p = DashboardGeometry::preview(TileArrangement(Ids{"a", "b", "c"}), {-1e300, -1e300, 1e300, 1e300},
                                                  {0, 0, 500, 400}, kind, LayoutOptions{});
        ASSERT_EQ(p.tiles.size(), 3u) << kind;
        for (const auto& tile : p.tiles) EXPECT_TRUE(tile.frame.isFinite()) << kind << " " << tile;
    }
}

// Point lookup is half-open: left and top edges belong to a tile, right and bottom edges do not.
// Tile b spans x 250..500 and y 75..325. A NaN coordinate hits nothing.
TEST(DashboardGeometryTest, TileLookupByWindowAndByHalfOpenPoint) {
    const auto p = DashboardGeometry::preview(TileArrangement(Ids{"a", "b"}), {0, 0, 2000, 1000}, {0, 0, 500, 400},
                                              LayoutKind::dwindle, noGaps());
    EXPECT_EQ(p.tile(WindowID("b"))->frame, (Rect{250, 75, 250, 250}));
    EXPECT_FALSE(p.tile(WindowID("x")));
    struct Case {
        Point point;
        std::optional<WindowID> window;
    };
    const Case cases[] = {
        {{0, 75}, "a"},   {{249.99, 100}, "a"}, {{250, 100}, "b"},  // a's right edge belongs to b
        {{499.99, 324.99}, "b"}, {{500, 100}, std::nullopt},       // right edge of the last tile
        {{10, 325}, std::nullopt}, {{10, 74.99}, std::nullopt},     // bottom edge, above the screen
        {{kNaN, 100}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto tile = p.tile(c.point);
        EXPECT_EQ(tile ? std::optional<WindowID>(tile->window) : std::nullopt, c.window) << c.point;
    }
}

// Every session here starts on a 1000×800 screen with the dwindle layout and default options.
DashboardSession session(Ids windows, std::optional<WindowID> focused = std::nullopt) {
    return DashboardSession(std::move(windows), focused, {0, 0, 1000, 800}, LayoutKind::dwindle, LayoutOptions{});
}

// The initial selection is the focused window when it is in the list, otherwise the first window.
// An empty list gives no selection.
TEST(DashboardSessionTest, InitialSelection) {
    EXPECT_EQ(session({"a", "b", "c"}, "d").selection, WindowID("a"));
    EXPECT_EQ(session({"a", "b", "c"}, "b").selection, WindowID("b"));
    EXPECT_EQ(session({"a", "b", "c"}).selection, WindowID("a"));
    const auto empty = session({}, "a");
    EXPECT_FALSE(empty.selection);
    EXPECT_FALSE(empty.grabbed);
    EXPECT_FALSE(empty.isChanged());
}

// With no windows every key and action is ignored and the state is unchanged. Apply, finish and
// cancel all answer cancel, because there is no order to apply.
TEST(DashboardSessionTest, EmptySessionIgnoresEverythingButLeaving) {
    auto s = session({});
    const auto before = s;
    for (const Key& key : {Key::arrow(Direction::left), Key::arrow(Direction::down), Key::cycle(false),
                           Key::cycle(true), Key::confirm()}) {
        EXPECT_EQ(s.handle(key), Effect::ignored()) << key;
    }
    EXPECT_EQ(s.select("a"), Effect::ignored());
    EXPECT_EQ(s.move("a", "b"), Effect::ignored());
    EXPECT_EQ(s.rotate(false), Effect::ignored());
    EXPECT_EQ(s, before);
    EXPECT_EQ(s.handle(Key::apply()), Effect::cancel());
    EXPECT_EQ(s.finish(), Effect::cancel());
    EXPECT_EQ(s.handle(Key::cancel()), Effect::cancel());
}

// One step of a scripted visit: an action on the session and the effect it must return.
struct Step {
    // Printed on failure so the failing step can be found.
    std::string label;
    std::function<Effect(DashboardSession&)> action;
    Effect effect;
};

// Each builder pairs a session call with its expected Effect and a readable label.
Step key(Key k, Effect e) {
    std::ostringstream label;
    label << k;
    return {label.str(), [k](DashboardSession& s) { return s.handle(k); }, std::move(e)};
}
Step selectStep(WindowID w, Effect e) {
    return {"select " + w.rawValue, [w](DashboardSession& s) { return s.select(w); }, std::move(e)};
}
Step moveStep(WindowID a, WindowID b, Effect e) {
    return {"move " + a.rawValue + " onto " + b.rawValue, [a, b](DashboardSession& s) { return s.move(a, b); },
            std::move(e)};
}
Step rotateStep(bool reverse, Effect e) {
    return {reverse ? "rotate back" : "rotate", [reverse](DashboardSession& s) { return s.rotate(reverse); },
            std::move(e)};
}
Step finishStep(Effect e) { return {"finish", [](DashboardSession& s) { return s.finish(); }, std::move(e)}; }

// Start state (windows and focus), the steps to run, and the state expected after the last step.
struct Scenario {
    std::string name;
    Ids windows;
    std::optional<WindowID> focused;
    std::vector<Step> steps;
    Ids order;
    std::optional<WindowID> selection;
    std::optional<WindowID> grabbed;
    bool changed;
};

// Confirm grabs the selection; a second confirm swaps the grabbed window with the selection, and
// the selection stays on the carried window. Cancel first drops a grab, then leaves. Confirm or
// cycle on a lone window is ignored. Cycle wraps: from c forward gives a, and back twice gives b.
// select ignores unknown or already-selected windows. move swaps two windows and selects the moved
// one without touching the grab. Finish applies only when the order changed.
TEST(DashboardSessionTest, ScriptedVisits) {
    const Effect redraw = Effect::redraw();
    const Effect ignored = Effect::ignored();
    const std::vector<Scenario> scenarios{
        {"confirm on a single window", {"a"}, std::nullopt, {key(Key::confirm(), ignored)}, {"a"}, "a", std::nullopt,
         false},
        {"grab b, move to c, drop: b and c swap",
         {"a", "b", "c"},
         "b",
         {key(Key::confirm(), redraw), key(Key::cycle(false), redraw), key(Key::confirm(), redraw),
          key(Key::apply(), Effect::apply({"a", "c", "b"}))},
         {"a", "c", "b"},
         "b",
         std::nullopt,
         true},
        {"drop where it was picked up",
         {"a", "b", "c"},
         "b",
         {key(Key::confirm(), redraw), key(Key::confirm(), redraw)},
         {"a", "b", "c"},
         "b",
         std::nullopt,
         false},
        {"cancel while carrying, then leave",
         {"a", "b", "c"},
         "b",
         {key(Key::confirm(), redraw), key(Key::cancel(), redraw), key(Key::cancel(), Effect::cancel())},
         {"a", "b", "c"},
         "b",
         std::nullopt,
         false},
        {"cycle wraps both ways",
         {"a", "b", "c"},
         "c",
         {key(Key::cycle(false), redraw), key(Key::cycle(true), redraw), key(Key::cycle(true), redraw)},
         {"a", "b", "c"},
         "b",
         std::nullopt,
         false},
        {"cycle on one window", {"a"}, std::nullopt, {key(Key::cycle(false), ignored)}, {"a"}, "a", std::nullopt, false},
        {"rotate there and back, then finish",
         {"a", "b", "c"},
         "b",
         {rotateStep(false, redraw), rotateStep(true, redraw), finishStep(Effect::cancel())},
         {"a", "b", "c"},
         "b",
         std::nullopt,
         false},
        {"rotate keeps the selection on its window",
         {"a", "b", "c"},
         "b",
         {rotateStep(false, redraw)},
         {"b", "c", "a"},
         "b",
         std::nullopt,
         true},
        {"select by click",
         {"a", "b", "c"},
         std::nullopt,
         {selectStep("x", ignored), selectStep("a", ignored), selectStep("c", redraw)},
         {"a", "b", "c"},
         "c",
         std::nullopt,
         false},
        {"drag and drop leaves a grab alone",
         {"a", "b", "c"},
         "b",
         {key(Key::confirm(), redraw), moveStep("a", "a", ignored), moveStep("a", "x", ignored),
          moveStep("a", "c", redraw)},
         {"c", "b", "a"},
         "a",
         "b",
         true},
        {"finish releases the grab and applies",
         {"a", "b", "c"},
         std::nullopt,
         {moveStep("c", "a", redraw), key(Key::confirm(), redraw), finishStep(Effect::apply({"c", "b", "a"}))},
         {"c", "b", "a"},
         "c",
         std::nullopt,
         true},
        {"arrows follow the layout's frames",
         {"a", "b", "c"},
         "a",
         {key(Key::arrow(Direction::left), ignored), key(Key::arrow(Direction::right), redraw),
          key(Key::arrow(Direction::down), redraw), key(Key::arrow(Direction::left), redraw),
          key(Key::arrow(Direction::up), ignored)},
         {"a", "b", "c"},
         "a",
         std::nullopt,
         false},
        {"arrows move the selection while carrying",
         {"a", "b", "c"},
         "a",
         {key(Key::confirm(), redraw), key(Key::arrow(Direction::right), redraw), key(Key::confirm(), redraw)},
         {"b", "a", "c"},
         "a",
         std::nullopt,
         true},
    };
    // Each scenario starts from a fresh session, so no state leaks between them.
    for (const Scenario& sc : scenarios) {
        SCOPED_TRACE(sc.name);
        auto s = session(sc.windows, sc.focused);
        for (const Step& step : sc.steps) {
            EXPECT_EQ(step.action(s), step.effect) << step.label;
        }
        EXPECT_EQ(s.order(), sc.order);
        EXPECT_EQ(s.selection, sc.selection);
        EXPECT_EQ(s.grabbed, sc.grabbed);
        EXPECT_EQ(s.isChanged(), sc.changed);
    }
}

// A zero-width screen gives no frames to compare, so arrows are ignored and the selection stays.
TEST(DashboardSessionTest, ArrowsOnAnUnusableScreenAreIgnored) {
    DashboardSession s({"a", "b"}, std::nullopt, {0, 0, 0, 800}, LayoutKind::dwindle, LayoutOptions{});
    EXPECT_EQ(s.handle(Key::arrow(Direction::right)), Effect::ignored());
    EXPECT_EQ(s.selection, WindowID("a"));
}

// retain ignores ids it does not hold, such as z, and then keeps the order, the changed flag and
// the grab. Once a window is dropped, the current order becomes the new original and a lost
// selection falls to the first window. A grab on a dropped window is cleared.
TEST(DashboardSessionTest, RetainDropsVanishedWindowsAndStartsAfresh) {
    auto s = session({"a", "b", "c"}, "b");
    s.rotate(false);  // b, c, a
    s.handle(Key::confirm());
    ASSERT_EQ(s.grabbed, WindowID("b"));

    s.retain({"a", "b", "c", "z"});  // nothing dropped, nothing added
    EXPECT_EQ(s.order(), (Ids{"b", "c", "a"}));
    EXPECT_TRUE(s.isChanged());
    EXPECT_EQ(s.grabbed, WindowID("b"));

    s.retain({"a", "c"});
    EXPECT_EQ(s.order(), (Ids{"c", "a"}));
    EXPECT_EQ(s.arrangement.original, (Ids{"c", "a"}));
    EXPECT_FALSE(s.isChanged());
    EXPECT_EQ(s.selection, WindowID("c"));
    EXPECT_FALSE(s.grabbed);

    s.select("a");
    s.handle(Key::confirm());
    s.retain({"a"});  // selection and grab survive
    EXPECT_EQ(s.selection, WindowID("a"));
    EXPECT_EQ(s.grabbed, WindowID("a"));

    s.retain({});
    EXPECT_TRUE(s.order().empty());
    EXPECT_FALSE(s.selection);
    EXPECT_FALSE(s.grabbed);
    EXPECT_EQ(s.finish(), Effect::cancel());
}

// Keys and Effects compare and hash only on their kind and the payload that kind uses. The stray
// direction on confirm and the order on redraw are ignored, so the six keys form a set of five.
TEST(DashboardSessionTest, KeysAndEffectsCompareAndHashByCaseAndPayloadOnly) {
    const Key confirmWithNoise{Key::Kind::confirm, Direction::down, true};
    EXPECT_EQ(confirmWithNoise, Key::confirm());
    EXPECT_EQ(std::hash<Key>{}(confirmWithNoise), std::hash<Key>{}(Key::confirm()));
    EXPECT_NE(Key::arrow(Direction::left), Key::arrow(Direction::right));
    EXPECT_NE(Key::cycle(false), Key::cycle(true));
    EXPECT_NE(Key::apply(), Key::cancel());
    const std::unordered_set<Key> keys{Key::arrow(Direction::left), Key::arrow(Direction::right), Key::cycle(true),
                                       Key::cycle(false), Key::confirm(), confirmWithNoise};
    EXPECT_EQ(keys.size(), 5u);

    EXPECT_NE(Effect::apply({"a", "b"}), Effect::apply({"b", "a"}));
    const Effect redrawWithNoise{Effect::Kind::redraw, {"a"}};
    EXPECT_EQ(redrawWithNoise, Effect::redraw());
    EXPECT_EQ(std::hash<Effect>{}(redrawWithNoise), std::hash<Effect>{}(Effect::redraw()));
}

}  // namespace
}  // namespace mosaro
