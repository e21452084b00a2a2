// The dashboard over the in-memory desktop: the canvas size, the thumbnails (picture size,
// matching, loads that replace each other), the overlay's key table, finishing, vanished
// windows, dragging, and the engine's driver that picks the display and applies the order.
#include <gtest/gtest.h>

#include <limits>

#include "LayoutTestAccess.hpp"
#include "engine/overlays/DashboardOverlay.hpp"
#include "support/HeldCapture.hpp"

using namespace mosaro;
using namespace mosaro::platform;
using namespace mosaro::platform::sim;

namespace {

namespace keys {
constexpr std::uint16_t a = 0, space = 49, tab = 48, ret = 36, enter = 76, escape = 53, left = 123, right = 124, down = 125,
                        up = 126;
}  // namespace keys

// The usable area of the simulated primary display used when opening the overlay; it is 1440 by
// 875 below a 25-point top edge.
constexpr Rect usable{0, 25, 1440, 875};

}  // namespace

// ------------------------------------------------------------------------------ canvas

TEST(DashboardCanvas, KeepsTheDisplaysAspectAtMost1180Wide) {
    struct Case {
        Rect area;
        Size canvas;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // For 2560 by 1415 the width is capped at 1180 and the height follows the aspect, 1415 × 1180
    // / 2560 ≈ 652. A zero or NaN width gives an empty canvas.
    for (const auto& c : {Case{{0, 25, 1440, 875}, {749, 455}}, Case{{0, 0, 2560, 1415}, {1180, 652}},
                          Case{{-1920, 0, 1920, 1080}, {998, 562}}, Case{{0, 0, 0, 800}, {0, 0}}, Case{{0, 0, nan, 800}, {0, 0}}})
        EXPECT_EQ(DashboardModel::canvasSizeFor(c.area), c.canvas) << c.area;
}

// ------------------------------------------------------------------------------ thumbnails

TEST(WindowThumbnails, PicturesAreAtMost480OnTheLongerSideAndNeverEnlarged) {
    struct Case {
        Size window;
        std::optional<Size> picture;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The longer side is scaled down to 480 and the other follows: 1000 by 333 gives 480 by 160
    // and 600 by 2000 gives 144 by 480. 300 by 200 already fits and stays as it is. Shapes as thin
    // as 1 by 500, NaN sizes and huge sizes give no picture at all.
    for (const auto& c : {Case{{1920, 1080}, Size{480, 270}}, Case{{300, 200}, Size{300, 200}}, Case{{1, 500}, std::nullopt},
                          Case{{500, 1}, std::nullopt}, Case{{1000, 333}, Size{480, 160}}, Case{{600, 2000}, Size{144, 480}},
                          Case{{nan, 500}, std::nullopt}, Case{{1e300, 500}, std::nullopt}})
        EXPECT_EQ(WindowThumbnailProvider::pictureSize(c.window), c.picture) << c.window;
}

TEST(WindowThumbnails, MatchPrefersTheNearestFrameThenTheTitleThenTheFirstListed) {
    using Request = WindowThumbnailProvider::Request;
    // Builds a shareable window with the given number, process and frame; the title defaults to
    // empty and the window to on-screen.
    auto window = [](std::uint64_t n, pid_t pid, Rect frame, std::string title = {}, bool onScreen = true) {
        return ShareableWindow{n, pid, "App", std::move(title), frame, onScreen};
    };
    const Request request{"w1", 42, {100, 100, 800, 600}, "Doc"};
    struct Case {
        const char* name;
        std::vector<ShareableWindow> windows;
        std::optional<std::size_t> match;
    };
    // Only on-screen windows of the request's process are candidates. Among several, the nearest
    // frame wins, then a matching title, then the first listed. A single candidate is taken
    // however far away it is, and frame distance beats the title: "Doc" 50 points off loses to an
    // untitled window 5 off.
    const std::vector<Case> cases{
        {"no window of the process", {window(1, 7, {100, 100, 800, 600}, "Doc")}, std::nullopt},
        {"only off-screen", {window(1, 42, {100, 100, 800, 600}, "Doc", false)}, std::nullopt},
        {"a single candidate however far", {window(1, 7, {}), window(2, 42, {5000, 0, 10, 10})}, 1},
        {"nearer frame wins", {window(1, 42, {130, 100, 800, 600}), window(2, 42, {110, 100, 800, 600})}, 1},
        {"equal distance: the title", {window(1, 42, {110, 100, 800, 600}), window(2, 42, {90, 100, 800, 600}, "Doc")}, 1},
        {"equal in all: the first listed", {window(1, 42, {110, 100, 800, 600}, "Doc"), window(2, 42, {90, 100, 800, 600}, "Doc")}, 0},
        {"title 50 off loses to untitled 5 off", {window(1, 42, {150, 100, 800, 600}, "Doc"), window(2, 42, {105, 100, 800, 600})}, 1},
        {"off-screen ones are no candidates", {window(1, 42, {100, 100, 800, 600}, "Doc", false), window(2, 42, {900, 0, 10, 10})}, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(WindowThumbnailProvider::match(request, c.windows), c.match) << c.name;
    // A window without a title never gets the title's bonus from another untitled window.
    const Request untitled{"w1", 42, {100, 100, 800, 600}, ""};
    // Both windows are 10 points off and both titles are empty; equal empty titles must not count
    // as a match, so the first listed wins.
    EXPECT_EQ(WindowThumbnailProvider::match(untitled, std::vector{window(1, 42, {110, 100, 800, 600}), window(2, 42, {90, 100, 800, 600})}), 0u);
}

// One process with three windows: a full-HD one, one smaller than the picture limit, and one in
// between. `collect` records the order in which pictures are delivered.
class ThumbnailLoadTest : public ::testing::Test {
protected:
    ThumbnailLoadTest() {
        pid = desktop.addApplication("Editor");
        for (Rect frame : {Rect{0, 0, 1920, 1080}, Rect{10, 10, 300, 200}, Rect{20, 20, 640, 480}})
            elements.push_back(desktop.addWindow(pid, SimWindowSpec::at(frame)));
    }
    WindowThumbnailProvider::Request request(std::size_t i) const {
        // The window IDs are "w0", "w1", … by index, and each request carries the simulated
        // window's current frame with no title.
        return {WindowID("w" + std::to_string(i)), pid, desktop.frameOf(elements[i]), ""};
    }
    std::vector<WindowThumbnailProvider::Request> requests(std::initializer_list<std::size_t> indices) const {
        std::vector<WindowThumbnailProvider::Request> out;
        for (auto i : indices) out.push_back(request(i));
        return out;
    }

    VirtualClock clock;
    SimDesktop desktop{clock};
    WindowThumbnailProvider provider{desktop};
    pid_t pid = 0;
    std::vector<ElementRef> elements;
    std::vector<WindowID> delivered;
    std::function<void(const WindowID&)> collect = [this](const WindowID& id) { delivered.push_back(id); };
};

TEST_F(ThumbnailLoadTest, CapturesInRequestOrderAndCachesScaledPictures) {
    // Requested as w1 then w0, and delivered in that same order once the clock runs.
    provider.load(requests({1, 0}), collect);
    EXPECT_TRUE(provider.isLoading());
    EXPECT_EQ(provider.image("w1"), nullptr);  // nothing arrives synchronously
    clock.runDue();
    EXPECT_EQ(delivered, (std::vector<WindowID>{"w1", "w0"}));
    ASSERT_NE(provider.image("w0"), nullptr);
    // 1920 by 1080 is cached already scaled to 480 by 270, while the 300-wide window keeps its
    // size.
    EXPECT_EQ(provider.image("w0")->width, 480);
    EXPECT_EQ(provider.image("w0")->height, 270);
    EXPECT_EQ(provider.image("w1")->width, 300);
    EXPECT_FALSE(provider.isLoading());

    provider.clear();
    for (const char* id : {"w0", "w1", "w2"}) EXPECT_EQ(provider.image(id), nullptr);
}

TEST_F(ThumbnailLoadTest, WithoutPermissionNothingIsCaptured) {
    desktop.setCapturePermission(false);
    provider.load(requests({0, 1}), collect);
    // Without capture permission nothing is queued, so the provider is not loading at any point.
    EXPECT_FALSE(provider.isLoading());
    clock.runDue();
    EXPECT_TRUE(delivered.empty());
    EXPECT_EQ(provider.image("w0"), nullptr);
}

TEST_F(ThumbnailLoadTest, ANewLoadReplacesTheOlderOneButKeepsWhatItDelivered) {
    // In quick succession: the first load's capture is under way, but its picture is dropped.
    provider.load(requests({0, 1}), collect);
    // The second load starts before any capture of the first has been delivered, so nothing from
    // the first load arrives.
    provider.load(requests({2}), collect);
    clock.runDue();
    EXPECT_EQ(delivered, (std::vector<WindowID>{"w2"}));
    EXPECT_EQ(provider.image("w0"), nullptr);

    // After the first picture of a load has arrived: it stays, the rest of that load is given up.
    provider.clear();
    delivered.clear();
    // The callback for the first delivered picture starts a new load; w0 is kept, w1 of the old
    // load is dropped, and w2 of the new load arrives.
    provider.load(requests({0, 1}), [this](const WindowID& id) {
        delivered.push_back(id);
        provider.load(requests({2}), collect);
    });
    clock.runDue();
    EXPECT_EQ(delivered, (std::vector<WindowID>{"w0", "w2"}));
    EXPECT_NE(provider.image("w0"), nullptr);
    EXPECT_EQ(provider.image("w1"), nullptr);
    EXPECT_NE(provider.image("w2"), nullptr);
}

TEST_F(ThumbnailLoadTest, NoCapturableWindowsIsLoggedOnce) {
    ScopedLogCapture log;
    WindowThumbnailProvider::Request stranger{"w9", 999, {0, 0, 100, 100}, ""};
    VirtualClock otherClock;
    SimDesktop empty{otherClock};
    // A provider over a desktop with no windows at all logs that it falls back to schematic tiles.
    WindowThumbnailProvider lonely{empty};
    lonely.load({stranger}, collect);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"windows: dashboard: no shareable content \u2014 falling back to schematic tiles"}));
    // Windows there, but none of the process: simply no picture, no line.
    log.clear();
    // The populated desktop has windows, just none of process 999: no picture and no log line.
    provider.load({stranger}, collect);
    clock.runDue();
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(delivered.empty());
}

// ------------------------------------------------------------------------------ the overlay

class DashboardOverlayTest : public ::testing::Test {
protected:
    DashboardOverlayTest() {
        pid = desktop.addApplication("Editor");
        // Laid out by dwindle: a on the left, b top right, c bottom right.
        for (auto [id, frame] : {std::pair{"a", Rect{0, 25, 720, 875}}, {"b", Rect{720, 25, 720, 437}}, {"c", Rect{720, 462, 720, 438}}}) {
            auto element = desktop.addWindow(pid, SimWindowSpec::at(frame, id));
            infos.push_back({WindowID(id), std::string("Dokument ") + id, "Editor", pid, frame});
            elements.push_back(element);
        }
    }
    // Opens with the windows given (all three by default), `focused` selected.
    void open(std::optional<WindowID> focused = std::nullopt, std::vector<DashboardWindowInfo> shown = {}) {
        // Every apply callback is recorded along with whether the overlay was still visible at
        // that moment, so tests can check that the order is handed over only after closing.
        overlay.show(shown.empty() ? infos : shown, focused, usable, LayoutKind::dwindle, LayoutOptions{},
                     [this](const std::vector<WindowID>& order) {
                         applied.push_back(order);
                         visibleWhenApplied = overlay.isVisible();
                     });
    }
    DashboardModel& model() { return *overlay.model(); }
    const DashboardSession& session() { return *model().session; }
    SimPanel& panel() { return *desktop.panels(PanelKind::dashboard).at(0); }
    // The centre of a tile in the model's preview, used as a drag position over that tile.
    Point centreOf(const char* id) { return model().preview().tile(WindowID(id))->frame.mid(); }

    VirtualClock clock;
    SimDesktop desktop{clock};
    DashboardOverlay overlay{desktop, desktop, desktop, clock};
    pid_t pid = 0;
    std::vector<DashboardWindowInfo> infos;
    std::vector<ElementRef> elements;
    std::vector<std::vector<WindowID>> applied;
    bool visibleWhenApplied = true;
};

TEST_F(DashboardOverlayTest, OpensCentredOnTheUsableAreaAndLogs) {
    ScopedLogCapture log;
    ASSERT_EQ(desktop.panels(PanelKind::dashboard).size(), 1u);
    EXPECT_FALSE(overlay.isVisible());
    open();
    ASSERT_TRUE(overlay.isVisible());
    // The 600 by 400 panel is centred in the usable area: x = (1440 − 600) / 2 = 420, y = 25 +
    // (875 − 400) / 2 = 262.5.
    EXPECT_EQ(panel().frame(), (Rect{420, 262.5, 600, 400}));  // the panel's own size, centred
    ASSERT_TRUE(std::holds_alternative<DashboardContent>(panel().content()));
    EXPECT_EQ(std::get<DashboardContent>(panel().content()).model, overlay.model());
    EXPECT_EQ(model().canvasSize, (Size{749, 455}));
    EXPECT_EQ(session().order(), (std::vector<WindowID>{"a", "b", "c"}));
    EXPECT_EQ(session().selection, WindowID("a"));
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"windows: dashboard: 3 tiles, layout dwindle, thumbnails on"}));
    // Opening installs one mouse monitor, which closing removes again.
    EXPECT_EQ(desktop.mouseMonitorCount(), 1u);

    overlay.hide();
    EXPECT_FALSE(overlay.isVisible());
    EXPECT_EQ(overlay.model(), nullptr);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(panel().content()));
    EXPECT_EQ(desktop.mouseMonitorCount(), 0u);
    overlay.hide();  // harmless when closed
}

