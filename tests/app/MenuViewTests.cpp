// The two menus drawn with Qt (offscreen): rows, header, dividers and sizes of the master
// menu and the window-action menu, the highlight and hover rules, and row clicks reaching
// the panel's owner.
#include <gtest/gtest.h>

#include <algorithm>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPalette>

#include "app/overlays/MenuView.hpp"
#include "app/overlays/QtPanelService.hpp"
#include "core/dispatch/WindowActionShortcuts.hpp"
#include "engine/overlays/MenuOverlays.hpp"

using namespace mosaro;
using namespace mosaro::platform;
using app::MenuView;

namespace {

MasterMenu::Context contextWith(int windows, std::string firstTitle = "Notizen") {
    MasterMenu::Context c;
    c.layout = LayoutKind::master;
    for (int i = 1; i <= windows; ++i)
        c.windows.push_back({WindowID("w" + std::to_string(i)), i == 1 ? firstTitle : "Fenster " + std::to_string(i), "Editor"});
    return c;
}

MenuContent masterContent(MasterMenu::Page page, const MasterMenu::Context& c, std::int64_t selection = 0) {
    return MasterMenuOverlay::content(page, c, MasterMenu::items(page, c), selection);
}

MenuContent actionContent(WindowActionOverlay::Page page, const std::string& title, std::set<ArrangeMenu::Item> arrangeDisabled = {}) {
    constexpr auto all = allCases<WindowAction>();
    std::vector<WindowAction> actions(all.begin(), all.end());
    std::map<WindowAction, std::string> shortcuts{{WindowAction::closeWindow, "\u2325\u21e7Q"}, {WindowAction::arrange, "\u2325C"}};
    auto rows = WindowActionOverlay::rows(page, actions, shortcuts, {WindowAction::swapWithMaster}, {}, arrangeDisabled);
    return WindowActionOverlay::content(rows, title, 1);
}

void mouse(QWidget& w, QEvent::Type type, QPointF at, Qt::MouseButton button = Qt::LeftButton) {
    QMouseEvent event(type, at, w.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button,
                      type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::MouseButtons(), Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
}

// The rows lie one below the other inside the plate, each as tall as the first.
void expectStackedRows(const MenuView& view) {
    const auto size = view.fittingSize();
    const auto rows = view.content().rows.size();
    ASSERT_GT(rows, 0u);
    const double height = view.rowRect(0).height();
    EXPECT_GE(height, 20);
    for (std::size_t i = 0; i < rows; ++i) {
        auto r = view.rowRect(i);
        EXPECT_DOUBLE_EQ(r.height(), height);
        EXPECT_DOUBLE_EQ(r.left(), 5);
        EXPECT_DOUBLE_EQ(r.right(), size.width() - 5);
        if (i > 0) {
            EXPECT_GE(r.top(), view.rowRect(i - 1).bottom() + 2);
        }
    }
    EXPECT_LT(view.rowRect(rows - 1).bottom(), size.height() - 6);
}

}  // namespace

TEST(MenuViews, TheMasterMenuShowsItsPageWithTheHeaderHintAndBoundedWidth) {
    MenuView view;
    view.setContent(masterContent(MasterMenu::Page::root, contextWith(3)));
    EXPECT_EQ(view.headerTitle(), "Hauptfenster");
    EXPECT_EQ(view.headerSubtitle(), std::optional<QString>("Notizen"));
    // A divider above the destructive "Abzeichen ausblenden" and one above the hint.
    EXPECT_EQ(view.dividerCount(), 2);
    auto size = view.fittingSize();
    EXPECT_GE(size.width(), 260);
    EXPECT_LE(size.width(), 420);
    expectStackedRows(view);
    const double rowStep = view.rowRect(1).top() - view.rowRect(0).top();

    // The master-choice page: one row per window plus the back row, and no subtitle.
    view.setContent(masterContent(MasterMenu::Page::chooseMaster, contextWith(3)));
    EXPECT_EQ(view.headerTitle(), "Hauptfenster w\u00e4hlen");
    EXPECT_FALSE(view.headerSubtitle().has_value());
    EXPECT_EQ(view.content().rows.size(), 4u);
    const int threeWindows = view.fittingSize().height();
    view.setContent(masterContent(MasterMenu::Page::chooseMaster, contextWith(4)));
    EXPECT_EQ(view.fittingSize().height() - threeWindows, static_cast<int>(rowStep));

    // A very long title is cut at 420 points rather than widening the menu.
    view.setContent(masterContent(MasterMenu::Page::chooseMaster, contextWith(2, std::string(200, 'x'))));
    EXPECT_EQ(view.fittingSize().width(), 420);
    // An untitled master falls back to its application's name in the header.
    view.setContent(masterContent(MasterMenu::Page::root, contextWith(1, "")));
    EXPECT_EQ(view.headerSubtitle(), std::optional<QString>("Editor"));
}

TEST(MenuViews, TheMasterMenuHighlightsTheSelectionHoversOnlyEnabledRowsAndReportsClicks) {
    MenuView view;
    auto content = masterContent(MasterMenu::Page::root, contextWith(1), 2);
    view.setContent(content);
    view.resize(view.fittingSize());
    const QColor accent = QApplication::palette().color(QPalette::Highlight);
    ASSERT_FALSE(content.rows[0].isEnabled);
    EXPECT_NEAR(view.highlight(2).alphaF(), 0.32, 0.01);
    EXPECT_EQ(view.highlight(2).rgb(), accent.rgb());
    EXPECT_EQ(view.highlight(3), QColor(Qt::transparent));
    // The destructive last row is red; a disabled row is dimmed.
    EXPECT_GT(view.titleColour(content.rows.size() - 1).red(), 200);
    EXPECT_LT(view.titleColour(0).alphaF(), 0.5);

    std::vector<std::size_t> chosen;
    view.rowChosen = [&](std::size_t row) { chosen.push_back(row); };
    auto centre = [&](std::size_t row) { return view.rowRect(row).center(); };
    mouse(view, QEvent::MouseMove, centre(0));
    EXPECT_FALSE(view.hoveredRow().has_value());
    mouse(view, QEvent::MouseMove, centre(3));
    EXPECT_EQ(view.hoveredRow(), std::optional<std::size_t>(3));
    EXPECT_NEAR(view.highlight(3).alphaF(), 0.16, 0.01);
    mouse(view, QEvent::MouseButtonPress, centre(0));
    mouse(view, QEvent::MouseButtonRelease, centre(0));
    mouse(view, QEvent::MouseButtonPress, centre(3));
    mouse(view, QEvent::MouseButtonRelease, centre(3));
    mouse(view, QEvent::MouseButtonPress, centre(4));
    mouse(view, QEvent::MouseButtonRelease, centre(5));  // dragged off: no click
    EXPECT_EQ(chosen, (std::vector<std::size_t>{3}));

    // The selected row is drawn in the accent colour.
    auto image = view.grab().toImage();
    auto pixel = image.pixelColor(static_cast<int>(view.rowRect(2).left()) + 3, static_cast<int>(view.rowRect(2).center().y()));
    auto plain = image.pixelColor(static_cast<int>(view.rowRect(4).left()) + 3, static_cast<int>(view.rowRect(4).center().y()));
    EXPECT_NE(pixel, plain);
}

TEST(MenuViews, TheWindowActionMenuShowsShortcutsChevronAndTheArrangePage) {
    MenuView view;
    auto root = actionContent(WindowActionOverlay::Page::root, "");
    view.setContent(root);
    EXPECT_EQ(view.headerTitle(), "Fenster");
    EXPECT_FALSE(view.headerSubtitle().has_value());
    EXPECT_EQ(view.content().rows.size(), 10u);
    // "Anordnen" has its chevron instead of the bound shortcut; closing shows its shortcut.
    EXPECT_FALSE(view.content().rows[6].trailing.has_value());
    EXPECT_EQ(view.content().rows[9].trailing, std::optional<std::string>("\u2325\u21e7Q"));
    EXPECT_EQ(view.dividerCount(), 2);
    EXPECT_GE(view.fittingSize().width(), 240);
    expectStackedRows(view);

    auto arrange = actionContent(WindowActionOverlay::Page::arrange, "Anordnen",
                                 ArrangeMenu::disabledItems(1, false));
    view.setContent(arrange);
    EXPECT_EQ(view.content().rows.size(), ArrangeMenu::items().size() + 1);
    EXPECT_EQ(view.dividerCount(), 7);  // six groups and the back row, then the hint's
    expectStackedRows(view);

    // No upper bound: a long window title widens the menu.
    view.setContent(actionContent(WindowActionOverlay::Page::root, std::string(120, 'x')));
    EXPECT_GT(view.fittingSize().width(), 420);
}

TEST(MenuViews, EveryRowIsAnAccessibleItemThatSaysWhatItsEndShows) {
    MenuView view;
    view.setContent(actionContent(WindowActionOverlay::Page::root, "Notizen"));
    view.resize(view.fittingSize());
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->text(QAccessible::Name), "Notizen");
    ASSERT_EQ(menu->childCount(), 10);
    struct Row {
        int index;
        QString name, end;
        bool disabled;
    } rows[] = {
        {0, "Zum Hauptfenster machen", "", true},  // disabled in the fixture; no shortcut
        {6, "Anordnen", "Untermenü", false},         // its chevron, although a shortcut is bound
        {9, "Fenster schließen", "Tastenkürzel \u2325\u21e7Q", false},
    };
    for (const auto& r : rows) {
        QAccessibleInterface* row = menu->child(r.index);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->role(), QAccessible::MenuItem);
        EXPECT_EQ(menu->indexOfChild(row), r.index);
        EXPECT_EQ(row->text(QAccessible::Name), r.name);
        EXPECT_EQ(row->text(QAccessible::Description), r.end) << r.index;
        EXPECT_EQ(row->state().disabled, r.disabled) << r.index;
        EXPECT_EQ(row->childCount(), r.end.isEmpty() ? 0 : 1) << r.index;
        if (!r.end.isEmpty()) {
            EXPECT_EQ(row->child(0)->text(QAccessible::Name), r.end);
        }
        const QRectF local = view.rowRect(static_cast<std::size_t>(r.index));
        EXPECT_EQ(row->rect().topLeft(), view.mapToGlobal(local.toAlignedRect().topLeft()));
    }
    EXPECT_EQ(menu->child(10), nullptr);
    EXPECT_TRUE(menu->child(1)->state().selected);
    EXPECT_FALSE(menu->child(0)->state().selected);

    // Fewer rows on the arrange page: the rows beyond are gone.
    view.setContent(actionContent(WindowActionOverlay::Page::arrange, "Anordnen"));
    ASSERT_EQ(menu->childCount(), static_cast<int>(ArrangeMenu::items().size()) + 1);
    QAccessibleInterface* back = menu->child(menu->childCount() - 1);
    EXPECT_EQ(back->text(QAccessible::Name), "Zurück");
    EXPECT_EQ(back->text(QAccessible::Description), "Tastenkürzel Esc");
}

