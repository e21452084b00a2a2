/*
 * Tests the window action menu, the arrange submenu, and the lookup of keyboard shortcuts for
 * actions and commands. Each WindowAction maps to a config token, title, image and Command, and
 * allCases gives the menu order. Whether an action is enabled depends only on the layout and on
 * whether the window is the master. ArrangeMenu offers 19 items in six groups; item equality
 * ignores the unused position, and the disabled items follow from the display count and whether
 * restore is possible. WindowActionShortcuts searches a KeybindingTable for the first binding
 * whose command equals the wanted command and formats it as a label.
 */
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "core/dispatch/ArrangeMenu.hpp"
#include "core/dispatch/WindowAction.hpp"
#include "core/dispatch/WindowActionShortcuts.hpp"

namespace mosaro {
namespace {

using WA = WindowAction;
using Item = ArrangeMenu::Item;

TEST(WindowAction, MenuTable) {
    struct Case { WA action; const char* token; const char* title; const char* image; Command command; };
    // Cases are listed in menu order. arrange maps to centerWindow, the two workspace actions move
    // by relative +1 and -1, and fullscreen uses the full mode.
    const std::vector<Case> cases{
        {WA::swapWithMaster, "swapWithMaster", "Zum Hauptfenster machen", "rectangle.lefthalf.inset.filled",
         Command::swapWithMaster()},
        {WA::swapWithAbove, "swapWithAbove", "Mit Fenster darüber tauschen", "arrow.up.arrow.down",
         Command::swapWindow(Direction::up)},
        {WA::moveToLeftSide, "moveToLeftSide", "Ganz nach links", "arrow.left.to.line",
         Command::moveToEdge(Direction::left)},
        {WA::moveToRightSide, "moveToRightSide", "Ganz nach rechts", "arrow.right.to.line",
         Command::moveToEdge(Direction::right)},
        {WA::toggleFloating, "toggleFloating", "Schwebend / gekachelt", "macwindow.on.rectangle",
         Command::toggleFloating()},
        {WA::fullscreen, "fullscreen", "Vollbild", "arrow.up.left.and.arrow.down.right",
         Command::fullscreen(FullscreenMode::full)},
        {WA::arrange, "arrange", "Anordnen", "rectangle.split.2x2", Command::centerWindow()},
        {WA::nextWorkspace, "nextWorkspace", "Auf nächste Arbeitsfläche", "arrow.right.square",
         Command::moveToWorkspace(WorkspaceTarget::relative(1))},
        {WA::previousWorkspace, "previousWorkspace", "Auf vorige Arbeitsfläche", "arrow.left.square",
         Command::moveToWorkspace(WorkspaceTarget::relative(-1))},
        {WA::closeWindow, "closeWindow", "Fenster schließen", "xmark.circle", Command::killActive()},
    };
    const auto all = allCases<WA>();
    ASSERT_EQ(all.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        // allCases must return the actions in exactly this order, and the size assertion above
        // keeps the index in range.
        EXPECT_EQ(all[i], c.action) << "menu order at " << i;
        EXPECT_EQ(configToken(c.action), c.token);
        EXPECT_EQ(fromToken<WA>(c.token), c.action);
        EXPECT_EQ(title(c.action), c.title);
        EXPECT_EQ(systemImage(c.action), c.image);
        EXPECT_EQ(command(c.action), c.command) << c.token;
        // arrange is the only submenu and closeWindow the only destructive action.
        EXPECT_EQ(isSubmenu(c.action), c.action == WA::arrange) << c.token;
        EXPECT_EQ(isDestructive(c.action), c.action == WA::closeWindow) << c.token;
    }
    // Tokens parse exactly, so an empty string, other capitalisation, a shorter word or a leading
    // space are all rejected.
    for (const char* text : {"", "SwapWithMaster", "swapwithmaster", "close", " arrange"}) {
        EXPECT_FALSE(fromToken<WA>(text).has_value()) << text;
    }
}

TEST(WindowAction, OnlySwapWithMasterIsEverDisabled) {
    // Swapping with the master needs a layout with a master slot and a window that is not
    // the master already; nothing else is ever greyed out.
    const std::set<WA> none, swap{WA::swapWithMaster};
    // Each case lists the actions expected to be disabled for a non-master window and for the
    // master window.
    struct Case { LayoutKind layout; std::set<WA> disabledForOther, disabledForMaster; };
    const std::vector<Case> cases{
        {LayoutKind::dwindle, swap, swap},      {LayoutKind::master, none, swap},
        {LayoutKind::masterLeft, none, swap},   {LayoutKind::masterRight, none, swap},
        {LayoutKind::centered, none, swap},     {LayoutKind::scrolling, swap, swap},
        {LayoutKind::grid, swap, swap},
    };
    // This size check forces one case per layout kind, so a new layout fails here until it is
    // added.
    ASSERT_EQ(cases.size(), allCases<LayoutKind>().size());
    for (const auto& c : cases) {
        for (bool isMaster : {false, true}) {
            const auto& expected = isMaster ? c.disabledForMaster : c.disabledForOther;
            EXPECT_EQ(disabledWindowActions(c.layout, isMaster), expected) << c.layout << " isMaster=" << isMaster;
            // Each layout and master state lists all ten entries, so a disabled action is still
            // shown rather than left out.
            EXPECT_EQ(windowActionEntries(c.layout, isMaster).size(), 10u);
            for (WA action : allCases<WA>()) {
                // isEnabled must be the exact complement of the disabled set for every action.
                EXPECT_EQ(isEnabled(action, c.layout, isMaster), !expected.contains(action))
                    << action << " " << c.layout << " isMaster=" << isMaster;
            }
        }
    }
}

TEST(ArrangeMenu, ItemsInGroupsWithIdsTitlesSymbolsAndCommands) {
    using SP = SnapPosition;
    struct Case { Item item; const char* id; const char* title; const char* image; Command command; };
    // Expected items in menu order. nextDisplay maps to moveToDisplay(false) and previousDisplay
    // to moveToDisplay(true). The left and right two-thirds items share one image.
    const std::vector<Case> cases{
        {Item::snap(SP::left), "snap.left", "Linke Hälfte", "rectangle.lefthalf.filled", Command::snap(SP::left)},
        {Item::snap(SP::right), "snap.right", "Rechte Hälfte", "rectangle.righthalf.filled", Command::snap(SP::right)},
        {Item::snap(SP::top), "snap.top", "Obere Hälfte", "rectangle.tophalf.filled", Command::snap(SP::top)},
        {Item::snap(SP::bottom), "snap.bottom", "Untere Hälfte", "rectangle.bottomhalf.filled",
         Command::snap(SP::bottom)},
        {Item::snap(SP::topLeft), "snap.topleft", "Oben links", "rectangle.inset.topleft.filled",
         Command::snap(SP::topLeft)},
        {Item::snap(SP::topRight), "snap.topright", "Oben rechts", "rectangle.inset.topright.filled",
         Command::snap(SP::topRight)},
        {Item::snap(SP::bottomLeft), "snap.bottomleft", "Unten links", "rectangle.inset.bottomleft.filled",
         Command::snap(SP::bottomLeft)},
        {Item::snap(SP::bottomRight), "snap.bottomright", "Unten rechts", "rectangle.inset.bottomright.filled",
         Command::snap(SP::bottomRight)},
        {Item::snap(SP::leftThird), "snap.leftthird", "Linkes Drittel", "rectangle.leftthird.inset.filled",
         Command::snap(SP::leftThird)},
        {Item::snap(SP::centerThird), "snap.centerthird", "Mittleres Drittel", "rectangle.center.inset.filled",
         Command::snap(SP::centerThird)},
        {Item::snap(SP::rightThird), "snap.rightthird", "Rechtes Drittel", "rectangle.rightthird.inset.filled",
         Command::snap(SP::rightThird)},
        {Item::snap(SP::leftTwoThirds), "snap.lefttwothirds", "Linke zwei Drittel", "rectangle.split.3x1.fill",
         Command::snap(SP::leftTwoThirds)},
        {Item::snap(SP::centerTwoThirds), "snap.centertwothirds", "Mittlere zwei Drittel", "rectangle.split.3x1",
         Command::snap(SP::centerTwoThirds)},
        {Item::snap(SP::rightTwoThirds), "snap.righttwothirds", "Rechte zwei Drittel", "rectangle.split.3x1.fill",
         Command::snap(SP::rightTwoThirds)},
        {Item::nextDisplay(), "display.next", "Nächster Bildschirm", "arrow.right.to.line.compact",
         Command::moveToDisplay(false)},
        {Item::previousDisplay(), "display.previous", "Voriger Bildschirm", "arrow.left.to.line.compact",
         Command::moveToDisplay(true)},
        {Item::snap(SP::maximize), "snap.maximize", "Maximieren", "rectangle.inset.filled",
         Command::snap(SP::maximize)},
        {Item::center(), "center", "Zentrieren", "rectangle.center.inset.filled", Command::centerWindow()},
        {Item::restore(), "restore", "Wiederherstellen", "arrow.uturn.backward", Command::restoreFrame()},
    };
    const auto& items = ArrangeMenu::items();
    // There are 19 items, and every one has a case, so the loop's index is in range.
    ASSERT_EQ(items.size(), 19u);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(items[i], c.item) << "position " << i;
        EXPECT_EQ(c.item.id(), c.id);
        EXPECT_EQ(c.item.title(), c.title);
        EXPECT_EQ(c.item.systemImage(), c.image);
        EXPECT_EQ(c.item.command(), c.command) << c.id;
    }