TEST_F(DashboardOverlayTest, NothingToShowLeavesAnOpenDashboardAlone) {
    // An empty window list opens nothing; a zero-width area for an open dashboard leaves the
    // existing model in place.
    overlay.show({}, std::nullopt, usable, LayoutKind::dwindle, {}, {});
    EXPECT_FALSE(overlay.isVisible());
    open();
    auto opened = overlay.model();
    overlay.show(infos, std::nullopt, Rect{0, 0, 0, 500}, LayoutKind::dwindle, {}, {});
    EXPECT_EQ(overlay.model(), opened);
    EXPECT_TRUE(overlay.isVisible());
}

TEST_F(DashboardOverlayTest, APanelLargerThanTheAreaStartsAtTheMargin) {
    overlay.show(infos, std::nullopt, Rect{100, 50, 500, 300}, LayoutKind::dwindle, {}, {});
    // When the panel is wider or taller than the area it starts 8 points inside the area's corner
    // on that axis: 100 + 8 and 50 + 8. With a 1000-wide area it is centred horizontally again,
    // 100 + (1000 − 600) / 2 = 300, while the too-low height still puts it at 58.
    EXPECT_EQ(panel().frame(), (Rect{108, 58, 600, 400}));
    overlay.show(infos, std::nullopt, Rect{100, 50, 1000, 300}, LayoutKind::dwindle, {}, {});
    EXPECT_EQ(panel().frame(), (Rect{300, 58, 600, 400}));
}

