// Where the status menu's display submenus open: beside their parent, never over it or
// over the status menu, whichever side of the screen the tray sits on.

#include <gtest/gtest.h>

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTest>

#include "KeyViewsFixture.hpp"
#include "app/DisplaysMenu.hpp"
#include "app/StatusMenu.hpp"
#include "app/WindowPresenter.hpp"

namespace mosaro::testing {
namespace {

using app::SubmenuPlacement;

TEST(SubmenuPlacement, KeepsItsParentsDirectionAndNeverCoversAnAncestor) {
    const QRect screen(0, 0, 1000, 700);
    const QSize size(200, 150);
    struct Case {
        const char* what;
        std::vector<QRect> ancestors;
        int x;
    } cases[] = {
        {"first level, room on the right", {QRect(100, 0, 250, 400)}, 350},
        {"first level at the right edge turns left", {QRect(750, 0, 250, 400)}, 550},
        // The tray menu at the right edge, its submenu to its left: the third level goes on
        // leftward although there is room to the right of the second (over the first).
        {"third level keeps going left", {QRect(500, 60, 250, 300), QRect(750, 0, 250, 400)}, 300},
        {"third level keeps going right", {QRect(250, 60, 250, 300), QRect(0, 0, 250, 400)}, 500},
        // No room on either side without covering something: never over its parent.
        {"cornered, over the first level rather than its parent", {QRect(100, 60, 250, 300), QRect(350, 0, 250, 400)}, 350},
    };
    for (const auto& c : cases) {
        const QPoint at = SubmenuPlacement::place(size, QPoint(123, 80), c.ancestors, screen);
        EXPECT_EQ(at, QPoint(c.x, 80)) << c.what;
        EXPECT_FALSE(QRect(at, size).intersects(c.ancestors.front())) << c.what;
    }
    // A screen too narrow for either side: on the screen, on the roomier side.
    EXPECT_EQ(SubmenuPlacement::place(size, QPoint(0, 5), {QRect(0, 0, 250, 100)}, QRect(0, 0, 300, 700)), QPoint(100, 5));
    EXPECT_EQ(SubmenuPlacement::place(size, QPoint(7, 5), {}, screen), QPoint(7, 5));
}

class SubmenuPlacementTest : public KeyViewsFixture {
protected:
    ~SubmenuPlacementTest() override { app::WindowPresenter::reset(); }
    static QAction* rowOf(QMenu* menu, QMenu* submenu) {
        for (QAction* action : menu->actions())
            if (action->menu() == submenu) return action;
        return nullptr;
    }
    // Opens the submenu of a row from the keyboard, as the user would with the arrow key.
    static void open(QMenu* menu, QMenu* submenu) {
        menu->setActiveAction(rowOf(menu, submenu));
        QTest::keyClick(menu, Qt::Key_Right);
        ASSERT_TRUE(QTest::qWaitFor([&] { return submenu->isVisible(); }, 5000));
    }
};

TEST_F(SubmenuPlacementTest, TheDisplayLayoutMenuOpensBesideTheDisplaysMenuAtEitherScreenEdge) {
    auto& engine = engineWith();
    engine.accessibilityGranted.set(true);
    app::WindowPresenter::manager = &engine;
    desktop.setScreens({platform::sim::SimDesktop::screen({0, 0, 1440, 900}, "Built-in Display")}, false);
    engine.refreshDisplays();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const bool atRight : {true, false}) {
        app::StatusMenu menu(engine, [] {});
        QCoreApplication::processEvents();
        const QSize size = menu.sizeHint();
        menu.popup(atRight ? QPoint(screen.right() - size.width(), screen.top()) : screen.topLeft());
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }, 5000));
        auto* displays = menu.displaysMenu();
        open(&menu, displays);
        ASSERT_FALSE(displays->menus().empty());
        QMenu* layout = displays->menus().front();
        open(displays, layout);
        const QRect first = menu.geometry(), second = displays->geometry(), third = layout->geometry();
        EXPECT_FALSE(second.intersects(first)) << atRight;
        EXPECT_FALSE(third.intersects(first)) << atRight;
        EXPECT_FALSE(third.intersects(second)) << atRight;
        // Each beside its parent, all the same way.
        if (atRight) {
            EXPECT_EQ(second.right() + 1, first.left());
            EXPECT_EQ(third.right() + 1, second.left());
        } else {
            EXPECT_EQ(second.left(), first.right() + 1);
            EXPECT_EQ(third.left(), second.right() + 1);
        }
        menu.close();
    }
}

}  // namespace
}  // namespace mosaro::testing
