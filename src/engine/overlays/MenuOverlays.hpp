#pragma once
// The master menu and the window-action menu: made once, reused for every opening, closed
// through one hide operation each. Both are driven by the mouse (rows are buttons) and by
// the keyboard through the engine's key routing, because their panels never take the
// keyboard focus. The menus decide what they show and where; the panel service draws it.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/dispatch/ArrangeMenu.hpp"
#include "core/dispatch/Command.hpp"
#include "core/dispatch/MasterMenu.hpp"
#include "core/dispatch/WindowAction.hpp"
#include "core/support/Geometry.hpp"
#include "core/support/WindowID.hpp"
#include "platform/PanelService.hpp"
#include "platform/PointerService.hpp"
#include "platform/Subscription.hpp"
#include "platform/WindowService.hpp"

namespace mosaro {

// Steps from `selection` by `step` with wrap-around until an enabled entry is reached, at
// most as many steps as there are entries (with ±1 that ends at the start again). Nothing
// changes when no entry is enabled.
std::int64_t steppedSelection(std::int64_t selection, std::int64_t step, const std::vector<bool>& enabled);

class MasterMenuOverlay {
public:
    using Perform = std::function<void(const MasterMenu::Effect&)>;

    MasterMenuOverlay(platform::PanelService& panels, platform::PointerService& pointer);
    ~MasterMenuOverlay();
    MasterMenuOverlay(const MasterMenuOverlay&) = delete;
    MasterMenuOverlay& operator=(const MasterMenuOverlay&) = delete;

    // Opens the menu on the root page below the badge rectangle `anchor`, kept inside
    // `usableArea` (engine coordinates).
    void show(const Rect& anchor, MasterMenu::Context context, const Rect& usableArea, Perform perform);
    // Closes it; `onClose` runs when it was visible.
    void hide();
    void moveSelection(std::int64_t step);
    // Carries out the selected row: sub-pages and the back row switch pages, every other
    // effect closes the menu and goes to the engine. A disabled row does nothing.
    void activateSelection();
    // A clicked row: as `activateSelection` for that row.
    void choose(std::size_t index);
    void open(MasterMenu::Page page);

    bool isVisible() const { return panel_->isVisible(); }
    const std::optional<Rect>& frameInAX() const { return frameInAX_; }
    // What the menu was opened from (the badge): a click there is the one that opened it.
    std::optional<Rect> opener() const { return anchor_; }
    MasterMenu::Page page() const { return page_; }
    const std::vector<MasterMenu::Item>& items() const { return items_; }
    std::int64_t selection() const { return selection_; }
    const std::optional<MasterMenu::Context>& context() const { return context_; }
    const platform::Panel& panel() const { return *panel_; }

    // What the panel draws for a page.
    static platform::MenuContent content(MasterMenu::Page page, const MasterMenu::Context& context,
                                         const std::vector<MasterMenu::Item>& items, std::int64_t selection);

    // Set once by the engine; called when a visible menu is hidden.
    std::function<void()> onClose;
    // Called after the menu opened or closed.
    std::function<void()> onVisibilityChange;

private:
    void rebuild();
    void place();
    void refresh();
    void carryOut(const MasterMenu::Effect& effect);

    platform::PanelService* panels_;
    platform::PointerService* pointer_;
    std::unique_ptr<platform::Panel> panel_;
    std::optional<platform::MenuContent> content_;
    std::optional<Rect> frameInAX_;
    MasterMenu::Page page_ = MasterMenu::Page::root;
    std::vector<MasterMenu::Item> items_;
    std::int64_t selection_ = 0;
    std::optional<MasterMenu::Context> context_;
    Rect anchor_;
    Perform onPerform_;
    platform::Subscription dismissMonitor_;
    Rect usableArea_;
    std::shared_ptr<MasterMenuOverlay*> self_ = std::make_shared<MasterMenuOverlay*>(this);
};

// One row of the window-action menu.
struct WindowMenuRow {
    struct Kind {
        enum class Type { action, arrange, back };
        Type type = Type::back;
        WindowAction action = WindowAction::arrange;  // action
        ArrangeMenu::Item item;                       // arrange
        static Kind of(WindowAction a) { return {Type::action, a, {}}; }
        static Kind of(ArrangeMenu::Item i) { return {Type::arrange, WindowAction::arrange, i}; }
        static Kind back() { return {}; }
        bool operator==(const Kind& other) const;
    };