TEST_F(DashboardOverlayTest, EveryKeyIsConsumedAndOnlyExactModifierSetsAct) {
    struct Case {
        KeyModifiers modifiers;
        std::uint16_t key;
        WindowID selection;
        std::optional<WindowID> grabbed;
        bool open;
    };
    // Each case opens afresh with c selected. Arrows move only without modifiers and stop at the
    // edge, so down and right stay on c. Tab goes forward with wrap to a and shift-tab back to b;
    // return or enter grabs the selection. Escape closes, while command with return or enter
    // finishes and closes. Any other key or modifier set is swallowed without effect.
    const KeyModifiers none = KeyModifiers::none, shift = KeyModifiers::shift, option = KeyModifiers::option,
                       command = KeyModifiers::command, control = KeyModifiers::control;
    // From c (bottom right) of a, b, c.
    for (const auto& c : {Case{none, keys::up, "b", {}, true}, Case{none, keys::left, "a", {}, true},
                          Case{none, keys::down, "c", {}, true}, Case{none, keys::right, "c", {}, true},
                          Case{option, keys::up, "c", {}, true}, Case{shift, keys::left, "c", {}, true},
                          Case{none, keys::tab, "a", {}, true}, Case{shift, keys::tab, "b", {}, true},
                          Case{control, keys::tab, "c", {}, true}, Case{none, keys::ret, "c", WindowID("c"), true},
                          Case{none, keys::enter, "c", WindowID("c"), true}, Case{shift, keys::ret, "c", {}, true},
                          Case{option, keys::enter, "c", {}, true}, Case{none, keys::escape, "c", {}, false},
                          Case{command, keys::escape, "c", {}, true}, Case{none, keys::space, "c", {}, true},
                          Case{none, keys::a, "c", {}, true}, Case{command, keys::ret, "c", {}, false},
                          Case{command, keys::enter, "c", {}, false}}) {
        open(WindowID("c"));
        SCOPED_TRACE(::testing::Message() << c.modifiers.description() << " " << c.key);
        EXPECT_TRUE(overlay.handleKey(c.modifiers, c.key));
        EXPECT_EQ(overlay.isVisible(), c.open);
        if (c.open) {
            EXPECT_EQ(session().selection, c.selection);
            EXPECT_EQ(session().grabbed, c.grabbed);
        }
        overlay.hide();
    }
    // Command-return finished sessions whose order was never changed, so the callback was not
    // called.
    EXPECT_TRUE(applied.empty());  // nothing was changed, so nothing was applied
    EXPECT_FALSE(overlay.handleKey(KeyModifiers::none, keys::escape));  // closed: not consumed
}

