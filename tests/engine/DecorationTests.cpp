// The engine's decorations over the in-memory desktop, whose panels record what they were
// asked to draw: the focus ring, the newest-window ring, the master badges and their
// gestures, and following decorated windows that move.
#include <gtest/gtest.h>

#include "LayoutTestAccess.hpp"
#include "core/layout/MasterBadgeGeometry.hpp"
#include "engine/overlays/OverlayColour.hpp"

using namespace mosaro;
using namespace mosaro::platform;
using namespace mosaro::platform::sim;

namespace {
// Default active border colour, as RGB fractions of 255 with full alpha. Rings and badge
// backgrounds are compared against it whenever the configuration leaves the colour alone.
const Colour activeDefault{138.0 / 255, 173.0 / 255, 244.0 / 255, 1};
// Default colour of the newest-window ring, in the same form.
const Colour newestDefault{166.0 / 255, 218.0 / 255, 149.0 / 255, 1};
// The exact tool tip every interactive badge is expected to carry. The badge test compares the
// whole string, so any change to the wording must be made here too.
const std::string toolTip =
    "Klick: Dashboard \u00b7 Alt+Klick: voriges Fenster zum Hauptfenster \u00b7 Umschalt+Klick: zuletzt fokussiertes "
    "\u00b7 Rechtsklick oder Strg+Klick: Men\u00fc";
}  // namespace

// Builds the sim desktop, opens windows, starts the engine and reads back what each panel was
// asked to draw. The helpers return references into the desktop's panel lists, so they stay valid
// only while the engine that owns those panels lives.
class DecorationTest : public mosaro::testing::WindowFlowFixture {
protected:
    // Two windows of one application, adopted as w1 and w2 at start. With `floatSecond` the
    // second one floats at (950, 50, 400, 600), so it has no laid-out frame and its rings
    // are drawn from the window itself; the first one is tiled.
    WindowManager& startWithTwoWindows(bool floatSecond = true) {
        app = desktop.addApplication("Editor");
        first = open(app, {100, 50, 800, 600}, "One");
        second = open(app, {950, 50, 400, 600}, "Two");
        auto& e = startEngine();
        // Floating is toggled in the state and a relayout run before the move. Running the clock's
        // due callbacks afterwards lets the move be handled before the log is cleared.
        if (floatSecond) {
            changeState([](WorkspaceState& s) { s.toggleFloating(WindowID("w2")); });
            relayout();
            desktop.userMove(second, {950, 50, 400, 600});
            clock.runDue();
        }
        // Clearing the log here means each test's expected lines start from its own first call.
        log.clear();
        return e;
    }
    void setConfig(const std::function<void(MosaroConfig&)>& change) { configure(change); }
    // Ring panels are looked up by position: index 0 is the focus ring and 1 the newest ring,
    // which relies on the order the engine creates them in. at() throws if fewer exist.
    SimPanel& ring(std::size_t i) { return *desktop.panels(PanelKind::ring).at(i); }
    SimPanel& focusPanel() { return ring(0); }
    SimPanel& newestPanel() { return ring(1); }
    std::vector<SimPanel*> badges() { return desktop.panels(PanelKind::badge); }
    // std::get throws std::bad_variant_access if the panel holds another kind of content, which
    // fails the test instead of reading the wrong fields.
    static const RingContent& ringContent(const SimPanel& p) { return std::get<RingContent>(p.content()); }
    static const BadgeContent& badgeContent(const SimPanel& p) { return std::get<BadgeContent>(p.content()); }
    std::vector<std::string> lines() const { return log.lines(); }
    // Reads the frame the last layout pass wrote for a window. The rings of tiled windows are
    // checked against it.
    Rect laidOut(const char* id) const { return engine->currentFrames().at(WindowID(id)); }

    // Process id of the Editor application. first and second are the desktop elements that become
    // w1 and w2.
    pid_t app = 0;
    ElementRef first, second;
};

// ------------------------------------------------------------------------------ panels

TEST_F(DecorationTest, EngineMakesBothRingsAtConstructionAndBadgesOnDemand) {
    // Only constructed, not started: both rings must already exist, while badges are created only
    // when first asked for.
    makeEngine();
    ASSERT_EQ(desktop.panels(PanelKind::ring).size(), 2u);
    EXPECT_TRUE(desktop.panels(PanelKind::badge).empty());
    for (auto* p : desktop.panels()) EXPECT_FALSE(p->isVisible());
    // The focus ring lets clicks through to the windows beneath it.
    EXPECT_TRUE(focusPanel().ignoresMouse());
    // Destroying the engine must remove every panel it made.
    engine.reset();
    EXPECT_TRUE(desktop.panels().empty());
}

// ------------------------------------------------------------------------------ focus ring

