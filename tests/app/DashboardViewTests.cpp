// The dashboard's views, drawn offscreen over a model of the in-memory desktop: the tile
// measures and thresholds, the spring and the rotation delays, the header's caption, the
// footer's "Fertig", the permission hint, dragging a tile past and below the threshold, and
// the panel that shows the view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <cmath>

#include "app/dashboard/DashboardCanvas.hpp"
#include "app/dashboard/DashboardMotion.hpp"
#include "app/dashboard/DashboardTileStyle.hpp"
#include "app/dashboard/DashboardView.hpp"
#include "app/overlays/QtPanelService.hpp"
#include "engine/overlays/DashboardOverlay.hpp"
#include "platform/sim/SimDesktop.hpp"

using namespace mosaro;
using namespace mosaro::app;
using namespace mosaro::platform;
using namespace mosaro::platform::sim;

// ------------------------------------------------------------------------------ tile measures

TEST(DashboardTiles, CornerRadiusIsASixthOfTheShorterSideAtMost10) {
    // The radius is the shorter side divided by 6, at most 10. A 300 × 200 tile gives 200/6, which
    // is about 33 and is capped at 10. A 48 × 30 tile gives 30/6 = 5, and a zero side gives 0.
    EXPECT_DOUBLE_EQ(DashboardTileStyle::cornerRadius(300, 200), 10);
    EXPECT_DOUBLE_EQ(DashboardTileStyle::cornerRadius(48, 30), 5);
    EXPECT_DOUBLE_EQ(DashboardTileStyle::cornerRadius(0, 30), 0);
}

TEST(DashboardTiles, TheFaceShowsNameAndTitleOnlyWhereThereIsRoom) {
    using Face = DashboardTileStyle::Face;
    struct Case {
        double side;
        bool hasInfo;
        std::string name, title;
        double iconSide;
        std::optional<double> nameSize, titleSize;
    };
    // The table bears out these rules. The icon side is 0.34 × side (60 gives 20.4), but at least
    // 18 (30 gives 18) and at most 52 (200 gives 52). A name appears above side 70 at 0.09 × side,
    // at least 9 and at most 13 (121 gives 10.89). A title appears above side 120 at 0.07 × side,
    // at most 11 (121 gives 8.47). It is left out when it equals the name or is empty, and without
    // info neither appears.
    for (const auto& c : {Case{60, true, "Editor", "Brief", 20.4, {}, {}}, Case{70, true, "Editor", "Brief", 23.8, {}, {}},
                          Case{71, true, "Editor", "Brief", 24.14, 9, {}}, Case{100, true, "Editor", "Brief", 34, 9, {}},
                          Case{120, true, "Editor", "Brief", 40.8, 10.8, {}}, Case{121, true, "Editor", "Brief", 41.14, 10.89, 8.47},
                          Case{200, true, "Editor", "Brief", 52, 13, 11}, Case{200, true, "Editor", "Editor", 52, 13, {}},
                          Case{200, true, "Editor", "", 52, 13, {}}, Case{200, false, "", "", 52, {}, {}},
                          Case{30, true, "Editor", "Brief", 18, {}, {}}}) {
        SCOPED_TRACE(c.side);
        Face f = DashboardTileStyle::face(c.side, c.hasInfo, c.name, c.title);
        EXPECT_NEAR(f.iconSide, c.iconSide, 1e-9);
        EXPECT_EQ(f.nameSize.has_value(), c.nameSize.has_value());
        if (f.nameSize && c.nameSize) {
            EXPECT_NEAR(*f.nameSize, *c.nameSize, 1e-9);
        }
        EXPECT_EQ(f.titleSize.has_value(), c.titleSize.has_value());
        if (f.titleSize && c.titleSize) {
            EXPECT_NEAR(*f.titleSize, *c.titleSize, 1e-9);
        }
        EXPECT_NEAR(f.spacing, std::max(c.side * 0.04, 3.0), 1e-9);
    }
    // The window symbol stands in for a missing icon: 80 % of the icon's size, 41.6 from 52 on.
    EXPECT_NEAR(DashboardTileStyle::face(60, false, "", "").symbolSize, 16.32, 1e-9);
    EXPECT_NEAR(DashboardTileStyle::face(30, false, "", "").symbolSize, 14.4, 1e-9);
    EXPECT_NEAR(DashboardTileStyle::face(200, false, "", "").symbolSize, 41.6, 1e-9);
}