TEST_F(DashboardOverlayTest, EscapeFirstDropsTheGrabThenCloses) {
    open(WindowID("c"));
    // Return grabs c; the first escape only releases the grab, and the second one closes.
    overlay.handleKey(KeyModifiers::none, keys::ret);
    overlay.handleKey(KeyModifiers::none, keys::escape);
    EXPECT_TRUE(overlay.isVisible());
    EXPECT_EQ(session().grabbed, std::nullopt);
    overlay.handleKey(KeyModifiers::none, keys::escape);
    EXPECT_FALSE(overlay.isVisible());
}

TEST_F(DashboardOverlayTest, FinishHandsAChangedOrderOverAfterClosing) {
    open(WindowID("c"));
    overlay.finish();  // unchanged: only closes
    EXPECT_FALSE(overlay.isVisible());
    EXPECT_TRUE(applied.empty());

    open(WindowID("c"));
    overlay.handleKey(KeyModifiers::none, keys::ret);  // pick up c
    overlay.handleKey(KeyModifiers::none, keys::up);   // onto b
    // Dropping the grabbed c on b swaps their places, and the selection moves with c.
    overlay.handleKey(KeyModifiers::none, keys::ret);  // drop: c and b swap
    EXPECT_EQ(session().order(), (std::vector<WindowID>{"a", "c", "b"}));
    EXPECT_TRUE(session().isChanged());
    EXPECT_EQ(session().selection, WindowID("c"));
    EXPECT_TRUE(applied.empty());
    overlay.handleKey(KeyModifiers::command, keys::enter);
    EXPECT_FALSE(overlay.isVisible());
    EXPECT_EQ(applied, (std::vector<std::vector<WindowID>>{{"a", "c", "b"}}));
    // The callback ran while the overlay reported itself closed.
    EXPECT_FALSE(visibleWhenApplied);

    // The footer's button takes the same path; without a callback it only closes.
    overlay.show(infos, std::nullopt, usable, LayoutKind::dwindle, {}, {});
    model().rotate(false);
    std::get<DashboardContent>(panel().content()).finish();
    EXPECT_FALSE(overlay.isVisible());
    EXPECT_EQ(applied.size(), 1u);
}