TEST_F(DecorationTest, FocusRingSurroundsTheWindowWithTheActiveColour) {
    auto& e = startWithTwoWindows();
    // A floating window: drawn from its own frame.
    e.showFocusRing("w2");
    EXPECT_TRUE(e.isFocusRingVisible());
    ASSERT_TRUE(focusPanel().isVisible());
    // The ring is the window frame grown by 4.5 on each side: 950 − 4.5 = 945.5 and 400 + 9 = 409.
    // The same 4.5 is the last RingContent field and equals width 3 / 2 + 3.
    EXPECT_EQ(focusPanel().frame(), (Rect{945.5, 45.5, 409, 609}));
    // The second field 7 and the 10 track width and rounding, as the changed configuration below
    // shows by turning them into 12 and 0.
    EXPECT_EQ(ringContent(focusPanel()), (RingContent{activeDefault, 3, 7, 0.28, 10, 4.5}));
    // The cocoa frame flips y against the screen height: 900 − 45.5 − 609 = 245.5. The ax and
    // actual frames keep the set y of 45.5.
    EXPECT_EQ(lines(), (std::vector<std::string>{
                           "layout: focus ring at (950, 50, 400, 600)",
                           "layout: focus ring panel: ax=(945.5, 45.5, 409, 609)             cocoa=(945.5, 245.5, 409, 609)"
                           "             actual=(945.5, 45.5, 409, 609)             visible=true             screen=Built-in "
                           "Display             alpha=1.000000",
                       }));
    // A tiled window: drawn from the frame the layout pass wrote, whatever the window says.
    desktop.userMove(first, {0, 0, 100, 100});
    // The user moved w1 to (0, 0, 100, 100), yet the ring uses its laid-out frame, so a tiled
    // window's ring ignores the window's live position.
    e.showFocusRing("w1");
    EXPECT_EQ(focusPanel().frame(), laidOut("w1").insetBy(-4.5, -4.5));

    // Width, radius and colour come from the configuration at each drawing.
    setConfig([](MosaroConfig& c) {
        // A border of 8 gives an outset of 8 / 2 + 3 = 7, so the frame is 950 − 7 = 943 and 400 +
        // 14 = 414 wide. The second field becomes 8 + 4 = 12.
        c.general.borderSize = 8;
        c.decoration.rounding = 0;
        // Spaces around the value are trimmed, and the expected colour shows the first pair read
        // as alpha 128/255 followed by full red.
        c.decoration.activeBorderColor = " 80FF0000 ";
    });
    e.showFocusRing("w2");
    EXPECT_EQ(focusPanel().frame(), (Rect{943, 43, 414, 614}));
    EXPECT_EQ(ringContent(focusPanel()), (RingContent{{1, 0, 0, 128.0 / 255}, 8, 12, 0.28, 0, 7}));
    // Drawing the focus ring never touches the newest ring.
    EXPECT_FALSE(newestPanel().isVisible());
}

TEST_F(DecorationTest, FocusRingFallsBackToTheAccentColourAndToZeroForUnreadableWindows) {
    auto& e = startWithTwoWindows();
    Colour accent{0.1, 0.2, 0.3, 1};
    desktop.setSystemColour(SystemColour::accent, accent);
    // A value with trailing text is not taken as a colour, so the ring falls back to the system
    // accent colour set just above.
    setConfig([](MosaroConfig& c) { c.decoration.activeBorderColor = "#8AADF4 # mine"; });
    // With unreadable attributes the window's frame reads as zero, so the ring becomes the 9 by 9
    // outline around the origin: 0 − 4.5 and 0 + 9.
    desktop.setAttributesReadable(second, false);
    e.showFocusRing("w2");
    EXPECT_EQ(ringContent(focusPanel()).colour, accent);
    EXPECT_EQ(focusPanel().frame(), (Rect{-4.5, -4.5, 9, 9}));
    EXPECT_EQ(count("focus ring at (0, 0, 0, 0)"), 1u);
}

TEST_F(DecorationTest, FocusRingSkipsWhenSwitchedOffOrWithoutFrame) {
    auto& e = startWithTwoWindows();
    // An id with no frame anywhere logs one skip line and leaves the ring hidden.
    e.showFocusRing("w9");
    EXPECT_EQ(lines(), (std::vector<std::string>{"layout: focus ring skipped: no frame for w9"}));
    EXPECT_FALSE(e.isFocusRingVisible());

    e.showFocusRing("w2");
    ASSERT_TRUE(focusPanel().isVisible());
    // While switched off, each call logs its own skip line and nothing else, so two calls give
    // exactly two records.
    setConfig([](MosaroConfig& c) { c.decoration.showFocusRing = false; });
    log.clear();
    e.showFocusRing("w1");
    e.showFocusRing("w1");
    EXPECT_EQ(count("focus ring skipped: show_focus_ring = false"), 2u);
    EXPECT_EQ(log.records().size(), 2u);
    // A ring already on screen stays where it was.
    EXPECT_TRUE(focusPanel().isVisible());
    // This is still the earlier w2 ring frame, because a skip neither hides nor moves the ring.
    EXPECT_EQ(focusPanel().frame(), (Rect{945.5, 45.5, 409, 609}));
}