    std::string id;
    std::string title;
    std::string systemImage;
    std::optional<std::string> shortcut;
    // The shortcut's chord never reaches Mosaro (another program holds it): marked as such.
    bool shortcutUnavailable = false;
    bool isEnabled = true;
    bool isDestructive = false;
    bool isSubmenu = false;
    bool separatorBefore = false;
    Kind kind;
    bool operator==(const WindowMenuRow&) const = default;
};

class WindowActionOverlay {
public:
    enum class Page { root, arrange };
    static constexpr std::string_view arrangeTitle = "Anordnen";
    static constexpr std::string_view untitled = "Fenster";

    WindowActionOverlay(platform::PanelService& panels, platform::WindowService& windows, platform::PointerService& pointer);
    ~WindowActionOverlay();
    WindowActionOverlay(const WindowActionOverlay&) = delete;
    WindowActionOverlay& operator=(const WindowActionOverlay&) = delete;

    // Written by the engine before it opens the menu. The menu is kept inside `usableArea`,
    // the usable area of the button's display (empty: anywhere).
    std::string windowTitle;
    Rect buttonFrame;
    Rect usableArea;
    std::vector<WindowAction> actions;
    std::map<WindowAction, std::string> shortcuts;
    std::set<WindowAction> disabled;
    std::unordered_map<Command, std::string> arrangeShortcuts;
    std::set<ArrangeMenu::Item> arrangeDisabled;
    // The actions and arrange commands whose shortcut another program holds.
    std::set<WindowAction> unavailableShortcuts;
    std::unordered_set<Command> arrangeUnavailableShortcuts;
    std::function<void(const Command&)> onPerform;
    // Told the frame each time a page switch places the menu.
    std::function<void(const std::optional<Rect>&)> onFrameChange;
    // Called after the menu opened or closed.
    std::function<void()> onVisibilityChange;

    // Builds the rows of a page, selects the row `selecting` (else the first enabled one),
    // places the panel under the button, inside the usable area, and shows it.
    void switchPage(Page page, const std::optional<std::string>& selecting);
    void activate(const WindowMenuRow& row);
    void moveSelection(std::int64_t step);
    // Grows the open menu over the system's pop-over at its button, or shrinks it back.
    void coverSystemPopoverIfNeeded();
    void hide();

    bool isVisible() const { return panel_->isVisible(); }
    const std::optional<Rect>& frameInAX() const { return frameInAX_; }
    std::optional<Rect> opener() const { return std::nullopt; }
    Page page() const { return page_; }
    const std::vector<WindowMenuRow>& rows() const { return rows_; }
    std::int64_t selection() const { return selection_; }
    Size contentSize() const { return contentSize_; }
    const platform::Panel& panel() const { return *panel_; }

    static std::vector<WindowMenuRow> rows(Page page, const std::vector<WindowAction>& actions,
                                           const std::map<WindowAction, std::string>& shortcuts,
                                           const std::set<WindowAction>& disabled,
                                           const std::unordered_map<Command, std::string>& arrangeShortcuts,
                                           const std::set<ArrangeMenu::Item>& arrangeDisabled,
                                           const std::set<WindowAction>& unavailableShortcuts = {},
                                           const std::unordered_set<Command>& arrangeUnavailableShortcuts = {});
    static platform::MenuContent content(const std::vector<WindowMenuRow>& rows, const std::string& title,
                                         std::int64_t selection);

private:
    Rect placement() const;
    void refresh();
    std::string title() const;

    platform::PanelService* panels_;
    platform::WindowService* windows_;
    platform::PointerService* pointer_;
    std::unique_ptr<platform::Panel> panel_;
    std::optional<Rect> frameInAX_;
    // While open: a click anywhere outside the menu closes it (it holds the keyboard until
    // it closes, and no title-bar button watcher closes it when the pointer leaves).
    platform::Subscription dismissMonitor_;
    Page page_ = Page::root;
    std::vector<WindowMenuRow> rows_;
    std::int64_t selection_ = 0;
    Size contentSize_;
    std::shared_ptr<WindowActionOverlay*> self_ = std::make_shared<WindowActionOverlay*>(this);
};

std::string_view pageName(WindowActionOverlay::Page page);

}  // namespace mosaro