TEST_F(DashboardOverlayTest, VanishedWindowsLeaveTheTilesAndTheLastOneCloses) {
    overlay.retain({});  // closed: nothing happens
    open(WindowID("c"));
    // Rotating a, b, c gives b, c, a; dropping b then leaves c, a.
    model().rotate(false);
    ASSERT_TRUE(session().isChanged());
    model().dragged.set(WindowID("b"));
    model().dropTarget.set(WindowID("a"));
    overlay.retain({"a", "c"});
    EXPECT_EQ(session().order(), (std::vector<WindowID>{"c", "a"}));
    // The drag of the vanished b ends, while the drop target a still exists and is kept.
    EXPECT_EQ(*model().dragged, std::nullopt);
    EXPECT_EQ(*model().dropTarget, WindowID("a"));
    // The remaining order is the new starting point: finishing applies nothing.
    EXPECT_FALSE(session().isChanged());
    overlay.finish();
    EXPECT_TRUE(applied.empty());

    open();
    // None of the shown windows survives, so the dashboard closes and the model goes away.
    overlay.retain({"x"});
    EXPECT_FALSE(overlay.isVisible());
    EXPECT_EQ(overlay.model(), nullptr);
}

TEST_F(DashboardOverlayTest, ADragSwapsOnlyWhenDroppedOnAnotherTile) {
    open();
    auto& m = model();
    int sessionChanges = 0;
    auto watch = m.session.observe([&](const DashboardSession&) { ++sessionChanges; });

    // Over empty space and over the dragged tile itself: no drop target, nothing swaps.
    for (Point where : {Point{-5, -5}, centreOf("b")}) {
        m.dragged.set(WindowID("b"));
        // The translation is stored as given, but a point outside every tile or on the dragged
        // tile itself gives no drop target; `endDrag` then reports no swap and resets the drag
        // state.
        m.updateDrag({3, 4}, where);
        EXPECT_EQ(*m.dragTranslation, (Size{3, 4}));
        EXPECT_EQ(*m.dropTarget, std::nullopt);
        EXPECT_FALSE(m.endDrag());
        EXPECT_EQ(*m.dragged, std::nullopt);
        EXPECT_EQ(*m.dragTranslation, (Size{}));
    }
    EXPECT_EQ(sessionChanges, 0);

    // Rotating one way and back returns to a, b, c, yet the last change stays marked as a rotation
    // until the drag replaces it.
    m.rotate(false);
    m.rotate(true);
    ASSERT_EQ(*m.lastChange, DashboardModel::Change::rotation(true));
    m.dragged.set(WindowID("b"));
    // Dropped on a, the dragged b takes a's place, and b ends up selected.
    m.updateDrag({-300, 0}, centreOf("a"));
    EXPECT_EQ(*m.dropTarget, WindowID("a"));
    EXPECT_TRUE(m.endDrag());
    EXPECT_EQ(session().order(), (std::vector<WindowID>{"b", "a", "c"}));
    EXPECT_EQ(session().selection, WindowID("b"));
    EXPECT_EQ(*m.lastChange, DashboardModel::Change::other());
    EXPECT_EQ(*m.dropTarget, std::nullopt);
}

TEST_F(DashboardOverlayTest, RotatingAndSelectingMarkTheirKindOfChange) {
    open(std::nullopt, {infos[0]});
    model().rotate(true);  // one tile: nothing moves, but the kind is recorded
    EXPECT_EQ(*model().lastChange, DashboardModel::Change::rotation(true));
    EXPECT_EQ(session().order(), (std::vector<WindowID>{"a"}));

    open();
    // `rotate(false)` moves the first tile to the end; `rotate(true)` moves the last to the front.
    model().rotate(false);
    EXPECT_EQ(session().order(), (std::vector<WindowID>{"b", "c", "a"}));
    model().select("c");
    EXPECT_EQ(*model().lastChange, DashboardModel::Change::other());
    EXPECT_EQ(session().selection, WindowID("c"));
    model().rotate(true);
    EXPECT_EQ(session().order(), (std::vector<WindowID>{"a", "b", "c"}));
    EXPECT_EQ(session().selection, WindowID("c"));  // rotation leaves the selection
}

TEST_F(DashboardOverlayTest, ThumbnailsLoadForTheShownOrderAndGoWhenClosed) {
    open();
    EXPECT_TRUE(model().showsThumbnails);
    clock.runDue();
    // The generation counts the pictures that have arrived, one per tile here.
    EXPECT_EQ(*model().thumbnailGeneration, 3);
    auto thumbnails = model().thumbnails;
    EXPECT_NE(thumbnails->image("b"), nullptr);
    // 720 by 875 has its longer side scaled to 480, so the width is 720 × 480 / 875 ≈ 395.
    EXPECT_EQ(thumbnails->image("a")->width, 395);  // 720 × 875 scaled to 480 high
    overlay.hide();
    // Closing clears the provider that the model held, so a kept pointer sees no pictures.
    EXPECT_EQ(thumbnails->image("b"), nullptr);

    desktop.setCapturePermission(false);
    ScopedLogCapture log;
    open();
    EXPECT_FALSE(model().showsThumbnails);
    clock.runDue();
    EXPECT_EQ(*model().thumbnailGeneration, 0);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"windows: dashboard: 3 tiles, layout dwindle, thumbnails off"}));
}