TEST(MenuViews, ThePanelDrawsTheMenuAtTheMeasuredSizeAndPassesRowClicksOn) {
    app::QtPanelService service([] { return false; });
    auto panel = service.createPanel(PanelKind::actionMenu);
    auto content = actionContent(WindowActionOverlay::Page::root, "Terminal");
    const auto size = service.menuSize(content);
    EXPECT_EQ(size, (Size{static_cast<double>(MenuView::fittingSize(content).width()),
                          static_cast<double>(MenuView::fittingSize(content).height())}));
    std::vector<std::size_t> chosen;
    PanelEvents events;
    events.menuRowChosen = [&](std::size_t row) { chosen.push_back(row); };
    panel->setEvents(events);
    panel->setContent(content);
    panel->setFrame(Rect::make({200, 150}, size));
    panel->show();
    auto* view = dynamic_cast<app::QtPanel&>(*panel).menuView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->size(), QSize(static_cast<int>(size.width), static_cast<int>(size.height)));
    auto at = view->rowRect(2).center();
    mouse(*view, QEvent::MouseButtonPress, at);
    mouse(*view, QEvent::MouseButtonRelease, at);
    EXPECT_EQ(chosen, (std::vector<std::size_t>{2}));
    // Without a compositing manager the panel is cut to the rounded plate.
    auto* w = dynamic_cast<app::QtPanel&>(*panel).widget();
    EXPECT_FALSE(w->mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(w->mask().contains(QPoint(static_cast<int>(size.width / 2), static_cast<int>(size.height / 2))));
    panel->setContent(RingContent{});
    EXPECT_FALSE(view->isVisible());
}