TEST_F(DecorationTest, TheModifierShowsTheRingWhileHeldAndAgainAfterTilingCameBack) {
    auto& e = startWithTwoWindows();
    e.focus(WindowID("w1"));
    // Holding option shows the ring around the focused window, using its laid-out frame because w1
    // is tiled.
    desktop.changeFlags(eventflags::option);
    ASSERT_TRUE(focusPanel().isVisible());
    EXPECT_EQ(focusPanel().frame(), laidOut("w1").insetBy(-4.5, -4.5));
    // Releasing every modifier hides it again.
    desktop.changeFlags(0);
    EXPECT_FALSE(focusPanel().isVisible());

    // Switched off in the configuration: every press logs the skip again.
    setConfig([](MosaroConfig& c) { c.decoration.showFocusRing = false; });
    log.clear();
    desktop.changeFlags(eventflags::option);
    desktop.changeFlags(0);
    desktop.changeFlags(eventflags::option);
    // Two presses give two skip lines; the release in between logs nothing.
    EXPECT_EQ(count("focus ring skipped: show_focus_ring = false"), 2u);
    EXPECT_FALSE(focusPanel().isVisible());
    desktop.changeFlags(0);

    // Tiling switched off while the ring shows, then on: the next press shows it again.
    setConfig([](MosaroConfig& c) { c.decoration.showFocusRing = true; });
    desktop.changeFlags(eventflags::option);
    // Disabling tiling while option is held hides the ring and clears its visible flag.
    e.applyEnabled(false);
    EXPECT_FALSE(focusPanel().isVisible());
    EXPECT_FALSE(e.isFocusRingVisible());
    e.applyEnabled(true);
    // Option is released and pressed again after re-enabling, and only this fresh press is checked
    // to show the ring.
    desktop.changeFlags(0);
    desktop.changeFlags(eventflags::option);
    EXPECT_TRUE(focusPanel().isVisible());
}

// ------------------------------------------------------------------------------ newest ring

TEST_F(DecorationTest, NewestMarkerWithoutANewWindowMarksNothing) {
    auto& e = startWithTwoWindows();
    e.toggleNewestMarker();
    // No newest window is in the state, so the toggle only logs and stays off.
    EXPECT_EQ(lines(), (std::vector<std::string>{"layout: newest marker: no window has opened yet \u2014 nothing to mark"}));
    EXPECT_FALSE(e.isNewestMarkerVisible());
    EXPECT_FALSE(newestPanel().isVisible());
}

TEST_F(DecorationTest, NewestMarkerTogglesFollowsItsWindowAndIsClearedWhenTheWindowGoes) {
    auto& e = startWithTwoWindows();
    // The newest window is written straight into the state instead of being produced by opening a
    // window.
    e.state.modify([](WorkspaceState& s) { s.newestWindow = WindowID("w2"); });
    e.toggleNewestMarker();
    EXPECT_TRUE(e.isNewestMarkerVisible());
    ASSERT_TRUE(newestPanel().isVisible());
    EXPECT_EQ(newestPanel().frame(), (Rect{945.5, 45.5, 409, 609}));
    EXPECT_EQ(ringContent(newestPanel()).colour, newestDefault);
    // The log names the marked window's application, not its id.
    EXPECT_EQ(count("newest marker on: Editor"), 1u);
    EXPECT_FALSE(focusPanel().isVisible());

    // The marked window is followed when the user moves it.
    EXPECT_EQ(desktop.observerCount(), 1u);
    desktop.userMove(second, {300, 200, 500, 400});
    clock.runDue();
    // The followed move gives 300 − 4.5 = 295.5 and 500 + 9 = 509.
    EXPECT_EQ(newestPanel().frame(), (Rect{295.5, 195.5, 509, 409}));

    e.toggleNewestMarker();
    EXPECT_FALSE(e.isNewestMarkerVisible());
    EXPECT_FALSE(newestPanel().isVisible());
    // Turning the marker off drops that observer again.
    EXPECT_EQ(desktop.observerCount(), 0u);
    EXPECT_EQ(count("newest marker off"), 1u);

    // On again, then the window leaves the model: the next refresh switches the marker off.
    e.toggleNewestMarker();
    // w2 leaves the state while the marker is on. Nothing reacts until the explicit refresh below.
    e.state.modify([](WorkspaceState& s) { s.remove(WindowID("w2")); });
    log.clear();
    e.refreshNewestMarker();
    EXPECT_EQ(lines(), (std::vector<std::string>{"layout: newest marker cleared: the marked window is gone"}));
    EXPECT_FALSE(e.isNewestMarkerVisible());
    EXPECT_FALSE(newestPanel().isVisible());
    log.clear();
    // Once the marker is off, a refresh logs nothing.
    e.refreshNewestMarker();
    EXPECT_TRUE(log.records().empty());
}

TEST_F(DecorationTest, NewestMarkerOfAnUnknownWindowHidesTheRingButStaysOn) {
    auto& e = startWithTwoWindows();
    // w7 is not a window on the desktop.
    e.state.modify([](WorkspaceState& s) { s.newestWindow = WindowID("w7"); });
    // The named colour is resolved to the desktop's system green, which is set further down before
    // the ring is drawn.
    setConfig([](MosaroConfig& c) { c.decoration.newestBorderColor = "green"; });
    e.toggleNewestMarker();
    // Without a window the log uses the raw id and the ring hides, yet the marker stays on, so a
    // later refresh can show it again.
    EXPECT_EQ(lines(), (std::vector<std::string>{"layout: newest marker on: w7", "layout: newest marker hidden: no frame for w7"}));
    EXPECT_TRUE(e.isNewestMarkerVisible());
    EXPECT_FALSE(newestPanel().isVisible());

    // Once the state names a window with a frame, the ring returns, in the desktop's green.
    Colour green{0, 1, 0, 1};
    desktop.setSystemColour(SystemColour::green, green);
    e.state.modify([](WorkspaceState& s) { s.newestWindow = WindowID("w1"); });
    // A refresh redraws for the newly named window without toggling the marker.
    e.refreshNewestMarker();
    ASSERT_TRUE(newestPanel().isVisible());
    EXPECT_EQ(ringContent(newestPanel()).colour, green);
}