TEST_F(DashboardOverlayTest, WhereCapturesShowOnlyVisiblePartsThePicturesComeFirst) {
    desktop.setCapturesOnlyVisibleParts(true);
    std::vector<bool> shownAtPicture;
    open();
    // Records, as each picture arrives, whether the panel was already on screen.
    auto watch = model().thumbnailGeneration.observe([&](std::int64_t) { shownAtPicture.push_back(panel().isVisible()); });
    // The overlay counts as open and handles keys while its panel is still held back, because a
    // visible panel would cover the windows being captured.
    EXPECT_TRUE(overlay.isVisible());  // open: it takes the keys already
    EXPECT_FALSE(panel().isVisible());
    clock.runDue();
    // All three pictures came while the panel was hidden, and it was then shown exactly once.
    EXPECT_EQ(shownAtPicture, (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(panel().isVisible());
    EXPECT_EQ(panel().timesShown(), 1);

    // Pictures that take long: the panel shows after 0.3 s all the same.
    overlay.hide();
    open();
    overlay.thumbnails().clear();  // as if the captures never came back
    // With the captures cleared the wait never ends by itself, so the panel appears only when the
    // reveal delay runs out, between 0.29 and 0.31 seconds.
    clock.advance(platform::Duration(0.29));
    EXPECT_FALSE(panel().isVisible());
    clock.advance(platform::Duration(0.02));
    EXPECT_TRUE(panel().isVisible());

    // Without pictures there is nothing to wait for; closed while waiting, it stays closed.
    overlay.hide();
    desktop.setCapturePermission(false);
    open();
    EXPECT_TRUE(panel().isVisible());
    overlay.hide();
    desktop.setCapturePermission(true);
    open();
    // Closed before the reveal delay runs out, the pending reveal does nothing.
    overlay.hide();
    clock.advance(platform::Duration(1));
    EXPECT_FALSE(panel().isVisible());
    EXPECT_FALSE(overlay.isVisible());
}

// Pictures still missing when the panel must show would be taken through it: those that
// come for covered windows are dropped, and only the windows it leaves free are taken on.
TEST_F(DashboardOverlayTest, AfterTheWaitOnlyTheWindowsThePanelLeavesFreeAreTaken) {
    desktop.setCapturesOnlyVisibleParts(true);
    const Rect aside{1100, 700, 300, 150};
    desktop.addWindow(pid, SimWindowSpec::at(aside, "d"));
    infos.push_back({WindowID("d"), "Dokument d", "Editor", pid, aside});
    // Holds the captures until released, so the pictures are still missing when the reveal delay
    // has passed and the panel is on screen.
    mosaro::testing::HeldCapture held(desktop);
    DashboardOverlay slow{desktop, held, desktop, clock};
    slow.show(infos, std::nullopt, usable, LayoutKind::dwindle, {}, {});
    // Window d lies outside the panel's frame; a, b and c lie under it.
    ASSERT_FALSE(aside.intersects(slow.panel().frame()));
    clock.advance(DashboardOverlay::revealDelay);
    ASSERT_TRUE(slow.panel().isVisible());
    held.release();
    clock.runDue();
    for (const char* covered : {"a", "b", "c"}) EXPECT_EQ(slow.thumbnails().image(WindowID(covered)), nullptr) << covered;
    EXPECT_NE(slow.thumbnails().image(WindowID("d")), nullptr);
    EXPECT_FALSE(slow.thumbnails().isLoading());
}

TEST_F(DashboardOverlayTest, AClickOutsideThePanelClosesItAClickInsideDoesNot) {
    open();
    // A click in the panel's centre keeps it open; a click at the left edge of the screen closes
    // it and removes the mouse monitor.
    desktop.click(panel().frame().mid());
    EXPECT_TRUE(overlay.isVisible());
    desktop.click({5, 500});
    EXPECT_FALSE(overlay.isVisible());
    EXPECT_EQ(desktop.mouseMonitorCount(), 0u);
}

TEST_F(DashboardOverlayTest, OpeningAndClosingAreReported) {
    int told = 0;
    overlay.onVisibilityChange = [&] { ++told; };
    overlay.hide();
    EXPECT_EQ(told, 0);
    open();
    EXPECT_EQ(told, 1);
    // Opening while open first closes the old dashboard, so the count grows by two: one close and
    // one open.
    open();  // the old one closes first
    EXPECT_EQ(told, 3);
    overlay.handleKey(KeyModifiers::none, keys::escape);
    EXPECT_EQ(told, 4);
}

// ------------------------------------------------------------------------------ the driver

class DashboardDriverTest : public mosaro::testing::WindowFlowFixture {
protected:
    DashboardOverlay& dashboard() { return engine->dashboard(); }
    // The window IDs in the order the open dashboard currently shows.
    std::vector<WindowID> shownOrder() { return dashboard().model()->session->order(); }
    // Opens one application with a window per frame, titled "Fenster 1", "Fenster 2", …, starts
    // the engine and clears the startup log lines.
    WindowManager& startWith(std::initializer_list<Rect> frames) {
        app = desktop.addApplication("Editor");
        int n = 0;
        for (Rect frame : frames) elements.push_back(open(app, frame, "Fenster " + std::to_string(++n)));
        auto& e = startEngine();
        log.clear();
        return e;
    }
    pid_t app = 0;
    std::vector<ElementRef> elements;
};

TEST_F(DashboardDriverTest, AskingAgainClosesWithoutApplying) {
    auto& e = startWith({{0, 25, 700, 800}, {700, 25, 700, 800}, {100, 100, 300, 300}});
    const auto before = *e.state;
    e.presentDashboard();
    ASSERT_TRUE(dashboard().isVisible());
    EXPECT_EQ(shownOrder(), (std::vector<WindowID>{"w1", "w2", "w3"}));
    EXPECT_EQ(dashboard().model()->session->screen, primaryUsable);
    EXPECT_EQ(dashboard().model()->layout, LayoutKind::dwindle);
    EXPECT_TRUE(desktop.keyInterest().overlayKeys);  // the keys go to the dashboard now
    // A changed order is closed with a second request rather than finished, so the workspace state
    // is left exactly as before and no reorder is recorded.
    dashboard().model()->rotate(false);
    e.presentDashboard();
    EXPECT_FALSE(dashboard().isVisible());
    EXPECT_FALSE(desktop.keyInterest().overlayKeys);
    EXPECT_EQ(*e.state, before);
    EXPECT_TRUE(recordsOf(WindowOperation::Kind::reordered).empty());
}

TEST_F(DashboardDriverTest, NothingOpensWithTilingOffOrOneWindow) {
    auto& e = startWith({{0, 25, 700, 800}, {700, 25, 700, 800}});
    // With tiling off the request is ignored without a log line; with one tiled window left it
    // logs why nothing opens.
    e.applyEnabled(false);
    log.clear();
    e.presentDashboard();
    EXPECT_FALSE(dashboard().isVisible());
    EXPECT_TRUE(log.lines().empty());

    e.applyEnabled(true);
    desktop.closeWindow(elements[1]);
    tick();
    log.clear();
    e.presentDashboard();
    EXPECT_FALSE(dashboard().isVisible());
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"dispatch: dashboard: fewer than two tiled windows \u2014 nothing to arrange"}));
}