    std::vector<std::size_t> sizes;
    for (const auto& group : ArrangeMenu::groups()) sizes.push_back(group.size());
    // Group sizes add up to the 19 items: halves, corners, thirds, two-thirds, the two display
    // items, then maximize, center and restore.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{4, 4, 3, 3, 2, 3}));
    // Each group start is the first item of a group other than the first group, at indexes 4, 8,
    // 11, 14 and 16.
    EXPECT_EQ(ArrangeMenu::groupStarts(),
              (std::set<Item>{Item::snap(SP::topLeft), Item::snap(SP::leftThird), Item::snap(SP::leftTwoThirds),
                              Item::nextDisplay(), Item::snap(SP::maximize)}));
}

TEST(ArrangeMenu, ItemEqualityIgnoresThePositionOfNonSnapItems) {
    Item stray = Item::center();
    // Center carries no snap position, so a stray position must not change its equality.
    stray.position = SnapPosition::bottom;
    EXPECT_EQ(stray, Item::center());
    EXPECT_NE(Item::snap(SnapPosition::left), Item::snap(SnapPosition::right));
    EXPECT_NE(Item::snap(SnapPosition::left), Item::nextDisplay());
    const std::unordered_set<Item> hashed{stray, Item::center(), Item::snap(SnapPosition::left)};
    // The hashed set and the ordered set must both collapse stray and center into one, so hash,
    // equality and ordering all agree.
    EXPECT_EQ(hashed.size(), 2u);
    const std::set<Item> ordered{stray, Item::center(), Item::snap(SnapPosition::left)};
    EXPECT_EQ(ordered.size(), 2u);
}

TEST(ArrangeMenu, DisabledItems) {
    const std::set<Item> displays{Item::nextDisplay(), Item::previousDisplay()};
    struct Case { std::int64_t displayCount; bool canRestore; std::set<Item> expected; };
    // Fewer than two displays, including zero or a negative count, disables both display items.
    // canRestore false disables restore, and two displays with restore possible disable nothing.
    const std::vector<Case> cases{
        {1, true, displays},
        {0, false, {Item::nextDisplay(), Item::previousDisplay(), Item::restore()}},
        {-3, true, displays},
        {2, true, {}},
        {2, false, {Item::restore()}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ArrangeMenu::disabledItems(c.displayCount, c.canRestore), c.expected)
            << c.displayCount << " " << c.canRestore;
    }
}

// A table resolved with option as SUPER; specs written the way bind lines produce them.
KeybindingTable tableOf(std::vector<std::pair<std::string, Command>> rows) {
    // Builds each spec from the chord's modifier part and key part, marked as coming from the user
    // config with no further value.
    std::vector<KeybindingSpec> specs;
    for (auto& [chord, command] : rows) {
        // A chord is written "MODIFIERS,KEY" and is split at its first comma.
        const auto comma = chord.find(',');
        specs.push_back({chord.substr(0, comma), chord.substr(comma + 1), std::move(command),
                         KeybindingSpec::Origin::userConfig, std::nullopt});
    }
    // The table resolves the specs using option as the SUPER modifier.
    return KeybindingTable(specs, KeyModifiers::option);
}

TEST(WindowActionShortcuts, FirstBindingInTableOrderWins) {
    // Listed in the input against table order: table order (modifiers, then key code) decides.
    const auto table = tableOf({{"ALT SHIFT,H", Command::swapWithMaster()},
                                {"ALT,K", Command::killActive()},
                                {"ALT,H", Command::swapWithMaster()},
                                {"ALT,J", Command::killActive()}});
    const auto master = WindowActionShortcuts::binding(WA::swapWithMaster, table);
    ASSERT_TRUE(master.has_value());
    EXPECT_EQ(master->modifiers, KeyModifiers::option);
    EXPECT_EQ(WindowActionShortcuts::label(WA::swapWithMaster, table), "Alt+H");
    EXPECT_EQ(WindowActionShortcuts::label(WA::closeWindow, table), "Alt+J");  // J before K

    const std::map<WA, std::string> expected{{WA::swapWithMaster, "Alt+H"}, {WA::closeWindow, "Alt+J"}};
    const auto all = allCases<WA>();
    // The label map has entries only for actions with a binding; the eight unbound actions are
    // left out.
    EXPECT_EQ(WindowActionShortcuts::labels(std::vector<WA>(all.begin(), all.end()), table), expected);
    const std::unordered_map<Command, std::string> byCommand{{Command::swapWithMaster(), "Alt+H"},
                                                             {Command::killActive(), "Alt+J"}};
    // The Command overload keys its labels by command, and reload has no binding, so it is absent.
    EXPECT_EQ(WindowActionShortcuts::labels(
                  std::vector<Command>{Command::swapWithMaster(), Command::killActive(), Command::reload()}, table),
              byCommand);
}

TEST(WindowActionShortcuts, CommandsMustBeEqualIncludingPayload) {
    // Only an exactly equal command matches. workspace(relative 1) is a different kind and
    // moveToWorkspace(index 2) has a different target, so only "CMD,N" serves nextWorkspace.
    const auto table = tableOf({{"ALT,1", Command::workspace(WorkspaceTarget::relative(1))},
                                {"ALT,2", Command::moveToWorkspace(WorkspaceTarget::index(2))},
                                {"CMD,N", Command::moveToWorkspace(WorkspaceTarget::relative(1))},
                                {"ALT,C", Command::centerWindow()},
                                {"CTRL,L", Command::snap(SnapPosition::left)},
                                {"CTRL,R", Command::snap(SnapPosition::right)}});
    // CMD shows as "Super+N" and CTRL as "Strg"; previousWorkspace needs relative -1, which
    // nothing binds.
    EXPECT_EQ(WindowActionShortcuts::label(WA::nextWorkspace, table), "Super+N");
    EXPECT_FALSE(WindowActionShortcuts::label(WA::previousWorkspace, table).has_value());
    EXPECT_EQ(WindowActionShortcuts::label(WA::arrange, table), "Alt+C");

    std::vector<Command> arrangeCommands;
    // Of the 19 arrange commands only the three bound ones appear in the label map. Center is
    // found through its centerWindow command.
    for (const auto& item : ArrangeMenu::items()) arrangeCommands.push_back(item.command());
    const std::unordered_map<Command, std::string> expected{{Command::snap(SnapPosition::left), "Strg+L"},
                                                            {Command::snap(SnapPosition::right), "Strg+R"},
                                                            {Command::centerWindow(), "Alt+C"}};
    EXPECT_EQ(WindowActionShortcuts::labels(arrangeCommands, table), expected);
}

TEST(WindowActionShortcuts, EmptyTableHasNoLabels) {
    // A default KeybindingTable has no bindings, so every lookup finds nothing and both labels
    // overloads return empty maps.
    const KeybindingTable empty;
    for (WA action : allCases<WA>()) {
        EXPECT_FALSE(WindowActionShortcuts::binding(action, empty).has_value());
        EXPECT_FALSE(WindowActionShortcuts::label(action, empty).has_value());
    }
    EXPECT_TRUE(WindowActionShortcuts::labels(std::vector<WA>{WA::arrange}, empty).empty());
    EXPECT_TRUE(WindowActionShortcuts::labels(std::vector<Command>{Command::centerWindow()}, empty).empty());
}

}  // namespace
}  // namespace mosaro