// ------------------------------------------------------------------------------ badges

TEST_F(DecorationTest, BadgesStandOnTheirTargetsAndThePoolNeverShrinks) {
    auto& e = startWithTwoWindows();
    // Each target gives a window id, the rectangle the badge stands on and its text. w3 is not a
    // desktop window, so badges need only these targets.
    std::vector<WindowManager::BadgeTarget> three{{"w1", {0, 0, 800, 600}, "\u2605 Master"},
                                                  {"w2", {1000, 0, 600, 400}, ""},
                                                  {"w3", {0, 1000, 400, 300}, "A much longer badge text"}};
    e.updateMasterBadges(three);
    EXPECT_EQ(e.badgedWindows(), (std::vector<WindowID>{"w1", "w2", "w3"}));
    ASSERT_EQ(badges().size(), 3u);
    // "★ Master" measures 56 points here: 78 wide, centred, 4 below the top; the panel is 4 larger.
    EXPECT_EQ(badges()[0]->frame(), (Rect{357, 0, 86, 28}));
    EXPECT_EQ(e.masterBadges().overlays()[0]->frameInAX(), (Rect{361, 4, 78, 20}));
    // Empty text would give 22, so the 68 minimum applies: the panel is 68 + 8 = 76 wide at 1300 −
    // 34 − 4 = 1262.
    EXPECT_EQ(badges()[1]->frame(), (Rect{1262, 0, 76, 28}));  // an empty text keeps 68 points
    // 24 characters at 7 points each, plus 22 of padding, plus the panel's 8.
    EXPECT_EQ(badges()[2]->frame().width, 7 * 24 + 22 + 8);
    const auto& content = badgeContent(*badges()[0]);
    EXPECT_EQ(content.text, "\u2605 Master");
    EXPECT_EQ(content.textColour, Colour::black());
    // The background is the active colour at alpha 0.92, and the text is black against this light
    // tint.
    EXPECT_EQ(content.background, activeDefault.withAlpha(0.92));
    EXPECT_EQ(content.toolTip, toolTip);
    for (auto* b : badges()) {
        EXPECT_TRUE(b->isVisible());
        // Interactive badges take the mouse, unlike the rings.
        EXPECT_FALSE(b->ignoresMouse());
    }

    // With the two targets swapped, slot 0 now carries w2 and its frame, and slot 1 carries w1.
    // The unused slot 2 is hidden and forgets its window, while the pool keeps all three panels.
    e.updateMasterBadges({three[1], three[0]});
    ASSERT_EQ(badges().size(), 3u);
    EXPECT_EQ(e.masterBadges().overlays()[0]->windowID(), std::optional<WindowID>("w2"));
    EXPECT_EQ(badges()[0]->frame(), (Rect{1262, 0, 76, 28}));
    EXPECT_TRUE(badges()[1]->isVisible());
    EXPECT_FALSE(badges()[2]->isVisible());
    EXPECT_FALSE(e.masterBadges().overlays()[2]->windowID().has_value());

    // An empty list hides every badge but destroys no panel.
    e.updateMasterBadges({});
    EXPECT_EQ(badges().size(), 3u);
    EXPECT_EQ(e.masterBadges().visibleCount(), 0u);
    EXPECT_TRUE(e.badgedWindows().empty());
}

TEST_F(DecorationTest, BadgesSwitchedOffHideAndADarkTintGetsWhiteText) {
    auto& e = startWithTwoWindows();
    // A dark active colour, against which the badge switches to white text.
    setConfig([](MosaroConfig& c) { c.decoration.activeBorderColor = "#494D64"; });
    e.updateMasterBadges({{"w1", {100, 50, 800, 600}, "M"}});
    EXPECT_EQ(badgeContent(*badges()[0]).textColour, Colour::white());
    // With badges switched off, the same update hides the badge and leaves no badged windows.
    setConfig([](MosaroConfig& c) { c.decoration.showMasterBadge = false; });
    e.updateMasterBadges({{"w1", {100, 50, 800, 600}, "M"}});
    EXPECT_TRUE(e.badgedWindows().empty());
    EXPECT_FALSE(badges()[0]->isVisible());
}