TEST_F(DashboardDriverTest, ItShowsTheFocusedWindowsDisplayOnlyWithTwoWindowsThere) {
    desktop.setScreens({SimDesktop::screen({0, 0, 1440, 900}, "Built-in", 1, 25), SimDesktop::screen({1440, 0, 2560, 1440}, "Studio", 2)});
    // One window on each display: the display of the focused window has fewer than two, so nothing
    // opens and nothing is logged.
    auto& e = startWith({{100, 100, 600, 600}, {1500, 100, 600, 600}});
    e.presentDashboard();
    EXPECT_FALSE(dashboard().isVisible());
    EXPECT_TRUE(log.lines().empty());

    // Three windows on the second display, the focused one among them.
    elements.push_back(open(app, {2000, 200, 600, 600}, "Drei"));
    elements.push_back(open(app, {2600, 300, 600, 600}, "Vier"));
    tick();
    ASSERT_EQ(e.tileableActiveWindows().size(), 4u);
    // The second display gets its own layout through its key; the dashboard must show that one
    // rather than the default dwindle.
    e.config.modify([&](MosaroConfig& c) { c.displayLayouts[e.displays->at(1).key] = LayoutKind::grid; });
    e.focus(WindowID("w3"));
    log.clear();
    e.presentDashboard();
    ASSERT_TRUE(dashboard().isVisible());
    // Those of the second display, in workspace order.
    auto expected = e.state->tiledActiveWindows();
    std::erase(expected, WindowID("w1"));
    ASSERT_EQ(expected.size(), 3u);
    EXPECT_EQ(shownOrder(), expected);
    EXPECT_EQ(dashboard().model()->session->screen, (Rect{1440, 0, 2560, 1440}));
    EXPECT_EQ(dashboard().model()->layout, LayoutKind::grid);
    EXPECT_EQ(dashboard().model()->session->selection, WindowID("w3"));
    const auto& info = dashboard().model()->windows.at(WindowID("w3"));
    EXPECT_EQ(info.title, "Drei");
    EXPECT_EQ(info.applicationName, "Editor");
    EXPECT_EQ(info.processIdentifier, app);
    EXPECT_EQ(info.frame, e.currentFrames().at(WindowID("w3")));
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"windows: dashboard: 3 tiles, layout grid, thumbnails on"}));

}

