// The overlay panels drawn with Qt (offscreen): window flags that keep them out of the
// window manager's hands and away from the keyboard focus, frames in the engine's
// coordinates, what they draw, the cut-out without a compositing manager, and clicks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QTest>
#include <QToolTip>
#include <QWidget>
#include <QWindow>
#include <cmath>
#include <limits>

#include "app/overlays/QtPanelService.hpp"
#include "engine/EngineFixture.hpp"

using namespace mosaro;
using namespace mosaro::platform;
using app::QtPanel;
using app::QtPanelService;

namespace {

QtPanel& qt(Panel& p) { return dynamic_cast<QtPanel&>(p); }

QImage picture(QWidget& w) { return w.grab().toImage().convertToFormat(QImage::Format_ARGB32); }

void sendMouse(QWidget& w, QEvent::Type type, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPointF at = {10, 10}) {
    QMouseEvent event(type, at, w.mapToGlobal(at), button, type == QEvent::MouseMove ? Qt::MouseButtons(Qt::LeftButton) : Qt::MouseButtons(button),
                      modifiers);
    QApplication::sendEvent(&w, &event);
}

}  // namespace

TEST(QtPanels, EveryKindIsAnUnmanagedToolWindowThatNeverTakesTheFocus) {
    QtPanelService service([] { return true; });
    for (auto kind : {PanelKind::ring, PanelKind::badge, PanelKind::masterMenu, PanelKind::actionMenu, PanelKind::dashboard}) {
        auto panel = service.createPanel(kind);
        auto* w = qt(*panel).widget();
        ASSERT_NE(w, nullptr);
        auto flags = w->windowFlags();
        for (auto flag : {Qt::Tool, Qt::FramelessWindowHint, Qt::WindowStaysOnTopHint, Qt::WindowDoesNotAcceptFocus,
                          Qt::X11BypassWindowManagerHint})
            EXPECT_TRUE(flags.testFlag(flag)) << static_cast<int>(kind) << " " << flag;
        auto style = PanelStyle::of(kind);
        EXPECT_EQ(flags.testFlag(Qt::NoDropShadowWindowHint), !style.hasShadow) << static_cast<int>(kind);
        EXPECT_TRUE(w->testAttribute(Qt::WA_TranslucentBackground));
        EXPECT_TRUE(w->testAttribute(Qt::WA_ShowWithoutActivating));
        EXPECT_TRUE(w->testAttribute(Qt::WA_X11DoNotAcceptFocus));
        EXPECT_EQ(w->focusPolicy(), Qt::NoFocus);
        EXPECT_EQ(w->testAttribute(Qt::WA_TransparentForMouseEvents), style.ignoresMouse) << static_cast<int>(kind);
        EXPECT_FALSE(panel->isVisible());
        EXPECT_EQ(panel->frame().size(), (Size{std::max(1.0, style.initialSize.width), std::max(1.0, style.initialSize.height)}));

        panel->show();
        EXPECT_TRUE(panel->isVisible());
        EXPECT_NE(QApplication::activeWindow(), w);
        ASSERT_NE(w->windowHandle(), nullptr);
        EXPECT_EQ(w->windowHandle()->flags().testFlag(Qt::WindowTransparentForInput), style.ignoresMouse) << static_cast<int>(kind);
        panel->hide();
        EXPECT_FALSE(panel->isVisible());
    }
}

TEST(QtPanels, FramesAreEngineCoordinatesRoundedOutwardAndGuarded) {
    struct Case {
        Rect frame;
        std::optional<QRect> widget;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const auto& c : {Case{{95.5, 45.5, 809, 609}, QRect(95, 45, 810, 610)}, Case{{-4.5, -4.5, 9, 9}, QRect(-5, -5, 10, 10)},
                          Case{{1440, 0, 1920, 1080}, QRect(1440, 0, 1920, 1080)}, Case{{10, 10, -5, 0}, QRect(10, 10, 1, 1)},
                          Case{{1e12, -1e12, 1e12, 5}, QRect(32767, -32768, 32767, 1)}, Case{{nan, 0, 10, 10}, std::nullopt},
                          Case{{0, 0, std::numeric_limits<double>::infinity(), 10}, std::nullopt}})
        EXPECT_EQ(app::panelWidgetRect(c.frame), c.widget) << c.frame;
}