TEST(DashboardTiles, TheBorderTellsTheFirstStateThatApplies) {
    using B = DashboardTileStyle::Border;
    using C = DashboardTileStyle::BorderColour;
    // The flags are checked in order and the first true one decides. The first flag gives a full
    // accent border, the second an orange one, and the third alone an accent at 0.9. With none set
    // the border is white at 0.18 and only 1 wide, instead of 2.5.
    EXPECT_EQ(DashboardTileStyle::border(true, true, true), (B{C::accent, 1, 2.5}));
    EXPECT_EQ(DashboardTileStyle::border(true, false, true), (B{C::accent, 1, 2.5}));
    EXPECT_EQ(DashboardTileStyle::border(false, true, true), (B{C::orange, 1, 2.5}));
    EXPECT_EQ(DashboardTileStyle::border(false, false, true), (B{C::accent, 0.9, 2.5}));
    EXPECT_EQ(DashboardTileStyle::border(false, false, false), (B{C::white, 0.18, 1}));
    using L = DashboardTileStyle::Lift;
    // The first lift flag sets all five values. The second alone changes only the fourth value to
    // 1.04. Both false is the resting lift.
    EXPECT_EQ(DashboardTileStyle::lift(true, false), (L{0.35, 16, 8, 1.04, 0.92}));
    EXPECT_EQ(DashboardTileStyle::lift(false, true), (L{0.12, 4, 1, 1.04, 1}));
    EXPECT_EQ(DashboardTileStyle::lift(false, false), (L{0.12, 4, 1, 1, 1}));
}

// ------------------------------------------------------------------------------ motion

TEST(DashboardMotion, TheSpringStartsAtRestAndSettlesOnTheTarget) {
    // Each spring is 0 at and before time 0, rises slowly and settles between 0.1 and 2 seconds.
    // For one second after settlingTime() it stays within 0.001 of 1.
    for (auto spring : {DampedSpring::standard(), DampedSpring::rotation(), DampedSpring{0.3, 1}, DampedSpring{0.3, 1.5}}) {
        SCOPED_TRACE(spring.dampingFraction);
        EXPECT_EQ(spring.value(-1), 0);
        EXPECT_EQ(spring.value(0), 0);
        EXPECT_LT(spring.value(0.01), 0.05);  // starts at rest: slowly
        const double settled = spring.settlingTime();
        EXPECT_GT(settled, 0.1);
        EXPECT_LT(settled, 2);
        for (double t = settled; t < settled + 1; t += 0.01) EXPECT_NEAR(spring.value(t), 1, 0.001);
        double peak = 0;
        for (double t = 0; t < 2; t += 0.001) peak = std::max(peak, spring.value(t));
        // Underdamped springs pass the target a little; the others never do.
        if (spring.dampingFraction < 1) {
            EXPECT_GT(peak, 1.0);
            EXPECT_LT(peak, 1.02);
        } else {
            EXPECT_LE(peak, 1.0 + 1e-12);
        }
    }
    // A quicker response settles sooner.
    EXPECT_LT(DampedSpring::standard().settlingTime(), DampedSpring::rotation().settlingTime());
}

TEST(DashboardMotion, RotatedTilesStartOneAfterAnother) {
    const std::vector<double> forward{0, 0.035, 0.07, 0.105, 0.14};
    // Each slot starts 0.035 s after the one before it. With the reversed flag the order flips, so
    // slot 4 of 5 starts at 0. With 10 slots, slots 6 to 9 all get 0.21 = 6 × 0.035, so the
    // stagger stops growing at slot 6.
    for (std::size_t slot = 0; slot < 5; ++slot) {
        EXPECT_NEAR(rotationDelay(slot, 5, false), forward[slot], 1e-12) << slot;
        EXPECT_NEAR(rotationDelay(slot, 5, true), forward[4 - slot], 1e-12) << slot;
    }
    for (std::size_t slot = 6; slot < 10; ++slot) EXPECT_NEAR(rotationDelay(slot, 10, false), 0.21, 1e-12) << slot;
}