TEST_F(DashboardDriverTest, AFocusedFloatingWindowLeavesTheFirstDisplayWithTiles) {
    auto& e = startWith({{0, 25, 700, 800}, {700, 25, 700, 800}, {100, 100, 300, 300}});
    // The focused w2 floats and so belongs to no display with tiles; the dashboard falls back to
    // the first display that has them and selects its first tile.
    changeState([](WorkspaceState& s) { s.toggleFloating(WindowID("w2")); });
    e.focus(WindowID("w2"));
    e.presentDashboard();
    ASSERT_TRUE(dashboard().isVisible());
    EXPECT_EQ(shownOrder(), (std::vector<WindowID>{"w1", "w3"}));
    EXPECT_EQ(dashboard().model()->session->selection, WindowID("w1"));
}

TEST_F(DashboardDriverTest, AnAdoptedOrderIsRecordedAndLaidOut) {
    auto& e = startWith({{0, 25, 700, 800}, {700, 25, 700, 800}, {100, 100, 300, 300}});
    e.focus(WindowID("w1"));
    const Rect first = e.currentFrames().at(WindowID("w1")), third = e.currentFrames().at(WindowID("w3"));
    e.presentDashboard();
    ASSERT_TRUE(dashboard().isVisible());
    desktop.clearWrites();
    // Swap the first and the last tile with the keys and adopt the order.
    dashboard().handleKey(KeyModifiers::none, 36);
    dashboard().handleKey(KeyModifiers::shift, 48);
    dashboard().handleKey(KeyModifiers::none, 36);
    dashboard().handleKey(KeyModifiers::command, 36);
    EXPECT_FALSE(dashboard().isVisible());

    EXPECT_EQ(e.state->tiledActiveWindows(), (std::vector<WindowID>{"w3", "w2", "w1"}));
    // The swapped windows take each other's frames, and the adopted order is recorded as a single
    // reorder from the dashboard source.
    EXPECT_EQ(desktop.frameOf(elements[2]), first);
    EXPECT_EQ(desktop.frameOf(elements[0]), third);
    EXPECT_EQ(e.activeSource(), std::nullopt);
    auto reordered = recordsOf(WindowOperation::Kind::reordered);
    ASSERT_EQ(reordered.size(), 1u);
    EXPECT_EQ(idsOf(reordered[0]), (std::vector<WindowID>{"w3", "w2", "w1"}));
    EXPECT_EQ(reordered[0].source, OperationSource::dashboard);
    EXPECT_EQ(reordered[0].detail, std::nullopt);
    EXPECT_EQ(reordered[0].operation.displayName(), "Anordnung übernommen");
    EXPECT_EQ(count("dashboard: applied 3 tiles"), 1u);
}

TEST_F(DashboardDriverTest, TheOrderGoesAmongThePositionsItsWindowsHold) {
    auto& e = startWith({{0, 25, 700, 800}, {700, 25, 700, 800}, {100, 100, 300, 300}});
    // The given order is a subset: w3 and w1 fill the positions that w1 and w3 hold, first and
    // third, while w2 keeps its place. The record takes its source from `runUnder`.
    e.runUnder(OperationSource::statusMenu, [&] { e.applyDashboardOrder({"w3", "w1"}); });
    EXPECT_EQ(e.state->tiledActiveWindows(), (std::vector<WindowID>{"w3", "w2", "w1"}));
    ASSERT_EQ(recordsOf(WindowOperation::Kind::reordered).size(), 1u);
    EXPECT_EQ(recordsOf(WindowOperation::Kind::reordered)[0].source, OperationSource::statusMenu);
}

TEST_F(DashboardDriverTest, AnOrderWithAClosedWindowIsRejected) {
    auto& e = startWith({{0, 25, 700, 800}, {700, 25, 700, 800}, {100, 100, 300, 300}});
    desktop.closeWindow(elements[2]);
    tick();
    const auto before = *e.state;
    const auto recorded = records().size();
    desktop.clearWrites();
    log.clear();
    // w3 has closed, so the order is rejected whole: no state change, no record, no window write,
    // and one log line.
    e.applyDashboardOrder({"w3", "w1"});
    EXPECT_EQ(*e.state, before);
    EXPECT_EQ(records().size(), recorded);
    EXPECT_TRUE(desktop.writes().empty());
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"dispatch: dashboard: order rejected \u2014 a window must have closed while it was open"}));
}

TEST_F(DashboardDriverTest, AWindowThatClosesLeavesTheOpenDashboard) {
    auto& e = startWith({{0, 25, 700, 800}, {700, 25, 700, 800}, {100, 100, 300, 300}});
    e.presentDashboard();
    // After the tick the closed w2 has left the shown order, while the dashboard stays open with
    // two tiles.
    desktop.closeWindow(elements[1]);
    tick();
    ASSERT_TRUE(dashboard().isVisible());
    EXPECT_EQ(shownOrder(), (std::vector<WindowID>{"w1", "w3"}));
}