// Under a compositing manager the menu's panel blends with what lies below: the plate must
// hide it, so that the rows read the same over white text and over black.
TEST(MenuViews, ThePlateHidesWhatLiesBehindTheRows) {
    for (const auto& content : {actionContent(WindowActionOverlay::Page::root, "Notizen"),
                                masterContent(MasterMenu::Page::root, contextWith(3))}) {
        QWidget host;  // drawn as a child, as in its panel, never as a window of its own
        MenuView view(&host);
        view.setContent(content);
        view.resize(view.fittingSize());
        const auto drawnOver = [&](QColor behind) {
            QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(behind);
            view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            return image;
        };
        const QImage overWhite = drawnOver(Qt::white), overBlack = drawnOver(Qt::black);
        for (std::size_t i = 0; i < content.rows.size(); ++i) {
            const QRect row = view.rowRect(i).toAlignedRect();
            for (const QPoint at : {row.center(), QPoint(row.right() - 3, row.center().y()), QPoint(row.center().x(), row.top() + 1)})
                EXPECT_EQ(overWhite.pixelColor(at), overBlack.pixelColor(at)) << i << " at " << at.x() << "," << at.y();
        }
    }
}

// A shortcut whose chord another program holds (the window manager) is marked as the
// key-binding views mark it: struck through in orange, and said to be unavailable.
TEST(MenuViews, AShortcutAnotherProgramHoldsIsMarkedUnavailable) {
    constexpr auto all = allCases<WindowAction>();
    std::vector<WindowAction> actions(all.begin(), all.end());
    std::map<WindowAction, std::string> shortcuts{{WindowAction::toggleFloating, "Alt+V"},
                                                  {WindowAction::closeWindow, "Alt+Umschalt+Hoch"}};
    auto rows = WindowActionOverlay::rows(WindowActionOverlay::Page::root, actions, shortcuts, {}, {}, {}, {WindowAction::closeWindow});
    QWidget host;
    MenuView view(&host);
    view.setContent(WindowActionOverlay::content(rows, "Notizen", 0));
    view.resize(view.fittingSize());
    const auto floating = static_cast<std::size_t>(std::find(actions.begin(), actions.end(), WindowAction::toggleFloating) - actions.begin());
    const auto closing = static_cast<std::size_t>(std::find(actions.begin(), actions.end(), WindowAction::closeWindow) - actions.begin());
    EXPECT_EQ(view.trailingAccessibleName(closing), QStringLiteral("Tastenkürzel Alt+Umschalt+Hoch \u2014 nicht verfügbar"));
    EXPECT_EQ(view.trailingAccessibleName(floating), QStringLiteral("Tastenkürzel Alt+V"));

    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const auto orangeIn = [&](std::size_t row) {
        const QRect r = view.rowRect(row).toAlignedRect();
        int count = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.center().x(); x <= r.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 200 && c.green() > 90 && c.green() < 160 && c.blue() < 60) ++count;
            }
        return count;
    };
    EXPECT_GT(orangeIn(closing), 10);
    EXPECT_EQ(orangeIn(floating), 0);
}