TEST(QtPanels, TheEngineDrawsItsRingAroundTheWindowOnAQtPanel) {
    platform::sim::VirtualClock clock;
    platform::sim::SimDesktop desktop(clock);
    QtPanelService qtPanels([] { return true; });
    auto sim = desktop.platform();
    Platform bundle{sim.windows,   sim.displays, sim.workspace,   sim.keyboard, sim.pointer,   sim.capture,  sim.opener,
                    sim.processes, sim.loginItem, sim.sound,      sim.application, sim.clock, sim.scheduler, qtPanels};
    auto app = desktop.addApplication("Editor");
    desktop.addWindow(app, platform::sim::SimWindowSpec::at({100, 50, 800, 600}));
    char pattern[] = "/tmp/mosaro-panels-XXXXXX";
    std::filesystem::path root = mkdtemp(pattern);
    {
        ScopedLogCapture log;
        WindowManager engine(bundle, root);
        engine.start();
        engine.showFocusRing("w1");
        const Rect window = engine.currentFrames().at(WindowID("w1"));
        engine.updateMasterBadges({{"w1", window, "\u2605 Master"}});

        QWidget* ring = nullptr;
        QWidget* badge = nullptr;
        for (auto* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible()) continue;
            if (w->testAttribute(Qt::WA_TransparentForMouseEvents)) ring = w;
            else badge = w;
        }
        ASSERT_NE(ring, nullptr);
        ASSERT_NE(badge, nullptr);
        EXPECT_EQ(ring->geometry(), app::panelWidgetRect(window.insetBy(-4.5, -4.5)));
        // The badge: 20 points high, 4 below the window's top, centred; the panel 4 larger.
        auto badgeWidth = std::max(68.0, qtPanels.badgeTextWidth("\u2605 Master") + 22);
        EXPECT_EQ(badge->geometry(), app::panelWidgetRect({window.midX() - badgeWidth / 2 - 4, window.y, badgeWidth + 8, 28}));
        EXPECT_FALSE(badge->toolTip().isEmpty());

        // The ring: its line on the window's edge, the window itself left clear.
        auto image = picture(*ring);
        ASSERT_EQ(window.x - 4.5 - ring->x(), 0.5);  // the panel's whole pixels start half a point early
        QColor line = image.pixelColor(4, 300);  // the ring's 3-point line is centred 5 pixels in
        EXPECT_GT(line.alpha(), 200);
        EXPECT_NEAR(line.red(), 138, 8);
        EXPECT_NEAR(line.green(), 173, 8);
        EXPECT_NEAR(line.blue(), 244, 8);
        EXPECT_EQ(image.pixelColor(image.width() / 2, 300).alpha(), 0);
        EXPECT_EQ(image.pixelColor(0, 300).alpha(), 0);  // one point clear beyond the halo
        engine.stop();
        EXPECT_FALSE(ring->isVisible());
        EXPECT_FALSE(badge->isVisible());
    }
    std::filesystem::remove_all(root);
}

TEST(QtPanels, BadgeDrawsItsLabelInsideTheLargerClickTarget) {
    QtPanelService service([] { return true; });
    auto panel = service.createPanel(PanelKind::badge);
    BadgeContent content;
    content.text = "";
    content.background = {1, 0, 0, 1};
    panel->setContent(content);
    panel->setFrame({20, 30, 76, 28});
    panel->show();
    auto image = picture(*qt(*panel).widget());
    EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0);      // the click slop
    EXPECT_EQ(image.pixelColor(38, 14), QColor(255, 0, 0));  // the label
}