TEST_F(DecorationTest, HoverChangesTheLookAndANonInteractiveBadgeLetsClicksThroughAndLosesItsHover) {
    auto& e = startWithTwoWindows();
    e.updateMasterBadges({{"w1", {100, 50, 800, 600}, "\u2605 Master"}});
    auto& badge = *badges()[0];
    // hover returns true when the badge accepts it. Hovering makes the background opaque with a
    // 1-point border, and leaving restores alpha 0.92 and no border.
    ASSERT_TRUE(badge.hover(true));
    EXPECT_TRUE(e.masterBadges().overlays()[0]->isHovered());
    EXPECT_EQ(badgeContent(badge).background.alpha, 1.0);
    EXPECT_EQ(badgeContent(badge).borderWidth, 1);
    badge.hover(false);
    EXPECT_EQ(badgeContent(badge).background.alpha, 0.92);
    EXPECT_EQ(badgeContent(badge).borderWidth, 0);

    badge.hover(true);
    // Interactivity is switched off while the badge is hovered. The next update makes the panel
    // ignore the mouse and drops the hover and its border, and a click is then refused without a
    // log line.
    setConfig([](MosaroConfig& c) { c.decoration.interactiveMasterBadge = false; });
    e.updateMasterBadges({{"w1", {100, 50, 800, 600}, "\u2605 Master"}});
    EXPECT_TRUE(badge.ignoresMouse());
    EXPECT_FALSE(e.masterBadges().overlays()[0]->isHovered());
    EXPECT_EQ(badgeContent(badge).borderWidth, 0);
    log.clear();
    EXPECT_FALSE(badge.click(MouseButton::right));
    EXPECT_TRUE(log.records().empty());
}

TEST_F(DecorationTest, HidingAHoveredBadgeClearsItsHover) {
    auto& e = startWithTwoWindows();
    e.updateMasterBadges({{"w1", {100, 50, 800, 600}, "x"}});
    badges()[0]->hover(true);
    // hideAll clears hover, border and window binding, so a reused slot starts clean.
    e.masterBadges().hideAll();
    EXPECT_FALSE(e.masterBadges().overlays()[0]->isHovered());
    EXPECT_EQ(badgeContent(*badges()[0]).borderWidth, 0);
    EXPECT_FALSE(e.masterBadges().overlays()[0]->windowID().has_value());
}

TEST_F(DecorationTest, OnlyDisplaysWithAMasterLayoutBadgeTheirFirstWindow) {
    // Left is 1440 by 900 at the origin and Right is 1920 by 1080 beside it. w1 opens on Left,
    // while w2 and w3 open on Right.
    desktop.setScreens({SimDesktop::screen({0, 0, 1440, 900}, "Left", 1, 25), SimDesktop::screen({1440, 0, 1920, 1080}, "Right", 2)},
                       false);
    app = desktop.addApplication("Editor");
    open(app, {100, 100, 600, 400});
    open(app, {1600, 100, 600, 400});
    open(app, {2000, 300, 600, 400});
    auto& e = startEngine();
    ASSERT_EQ(e.displays->size(), 2u);
    auto left = e.displays->at(0).key, right = e.displays->at(1).key;
    // Each case sets a layout per display and lists which windows should carry badges afterwards.
    struct Case {
        LayoutKind left, right;
        std::vector<WindowID> badged;
    };
    // Master on Right badges only its first window, w2. Centered on both badges each display's
    // first window. Grid and scrolling badge none.
    for (const auto& c : {Case{LayoutKind::dwindle, LayoutKind::master, {"w2"}}, Case{LayoutKind::centered, LayoutKind::centered, {"w1", "w2"}},
                          Case{LayoutKind::grid, LayoutKind::scrolling, {}}}) {
        setConfig([&](MosaroConfig& config) { config.displayLayouts = {{left, c.left}, {right, c.right}}; });
        relayout();
        EXPECT_EQ(e.badgedWindows(), c.badged) << configToken(c.left) << " " << configToken(c.right);
        // The visible count matches the list, so no stale badge survives a layout change.
        EXPECT_EQ(e.masterBadges().visibleCount(), c.badged.size());
    }
    // The pool keeps the panel it no longer needs.
    EXPECT_EQ(badges().size(), 2u);
}

// ------------------------------------------------------------------------------ gestures

class BadgeGestureTest : public DecorationTest {
protected:
    // Two tiled windows under the master layout: the layout pass puts the badge on w1.
    void SetUp() override {
        // Both windows stay tiled, so the master layout places w1 first and badges it.
        startWithTwoWindows(false);
        setConfig([](MosaroConfig& c) { c.general.layout = LayoutKind::master; });
        relayout();
        log.clear();
    }
    // Only one badge exists in this setup, so slot 0 is it.
    SimPanel& badge() { return *badges()[0]; }
};

TEST_F(BadgeGestureTest, TheLayoutPassPutsTheBadgeOnTheMaster) {
    EXPECT_EQ(engine->badgedWindows(), (std::vector<WindowID>{"w1"}));
    ASSERT_EQ(badges().size(), 1u);
    EXPECT_TRUE(badge().isVisible());
    // The panel's frame is the hit rectangle computed from w1's laid-out frame and a text width of
    // 56.
    EXPECT_EQ(badge().frame(), MasterBadgeGeometry::hitRect(laidOut("w1"), 56));
    // One observer follows the badged window.
    EXPECT_EQ(desktop.observerCount(), 1u);
    // Dragging the master takes its badge along.
    desktop.userMove(first, {300, 300, 600, 400});
    clock.runDue();
    EXPECT_EQ(badge().frame(), MasterBadgeGeometry::hitRect({300, 300, 600, 400}, 56));
}