// ------------------------------------------------------------------------------ the views


class DashboardViewTest : public ::testing::Test {
protected:
    // Three windows of one application fill the area 0, 25, 1440, 875. Window a takes the left
    // half, and b and c are stacked on the right. infos lists them as a, b, c, which is the
    // starting order of the dashboard.
    DashboardViewTest() {
        pid = desktop.addApplication("Editor");
        for (auto [id, frame] : {std::pair{"a", Rect{0, 25, 720, 875}}, {"b", Rect{720, 25, 720, 437}}, {"c", Rect{720, 462, 720, 438}}}) {
            desktop.addWindow(pid, SimWindowSpec::at(frame, id));
            infos.push_back({WindowID(id), std::string("Dokument ") + id, "Editor", pid, frame});
        }
    }
    // The overlay is hidden, the remaining top-level widgets are deleted and deferred deletions
    // are flushed, so no view outlives the test.
    ~DashboardViewTest() override {
        overlay.hide();
        for (QWidget* w : QApplication::topLevelWidgets()) delete w;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void open(std::optional<WindowID> focused = std::nullopt) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the view of an earlier opening
        // The callback records each order the dashboard applies, one entry per Fertig.
        overlay.show(infos, focused, {0, 25, 1440, 875}, LayoutKind::dwindle, LayoutOptions{},
                     [this](const std::vector<WindowID>& order) { applied.push_back(order); });
    }
    DashboardModel& model() { return *overlay.model(); }
    DashboardView& view() {
        auto* v = qt().widget()->findChild<DashboardView*>();
        EXPECT_NE(v, nullptr);
        return *v;
    }
    // panel() is const and is expected to be the QtPanel made by QtPanelService. dynamic_cast on a
    // reference throws std::bad_cast if it is not.
    QtPanel& qt() { return dynamic_cast<QtPanel&>(const_cast<Panel&>(overlay.panel())); }
    // The tile's centre in the model's preview frame. mouse() uses it as a position local to the
    // canvas.
    QPointF centreOf(const char* id) {
        auto frame = model().preview().tile(WindowID(id))->frame;
        return {frame.midX(), frame.midY()};
    }
    void mouse(QEvent::Type type, QPointF at, Qt::MouseButtons held) {
        auto* canvas = view().canvas();
        // Left is the button of the event and held is the set still down after it. sendEvent
        // delivers the event synchronously, so each check sees its effect.
        QMouseEvent event(type, at, canvas->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(canvas, &event);
    }

    VirtualClock clock;
    SimDesktop desktop{clock};
    QtPanelService panels{[] { return true; }};
    DashboardOverlay overlay{panels, desktop, desktop, clock};
    pid_t pid = 0;
    std::vector<DashboardWindowInfo> infos;
    std::vector<std::vector<WindowID>> applied;
};

TEST_F(DashboardViewTest, ThePanelTakesTheViewsSizeCentredOnTheArea) {
    open();
    ASSERT_TRUE(overlay.isVisible());
    auto& v = view();
    // The view is 777 wide: the 749-wide canvas plus 14 on either side. The panel is centred on
    // the area, with midX 720 = 1440 / 2 and midY 25 + 875 / 2.
    EXPECT_EQ(v.canvas()->size(), QSize(749, 455));
    EXPECT_EQ(v.width(), 777);  // the canvas and 14 points on either side
    EXPECT_EQ(v.canvas()->geometry().x(), 14);
    const Rect frame = overlay.panel().frame();
    // The panel's whole pixels may start half a point early.
    EXPECT_NEAR(frame.width, 777, 1);
    EXPECT_NEAR(frame.height, v.height(), 1);
    EXPECT_GT(frame.height, 455 + 28 + 60);  // header and footer below and above the canvas
    EXPECT_NEAR(frame.midX(), 720, 1);
    EXPECT_NEAR(frame.midY(), 25 + 875 / 2.0, 1);
    EXPECT_EQ(v.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(v.footer()->finishButton()->focusPolicy(), Qt::NoFocus);

    // A closed dashboard takes its view along.
    QPointer<DashboardView> gone = &v;
    overlay.hide();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
}

TEST_F(DashboardViewTest, TheCaptionCountsTheWindowsLeft) {
    open();
    EXPECT_EQ(view().header()->caption(), QStringLiteral("dwindle \u00b7 3 Fenster"));
    auto labels = view().header()->findChildren<QLabel*>();
    // The header has exactly two labels, the title and the caption. Keeping only a and c drops b,
    // and the caption recounts to 2.
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[0]->text(), QStringLiteral("Dashboard"));
    overlay.retain({"a", "c"});
    EXPECT_EQ(labels[1]->text(), QStringLiteral("dwindle \u00b7 2 Fenster"));
    EXPECT_EQ(view().header()->leftButton()->toolTip(), QStringLiteral("Positionen nach links"));
    EXPECT_EQ(view().header()->rightButton()->toolTip(), QStringLiteral("Positionen nach rechts"));
}

TEST_F(DashboardViewTest, TheRotateButtonsMoveTheEndsOfTheOrder) {
    open();
    // The right button moves the first window to the end, so a, b, c becomes b, c, a, a
    // rotation(false). Two left clicks go back through a, b, c to c, a, b, each a rotation(true).
    view().header()->rightButton()->click();
    EXPECT_EQ(model().session->order(), (std::vector<WindowID>{"b", "c", "a"}));
    EXPECT_EQ(*model().lastChange, DashboardModel::Change::rotation(false));
    view().header()->leftButton()->click();
    view().header()->leftButton()->click();
    EXPECT_EQ(model().session->order(), (std::vector<WindowID>{"c", "a", "b"}));
    EXPECT_EQ(*model().lastChange, DashboardModel::Change::rotation(true));
    EXPECT_TRUE(view().canvas()->isAnimating());
}

TEST_F(DashboardViewTest, FertigIsEnabledOnlyWhileTheOrderDiffers) {
    open();
    auto* finish = view().footer()->finishButton();
    EXPECT_EQ(finish->text(), QStringLiteral("Fertig"));
    EXPECT_EQ(view().footer()->cancelButton()->text(), QStringLiteral("Abbrechen"));
    EXPECT_FALSE(finish->isEnabled());
    // swap drives the model directly. It marks a as dragged, moves the pointer to b's centre and
    // ends the drag, which swaps whatever tiles sit in those slots.
    auto swap = [&] {
        model().dragged.set(WindowID("a"));
        model().updateDrag({}, {centreOf("b").x(), centreOf("b").y()});
        model().endDrag();
    };
    // One swap changes the order and enables Fertig. A second swap restores a, b, c and disables
    // it. After a third swap Fertig applies b, a, c once and closes the dashboard.
    swap();
    EXPECT_TRUE(finish->isEnabled());
    swap();
    EXPECT_FALSE(finish->isEnabled());
    swap();
    finish->click();
    EXPECT_FALSE(overlay.isVisible());
    EXPECT_EQ(applied, (std::vector<std::vector<WindowID>>{{"b", "a", "c"}}));
}

TEST_F(DashboardViewTest, AbbrechenClosesWithoutApplying) {
    open();
    // Cancelling after a rotation closes the dashboard without calling the apply callback.
    model().rotate(false);
    view().footer()->cancelButton()->click();
    EXPECT_FALSE(overlay.isVisible());
    EXPECT_TRUE(applied.empty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(DashboardViewTest, APressMovingLessThanFourPointsSelectsOneMovingFurtherDrags) {
    open();
    const QPointF b = centreOf("b");
    // 3 points: a click, not a drag.
    mouse(QEvent::MouseButtonPress, b, Qt::LeftButton);
    // A 3-point move keeps this a click. The release selects b, leaves the order unchanged and
    // reports the change as other.
    mouse(QEvent::MouseMove, b + QPointF(3, 0), Qt::LeftButton);
    EXPECT_EQ(*model().dragged, std::nullopt);
    mouse(QEvent::MouseButtonRelease, b + QPointF(3, 0), Qt::NoButton);
    EXPECT_EQ(model().session->selection, WindowID("b"));
    EXPECT_EQ(*model().lastChange, DashboardModel::Change::other());
    EXPECT_EQ(model().session->order(), (std::vector<WindowID>{"a", "b", "c"}));

    // Past the threshold: the tile follows the pointer and swaps with the one it is let go over.
    const QPointF c = centreOf("c");
    const QRectF slotOfB = *view().canvas()->displayedFrame("b");
    mouse(QEvent::MouseButtonPress, b, Qt::LeftButton);
    // Exactly 4 points starts the drag. The model's translation is 0, 4, and the displayed frame
    // is b's slot shifted by it.
    mouse(QEvent::MouseMove, b + QPointF(0, 4), Qt::LeftButton);
    EXPECT_EQ(*model().dragged, WindowID("b"));
    EXPECT_EQ(*model().dragTranslation, (Size{0, 4}));
    EXPECT_EQ(*view().canvas()->displayedFrame("b"), slotOfB.translated(0, 4));
    mouse(QEvent::MouseMove, c, Qt::LeftButton);
    EXPECT_EQ(*model().dropTarget, WindowID("c"));
    mouse(QEvent::MouseButtonRelease, c, Qt::NoButton);
    EXPECT_EQ(*model().dragged, std::nullopt);
    EXPECT_EQ(model().session->order(), (std::vector<WindowID>{"a", "c", "b"}));
    EXPECT_TRUE(view().footer()->finishButton()->isEnabled());
    // The released tile springs from where it was let go to its new slot.
    EXPECT_TRUE(view().canvas()->isAnimating());

    // Let go over empty space: nothing swaps.
    mouse(QEvent::MouseButtonPress, centreOf("a"), Qt::LeftButton);
    // The point -20, -20 lies outside the canvas, so there is no drop target and the release
    // leaves the order as a, c, b.
    mouse(QEvent::MouseMove, QPointF(-20, -20), Qt::LeftButton);
    EXPECT_EQ(*model().dropTarget, std::nullopt);
    mouse(QEvent::MouseButtonRelease, QPointF(-20, -20), Qt::NoButton);
    EXPECT_EQ(model().session->order(), (std::vector<WindowID>{"a", "c", "b"}));
}

TEST_F(DashboardViewTest, ThePermissionHintOffersToAskOnce) {
    open();
    // With capture allowed the footer has no hint. With capture refused the hint offers a request
    // button. Clicking it marks the hint as requested, changes its text and hides the button.
    EXPECT_EQ(view().footer()->permissionHint(), nullptr);  // pictures allowed: no hint
    overlay.hide();

    desktop.setCapturePermission(false);
    open();
    auto* hint = view().footer()->permissionHint();
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text(), QStringLiteral("Ohne Bildschirmaufnahme zeigt das Dashboard schematische Kacheln."));
    EXPECT_EQ(hint->requestButton()->text(), QStringLiteral("Erlauben \u2026"));
    hint->requestButton()->click();
    EXPECT_TRUE(hint->wasRequested());
    EXPECT_EQ(hint->text(), QStringLiteral("Nach dem Erteilen der Berechtigung Mosaro neu starten."));
    EXPECT_TRUE(hint->requestButton()->isHidden());
}

TEST_F(DashboardViewTest, ThumbnailsReplaceTheSchematicFace) {
    open();
    EXPECT_TRUE(view().canvas()->thumbnail("a").isNull());
    // The view opens with schematic tiles. The first runDue delivers the captured pictures, so a
    // gets a 395 × 480 thumbnail with the pixel colour the in-memory desktop supplies.
    clock.runDue();
    const QImage picture = view().canvas()->thumbnail("a");
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(395, 480));
    EXPECT_EQ(picture.pixelColor(10, 10), QColor(0x33, 0x66, 0x99));
    // Closing empties the cache: a new opening starts schematic again.
    overlay.hide();
    open();
    EXPECT_TRUE(view().canvas()->thumbnail("a").isNull());
}

// Under a compositor the panel blends with what lies below, which nothing blurs here: the
// plate hides it, so that white text behind it and black give the same header and footer.
TEST_F(DashboardViewTest, ThePlateHidesWhatLiesBehindItsText) {
    open();
    auto& v = view();
    // The view is rendered once over white and once over black. The pixels in the header's top
    // strip and the footer's bottom strip must be identical in both images.
    const auto drawnOver = [&](QColor behind) {
        QImage image(v.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(behind);
        v.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    const QImage overWhite = drawnOver(Qt::white);
    const QImage overBlack = drawnOver(Qt::black);
    // The middle of the header's top strip and of the footer's bottom strip.
    for (const QPoint at : {QPoint(v.width() / 2, 4), QPoint(v.width() / 2, v.height() - 5)}) {
        const QColor a = overWhite.pixelColor(at), b = overBlack.pixelColor(at);
        EXPECT_EQ(a, b) << at.x() << "," << at.y();
    }
}

TEST_F(DashboardViewTest, ADraggedTileStopsAtTheCanvasEdge) {
    open();
    auto* canvas = view().canvas();
    const QRectF bounds(0, 0, canvas->width(), canvas->height());
    const QPointF b = centreOf("b");
    mouse(QEvent::MouseButtonPress, b, Qt::LeftButton);
    // The tile is dragged far out to the right, to the top left and to the bottom. Each time, b's
    // displayed frame stays inside the canvas bounds.
    for (const QPointF far : {QPointF(3000, 40), QPointF(-3000, -3000), QPointF(b.x(), 3000)}) {
        mouse(QEvent::MouseMove, far, Qt::LeftButton);
        const QRectF drawn = *canvas->displayedFrame("b");
        EXPECT_TRUE(bounds.contains(drawn)) << far.x() << "," << far.y();
    }
    // Held against the bottom edge over the tile below, that tile is the drop target.
    EXPECT_EQ(*model().dropTarget, WindowID("c"));
    // The last move held the tile at the bottom edge over c, so the release swaps b and c into a,
    // c, b.
    mouse(QEvent::MouseButtonRelease, QPointF(b.x(), 3000), Qt::NoButton);
    EXPECT_EQ(model().session->order(), (std::vector<WindowID>{"a", "c", "b"}));
}

TEST_F(DashboardViewTest, ATileLiftsWhenPickedUpAndSettlesWhenLetGo) {
    open();
    auto* canvas = view().canvas();
    const QPointF a = centreOf("a");
    mouse(QEvent::MouseButtonPress, a, Qt::LeftButton);
    mouse(QEvent::MouseMove, a + QPointF(6, 0), Qt::LeftButton);
    ASSERT_EQ(*model().dragged, WindowID("a"));
    // qWaitFor runs the real event loop for up to 5 seconds, so the lift animation runs on wall
    // time and not on the virtual clock. Picking up settles on lift(true, false), and letting go
    // settles on lift(false, false).
    EXPECT_TRUE(canvas->isAnimating());  // the pick-up animates, not only the release
    ASSERT_TRUE(QTest::qWaitFor([&] { return !canvas->isAnimating(); }, 5000));
    EXPECT_EQ(canvas->liftOf("a"), DashboardTileStyle::lift(true, false));
    mouse(QEvent::MouseButtonRelease, a + QPointF(6, 0), Qt::NoButton);
    EXPECT_TRUE(canvas->isAnimating());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !canvas->isAnimating(); }, 5000));
    EXPECT_EQ(canvas->liftOf("a"), DashboardTileStyle::lift(false, false));
}

TEST_F(DashboardViewTest, TheSchematicFaceShowsTheApplicationsOwnIcon) {
    // iconSource is a shared static hook. It is saved, replaced and restored straight after the
    // grab. The replacement returns an 8 × 8 red image only for the fixture's pid.
    auto& source = DashboardCanvas::iconSource();
    const auto original = source;
    std::vector<int> asked;
    source = [&](pid_t p, int side) -> std::optional<Image> {
        asked.push_back(side);
        if (p != pid) return std::nullopt;
        Image red;
        red.width = red.height = 8;
        red.pixels.assign(64, 0xffff0000u);
        return red;
    };
    // Capture is refused so that every tile draws its schematic face, which makes the red icon
    // pixels countable.
    desktop.setCapturePermission(false);  // no thumbnails: every tile shows its face
    open();
    const QImage picture = view().canvas()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    source = original;
    int red = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (const QColor c = picture.pixelColor(x, y); c.red() > 240 && c.green() < 20 && c.blue() < 20) ++red;
    // Three tiles of one application: three icons of at least 18 × 18 points, asked for once.
    EXPECT_GE(red, 3 * 18 * 18);
    EXPECT_EQ(asked.size(), 1u);
}