// Without a compositor the server shows every pixel as it is, alpha ignored: whatever the
// cut-out shape keeps must be painted opaque, in the shape's own colour (a half-transparent
// halo or soft corner would come out dark).
TEST(QtPanels, EveryPanelIsCutToItsShapeAndPaintsItOpaqueWithoutACompositor) {
    bool compositing = false;
    QtPanelService service([&] { return compositing; });
    auto ring = service.createPanel(PanelKind::ring);
    ring->setContent(RingContent{{0, 0, 1, 1}, 3, 7, 0.28, 10, 4.5});
    ring->setFrame({95.5, 45.5, 809, 609});
    ring->show();
    auto& ringWidget = *qt(*ring).widget();
    EXPECT_FALSE(ringWidget.testAttribute(Qt::WA_TranslucentBackground));
    auto mask = ringWidget.mask();
    EXPECT_TRUE(mask.contains(QPoint(4, 300)));     // the ring's line
    EXPECT_FALSE(mask.contains(QPoint(1, 300)));    // no halo without blending
    EXPECT_FALSE(mask.contains(QPoint(400, 300)));  // the window below
    EXPECT_FALSE(mask.contains(QPoint(10, 300)));
    auto image = picture(ringWidget);
    int kept = 0;
    for (int y : {2, 300, 604})  // across the top edge, the left edge mid-height, a bottom corner
        for (int x = 0; x < 40; ++x)
            if (mask.contains(QPoint(x, y))) {
                ++kept;
                EXPECT_EQ(image.pixelColor(x, y), QColor(0, 0, 255)) << x << "," << y;
            }
    EXPECT_GT(kept, 0);

    auto badge = service.createPanel(PanelKind::badge);
    BadgeContent label;
    label.text = "M";
    label.background = {1, 0, 0, 0.92};
    label.textColour = {1, 1, 1, 1};
    badge->setContent(label);
    badge->setFrame({0, 0, 76, 28});
    badge->show();
    auto badgeMask = qt(*badge).widget()->mask();
    EXPECT_TRUE(badgeMask.contains(QPoint(38, 14)));
    EXPECT_FALSE(badgeMask.contains(QPoint(1, 14)));
    EXPECT_FALSE(badgeMask.contains(QPoint(4, 4))) << "the rounded corner is cut away";
    auto badgeImage = picture(*qt(*badge).widget());
    for (int y = 4; y < 9; ++y)  // the label's rounded top, above the text
        for (int x = 0; x < 76; ++x)
            if (badgeMask.contains(QPoint(x, y))) {
                EXPECT_EQ(badgeImage.pixelColor(x, y), QColor(255, 0, 0)) << x << "," << y;
            }

    // A compositor that starts later: the ring blends again, halo and all, and is still cut
    // to its band.
    compositing = true;
    ring->show();
    EXPECT_TRUE(qt(*ring).widget()->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(qt(*ring).widget()->mask().contains(QPoint(2, 300)));
    EXPECT_FALSE(qt(*ring).widget()->mask().contains(QPoint(400, 300)));
    auto blended = picture(*qt(*ring).widget());
    EXPECT_EQ(blended.pixelColor(400, 300).alpha(), 0);
    EXPECT_GT(blended.pixelColor(2, 300).alpha(), 0);
    EXPECT_LT(blended.pixelColor(2, 300).alpha(), 128);
}

TEST(QtPanels, ABadgeTakingTheMouseReportsClicksAndHoverButNotDrags) {
    QtPanelService service([] { return true; });
    auto panel = service.createPanel(PanelKind::badge);
    std::vector<std::string> seen;
    PanelEvents events;
    events.mouseDown = [&](MouseButton b, KeyModifiers m) {
        seen.push_back((b == MouseButton::left ? "left " : b == MouseButton::right ? "right " : "other ") + std::to_string(m.rawValue));
    };
    events.hover = [&](bool inside) { seen.push_back(inside ? "enter" : "leave"); };
    panel->setEvents(events);
    panel->setFrame({0, 0, 76, 28});
    panel->show();
    auto& w = *qt(*panel).widget();
    sendMouse(w, QEvent::MouseButtonPress, Qt::LeftButton, Qt::NoModifier);  // ignored: not taking the mouse yet
    panel->setIgnoresMouse(false);
    EXPECT_FALSE(w.windowHandle()->flags().testFlag(Qt::WindowTransparentForInput));
    sendMouse(w, QEvent::MouseButtonPress, Qt::LeftButton, Qt::ShiftModifier | Qt::AltModifier);
    sendMouse(w, QEvent::MouseMove, Qt::NoButton, Qt::NoModifier, {30, 12});
    sendMouse(w, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoModifier);
    sendMouse(w, QEvent::MouseButtonPress, Qt::LeftButton, Qt::ControlModifier | Qt::MetaModifier);
    sendMouse(w, QEvent::MouseButtonPress, Qt::RightButton, Qt::NoModifier);
    sendMouse(w, QEvent::MouseButtonPress, Qt::MiddleButton, Qt::NoModifier);
    QEnterEvent enter({5, 5}, {5, 5}, w.mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(&w, &enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&w, &leave);
    EXPECT_EQ(seen, (std::vector<std::string>{"left 5", "left 10", "right 0", "other 0", "enter", "leave"}));
    EXPECT_EQ(w.cursor().shape(), Qt::PointingHandCursor);
}

TEST(QtPanels, ABadgeShowsItsTooltipAlthoughItsPanelIsNeverActive) {
    // Qt shows tooltips only in the active window unless told otherwise; a panel never
    // becomes active.
    QtPanelService service([] { return true; });
    auto panel = service.createPanel(PanelKind::badge);
    BadgeContent content;
    content.text = "\u2605 Master";
    content.toolTip = "Klick: Hilfe";
    panel->setContent(content);
    panel->setFrame({0, 0, 76, 28});
    panel->setIgnoresMouse(false);
    panel->show();
    auto& w = *qt(*panel).widget();
    // Another window is the active one (the offscreen platform activates whatever it shows).
    QWidget active;
    active.setGeometry(400, 400, 50, 50);
    active.show();
    active.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&active));
    ASSERT_NE(QApplication::activeWindow(), &w);
    // Through the window system, as a real pointer moves (Qt looks for tooltips only then),
    // with no button held (an earlier test's press may still count as held).
    if (QGuiApplication::mouseButtons() != Qt::NoButton) {
        QWidget elsewhere;
        elsewhere.setGeometry(300, 300, 50, 50);
        elsewhere.show();
        QTest::mouseRelease(elsewhere.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    }
    QTest::mouseMove(w.windowHandle(), QPoint(30, 12));  // in: Qt wants a move inside the widget
    QTest::mouseMove(w.windowHandle(), QPoint(31, 12));
    EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 5000));
    EXPECT_EQ(QApplication::activeWindow(), &active);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Klick: Hilfe"));
    QToolTip::hideText();
}