TEST_F(BadgeGestureTest, EachClickIsLoggedWithItsOutcome) {
    // Each case gives the button, the held modifier, the expected gesture line, and an optional
    // line logged by whatever the gesture opens.
    struct Case {
        MouseButton button;
        KeyModifiers held;
        std::string line;
        std::optional<std::string> then = std::nullopt;
    };
    for (const auto& c : {
             // A plain left click opens the dashboard and a command-left click maps to no action.
             // A control-left click counts as a secondary click, like the right button.
             Case{MouseButton::left, KeyModifiers::none, "primaryClick(\u2014 (0)) on w1             \u2192 openDashboard",
                  "dashboard: 2 tiles, layout master, thumbnails on"},
             Case{MouseButton::left, KeyModifiers::command, "primaryClick(Super (8)) on w1             \u2192 none"},
             Case{MouseButton::left, KeyModifiers::control, "secondaryClick on w1             \u2192 openMenu"},
             Case{MouseButton::right, KeyModifiers::none, "secondaryClick on w1             \u2192 openMenu"},
         }) {
        log.clear();
        ASSERT_TRUE(badge().click(c.button, c.held));
        std::vector<std::string> expected{"master badge: " + c.line};
        if (c.then) expected.push_back(*c.then);
        // The menu that opens logs its own line.
        if (c.line.ends_with("openMenu"))
            expected.push_back("master menu: 8 rows,             layout master,             2 tiled windows");
        // The expected strings lack the "windows: " prefix that lines() shows, so only that
        // category's lines are compared, without it.
        EXPECT_EQ(linesOf("windows"), expected);
        // The dashboard is hidden after each case so that the next click starts with it closed.
        engine->dashboard().hide();
    }
    log.clear();
    // An other-button click logs nothing and leaves no active source behind.
    badge().click(MouseButton::other);
    EXPECT_TRUE(log.records().empty());
    EXPECT_FALSE(engine->activeSource().has_value());
}

TEST_F(BadgeGestureTest, OptionClickRotatesBackwardsUnderTheBadgeSource) {
    // Option-left maps to layoutmsg rollprev, which is dispatched as a command.
    badge().click(MouseButton::left, KeyModifiers::option);
    auto all = lines();
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[0], "windows: master badge: primaryClick(Alt (4)) on w1             \u2192 command(layoutmsg rollprev)");
    EXPECT_EQ(all[1], "dispatch: dispatch layoutmsg rollprev");
    auto commands = recordsOf(WindowOperation::Kind::command);
    ASSERT_FALSE(commands.empty());
    // rotateMaster(true) is the backwards rotation, and it is recorded with the badge as its
    // source.
    EXPECT_EQ(commands.back().operation, WindowOperation::command(Command::rotateMaster(true)));
    EXPECT_EQ(commands.back().source, OperationSource::masterBadge);
    // Rotating two windows puts w2 first, and the badge moves with it.
    EXPECT_EQ(model().activeWindows(), (std::vector<WindowID>{"w2", "w1"}));
    EXPECT_EQ(engine->badgedWindows(), (std::vector<WindowID>{"w2"}));
    // The source set for the click is cleared once the command completes.
    EXPECT_FALSE(engine->activeSource().has_value());
}

TEST_F(BadgeGestureTest, WithOneTiledWindowOnlyTheMenuOpens) {
    // Floating w2 leaves one tiled window: the primary click does nothing, while the menu still
    // opens and reports one tiled window.
    engine->state.modify([](WorkspaceState& s) { s.toggleFloating(WindowID("w2")); });
    badge().click(MouseButton::left);
    badge().click(MouseButton::left, KeyModifiers::control);
    EXPECT_EQ(linesOf("windows"), (std::vector<std::string>{"master badge: primaryClick(\u2014 (0)) on w1             \u2192 none",
                                                            "master badge: secondaryClick on w1             \u2192 openMenu",
                                                            "master menu: 8 rows,             layout master,             1 tiled windows"}));
    EXPECT_TRUE(engine->masterMenu().isVisible());
}

TEST_F(BadgeGestureTest, LayoutsWithoutMasterIgnoreEveryClick) {
    // The layout becomes grid after the badge was drawn, so a right click resolves to no action.
    setConfig([](MosaroConfig& c) { c.general.layout = LayoutKind::grid; });
    badge().click(MouseButton::right);
    EXPECT_EQ(linesOf("windows"), (std::vector<std::string>{"master badge: secondaryClick on w1             \u2192 none"}));
}

TEST_F(BadgeGestureTest, ShiftClickPromotesThePreviouslyFocusedWindow) {
    // Focusing w2 and then w1 makes w2 the previously focused window.
    engine->focus(WindowID("w2"));
    engine->focus(WindowID("w1"));
    ASSERT_EQ(LayoutTestAccess::previouslyFocused(*engine), std::optional<WindowID>("w2"));
    // Recorded writes are cleared so that the indices below count from the click.
    desktop.clearWrites();
    log.clear();
    badge().click(MouseButton::left, KeyModifiers::shift);
    ASSERT_FALSE(lines().empty());
    EXPECT_EQ(lines()[0], "windows: master badge: primaryClick(Shift (1)) on w1             \u2192 promoteLastFocused");
    EXPECT_EQ(model().activeWindows(), (std::vector<WindowID>{"w2", "w1"}));
    EXPECT_EQ(model().focused, std::optional<WindowID>("w2"));
    auto promoted = recordsOf(WindowOperation::Kind::promoted);
    ASSERT_EQ(promoted.size(), 1u);
    EXPECT_EQ(idsOf(promoted[0]), (std::vector<WindowID>{"w2"}));
    EXPECT_EQ(promoted[0].detail, std::optional<std::string>("zuvor fokussiertes Fenster"));
    EXPECT_EQ(promoted[0].source, OperationSource::masterBadge);
    // Raised, made main and its application activated, then laid out as the new master.
    EXPECT_TRUE(desktop.writeKinds(second).starts_with("raise,main,")) << desktop.writeKinds(second);
    ASSERT_FALSE(desktop.writes().empty());
    // The third write, after the two on w2, activates the Editor process.
    EXPECT_EQ(desktop.writes()[2].kind, SimWrite::Kind::activate);
    EXPECT_EQ(desktop.writes()[2].pid, app);
    // w2 now sits exactly where the master layout places the first of the order w2, w1 on the
    // primary usable area.
    EXPECT_EQ(laidOut("w2"), expectedFrames(LayoutKind::master, {"w2", "w1"}, primaryUsable).at("w2"));
    EXPECT_EQ(engine->badgedWindows(), (std::vector<WindowID>{"w2"}));
}

TEST_F(BadgeGestureTest, ShiftClickWhenThePreviousWindowIsTheMasterPromotesNothing) {
    // Focusing w1 and then w2 makes the previous window w1, which is already the master. The
    // gesture therefore only logs, and both state and history stay as they were.
    engine->focus(WindowID("w1"));
    engine->focus(WindowID("w2"));
    auto before = *engine->state;
    auto recorded = engine->history->records().size();
    log.clear();
    badge().click(MouseButton::left, KeyModifiers::shift);
    EXPECT_EQ(lines(), (std::vector<std::string>{
                           "windows: master badge: primaryClick(Shift (1)) on w1             \u2192 promoteLastFocused",
                           "dispatch: master badge: no previous window to promote",
                       }));
    EXPECT_EQ(*engine->state, before);
    EXPECT_EQ(engine->history->records().size(), recorded);
}

TEST_F(BadgeGestureTest, GesturesWhileTilingIsOffAreDropped) {
    // Turning tiling off hides the badge the layout pass drew.
    engine->applyEnabled(false);
    EXPECT_FALSE(badge().isVisible());
    // A badge drawn anyway (a layout pass racing the switch) drops its clicks without a word.
    engine->updateMasterBadges({{"w1", {100, 50, 800, 600}, "\u2605 Master"}});
    log.clear();
    // The click is still reported as taken, yet nothing is logged.
    ASSERT_TRUE(badge().click(MouseButton::right));
    EXPECT_TRUE(log.records().empty());
}

// ------------------------------------------------------------------------------ following windows

TEST_F(DecorationTest, BadgesFollowTheirDraggedWindowButTheFocusRingStaysBehind) {
    auto& e = startWithTwoWindows();
    e.updateMasterBadges({{"w1", {100, 50, 800, 600}, "\u2605 Master"}});
    // Only w1 carries a badge, so exactly one window is watched; the focus ring on w2 adds nothing
    // to the watch.
    e.watchDecoratedWindows();
    EXPECT_EQ(e.frameWatcher().watchedCount(), 1u);
    EXPECT_EQ(desktop.observerCount(), 1u);
    e.showFocusRing("w2");
    auto ringFrame = focusPanel().frame();

    desktop.userMove(first, {200, 100, 600, 500});
    desktop.userMove(second, {0, 0, 300, 300});
    clock.runDue();
    // w1 is dragged to (200, 100, 600, 500), whose centre is 500. The badge is at 500 − 39 = 461,
    // so the panel is at 457, and y is 100 + 4 − 4 = 100.
    EXPECT_EQ(badges()[0]->frame(), (Rect{457, 100, 86, 28}));
    EXPECT_EQ(e.badgedWindows(), (std::vector<WindowID>{"w1"}));
    // w2's move is ignored, and its ring stays where it was drawn.
    EXPECT_EQ(focusPanel().frame(), ringFrame);
}

TEST_F(DecorationTest, ANewWatchReplacesTheOldOneAndIncludesTheNewestWindowOnce) {
    auto& e = startWithTwoWindows();
    e.state.modify([](WorkspaceState& s) { s.newestWindow = WindowID("w1"); });
    // w9 has no window and so is not watched. w1 is both badged and newest but is counted once.
    e.updateMasterBadges({{"w1", {100, 50, 800, 600}, "x"}, {"w9", {0, 0, 10, 10}, "x"}});
    e.toggleNewestMarker();
    EXPECT_EQ(e.frameWatcher().watchedCount(), 1u);
    EXPECT_EQ(e.frameWatcher().observerCount(), 1u);
    e.state.modify([](WorkspaceState& s) { s.newestWindow = WindowID("w2"); });
    // With the newest now w2, the new watch covers w1 and w2 in the same process, so the watcher
    // holds a single observer.
    e.watchDecoratedWindows();
    EXPECT_EQ(e.frameWatcher().watchedCount(), 2u);
    EXPECT_EQ(e.frameWatcher().observerCount(), 1u);  // one per process
    EXPECT_EQ(desktop.observerCount(), 2u);
    e.updateMasterBadges({});
    // With badges cleared and the marker off, nothing is left to watch and no desktop observer
    // remains.
    e.toggleNewestMarker();
    EXPECT_EQ(e.frameWatcher().watchedCount(), 0u);
    EXPECT_EQ(desktop.observerCount(), 0u);
}

TEST_F(DecorationTest, AMovedWindowWithoutAReadableFrameLosesItsBadge) {
    auto& e = startWithTwoWindows();
    e.updateMasterBadges({{"w1", {100, 50, 800, 600}, "x"}, {"w2", {950, 50, 400, 600}, "x"}});
    e.watchDecoratedWindows();
    // w1's attributes become unreadable and then w2 moves. After the due callbacks, w1's badge is
    // hidden and w2 is packed into slot 0, while badgedWindows still lists both targets.
    desktop.setAttributesReadable(first, false);
    desktop.userMove(second, {900, 50, 400, 600});
    clock.runDue();
    ASSERT_EQ(e.masterBadges().visibleCount(), 1u);
    EXPECT_EQ(e.masterBadges().overlays()[0]->windowID(), std::optional<WindowID>("w2"));
    EXPECT_EQ(e.badgedWindows(), (std::vector<WindowID>{"w1", "w2"}));
}

TEST_F(DecorationTest, WhileTilingIsOffMovingTheMasterShowsNoBadge) {
    auto& e = startWithTwoWindows();
    e.updateMasterBadges({{"w1", {100, 50, 800, 600}, "x"}});
    e.watchDecoratedWindows();
    e.showFocusRing("w1");
    // Disabling tiling hides badges and the ring, and a later move of w1 does not bring the badge
    // back.
    e.applyEnabled(false);
    EXPECT_EQ(e.masterBadges().visibleCount(), 0u);
    EXPECT_FALSE(focusPanel().isVisible());
    EXPECT_FALSE(e.isFocusRingVisible());
    desktop.userMove(first, {0, 0, 500, 500});
    clock.runDue();
    EXPECT_EQ(e.masterBadges().visibleCount(), 0u);
}

TEST_F(DecorationTest, FrameWatcherLogsRefusedProcessesAndWindows) {
    auto& e = startWithTwoWindows();
    // A Viewer application with one window, registered as w3 when tiling is re-applied below.
    auto other = desktop.addApplication("Viewer");
    desktop.addWindow(other, SimWindowSpec::at({0, 0, 500, 500}));
    e.applyEnabled(true);  // registers w3 of the new application
    // From here on the Viewer process refuses observers.
    desktop.setObserverRefused(other, true);
    // w2 is closed but still registered.
    desktop.closeWindow(second);  // still registered until the next refresh
    log.clear();
    e.updateMasterBadges({{"w1", {100, 50, 800, 600}, "x"}, {"w2", {0, 0, 10, 10}, "x"}, {"w3", {0, 0, 500, 500}, "x"}});
    e.watchDecoratedWindows();
    // Both Editor registrations report the returned code, and the Viewer pid gets a "no observer"
    // line. Two windows end up watched, with one desktop observer.
    EXPECT_EQ(lines(), (std::vector<std::string>{
                           "windows: frame watcher: AXWindowMoved for Editor \u2192 -25200",
                           "windows: frame watcher: AXWindowResized for Editor \u2192 -25200",
                           "windows: frame watcher: no observer for pid " + std::to_string(other),
                       }));
    EXPECT_EQ(e.frameWatcher().watchedCount(), 2u);
    EXPECT_EQ(desktop.observerCount(), 1u);
}

TEST_F(DecorationTest, StopHidesEveryDecorationAndStopsTheWatchers) {
    auto& e = startWithTwoWindows();
    // Every decoration is turned on before stopping, so that stop is seen to undo each one.
    e.state.modify([](WorkspaceState& s) { s.newestWindow = WindowID("w2"); });
    e.updateMasterBadges({{"w1", {100, 50, 800, 600}, "x"}});
    e.toggleNewestMarker();
    e.showFocusRing("w1");
    EXPECT_TRUE(e.minimizeButtonWatcher().isPolling());
    e.stop();
    for (auto* p : desktop.panels()) EXPECT_FALSE(p->isVisible());
    EXPECT_FALSE(e.isFocusRingVisible());
    EXPECT_FALSE(e.isNewestMarkerVisible());
    EXPECT_TRUE(e.badgedWindows().empty());
    EXPECT_EQ(desktop.observerCount(), 0u);
    EXPECT_FALSE(e.minimizeButtonWatcher().isPolling());
    // No scheduled callbacks remain on the clock after stopping.
    EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST_F(DecorationTest, ActivationStartsTheMinimizeButtonWatcherOnce) {
    auto& e = makeEngine();
    e.start();
    // The second start must not start the watcher again.
    e.start();
    EXPECT_EQ(count("minimize button watcher started"), 1u);
    EXPECT_TRUE(e.minimizeButtonWatcher().isPolling());
    // Each tick copies the window-action menu's frame (none while it is hidden).
    e.minimizeButtonWatcher().overlayFrameInAX = Rect{1, 2, 3, 4};
    // After 0.12 s at least one tick has run. With the menu hidden, the tick finds no frame and
    // clears the one set above.
    clock.advance(Duration(0.12));
    EXPECT_FALSE(e.minimizeButtonWatcher().overlayFrameInAX.has_value());
}
