/*
 * Runs the two menus drawn in panels, the master menu and the window-actions menu. Each builds its
 * rows from the data it is given, turns them into `platform::MenuContent`, asks the panel service
 * for the content's size, places the panel with `OverlayGeometry`, and shows it. Keys move the
 * selection with `steppedSelection`, which skips disabled rows; choosing a row either switches the
 * menu's page in place or hides the menu and only then passes the effect or command to the perform
 * callback. While a menu is open, a pointer monitor closes it on a click outside it; panel events
 * and that monitor reach the overlay through a weak handle that the destructor nulls.
 */
#include "engine/overlays/MenuOverlays.hpp"

#include <fmt/format.h>
#include <fmt/ostream.h>

#include "core/keys/KeyLabel.hpp"
#include "core/layout/LayoutKind.hpp"
#include "core/layout/OverlayGeometry.hpp"
#include "core/support/MosaroLog.hpp"
#include "engine/overlays/Watchers.hpp"

namespace mosaro {

namespace {
// Handed to `coveringRect` as the extra room when the window-actions panel is grown to cover the
// system tiling popover.
constexpr double popoverBleed = 2;

// Formats a size for log lines; 240 by 180 points is printed as 240x180.
std::string sizeText(Size s) { return fmt::format("{}x{}", s.width, s.height); }
// A click with any button anywhere outside the open menu closes it; not a click on what it
// was opened from, which is the opening click itself when the pointer's news comes after the
// click that opened the menu (they travel apart).
template <class Menu>
platform::Subscription closedByAClickOutside(platform::PointerService& pointer, std::weak_ptr<Menu*> weak) {
    // The monitor stays installed only as long as the returned subscription is kept; resetting it
    // removes it.
    return pointer.monitorMouseDown([weak](Point at, platform::MouseButton) {
        auto self = weak.lock();
        if (!self || !*self) return;
        auto& menu = **self;
        // Both rectangles are optional: a menu with no frame or no opener is inside only where the
        // other rectangle contains the point.
        const bool inside = (menu.frameInAX() && menu.frameInAX()->contains(at)) || (menu.opener() && menu.opener()->contains(at));
        if (menu.isVisible() && !inside) menu.hide();
    });
}

}  // namespace

// Moves `step` rows with wraparound until an enabled row is reached, trying at most as many
// positions as there are rows. With rows enabled/disabled/enabled, selection 0 and step 1 give 1
// (disabled), then 2; step −1 from 0 gives (0 + (−1)) % 3 + 3 = 2. With no enabled row, including
// an empty list, the selection comes back unchanged and no modulo by zero happens.
std::int64_t steppedSelection(std::int64_t selection, std::int64_t step, const std::vector<bool>& enabled) {
    const auto count = static_cast<std::int64_t>(enabled.size());
    if (std::find(enabled.begin(), enabled.end(), true) == enabled.end()) return selection;
    std::int64_t index = selection;
    for (std::int64_t i = 0; i < count; ++i) {
        // Each step stays within one wrap, so the remainder never overflows.
        index = ((index % count + step % count) % count + count) % count;
        if (enabled[static_cast<std::size_t>(index)]) break;
    }
    return index;
}

// ------------------------------------------------------------------------------ master menu
MasterMenuOverlay::MasterMenuOverlay(platform::PanelService& panels, platform::PointerService& pointer)
    : panels_(&panels), pointer_(&pointer), panel_(panels.createPanel(platform::PanelKind::masterMenu)) {
    // Row clicks go through the weak handle, so a click arriving after destruction is dropped.
    std::weak_ptr<MasterMenuOverlay*> weak = self_;
    platform::PanelEvents events;
    events.menuRowChosen = [weak](std::size_t index) {
        if (auto self = weak.lock(); self && *self) (*self)->choose(index);
    };
    panel_->setEvents(std::move(events));
}

MasterMenuOverlay::~MasterMenuOverlay() { *self_ = nullptr; }

platform::MenuContent MasterMenuOverlay::content(MasterMenu::Page page, const MasterMenu::Context& context,
                                                 const std::vector<MasterMenu::Item>& items, std::int64_t selection) {
    platform::MenuContent c;
    c.look = platform::MenuLook::masterMenu;
    // The subtitle appears only on the root page, and only when the context has a master with a
    // non-empty label.
    c.title = std::string(mosaro::title(page));
    if (page == MasterMenu::Page::root)
        if (auto master = context.master(); master && !master->label().empty()) c.subtitle = master->label();
    for (const auto& item : items) {
        platform::MenuRowContent row;
        row.title = item.title;
        row.systemImage = item.systemImage;
        row.trailing = item.detail;
        row.isChecked = item.isChecked;
        row.isSubmenu = item.isSubmenu;
        row.isEnabled = item.isEnabled;
        row.isDestructive = item.isDestructive;
        // Destructive rows are the only ones that get a separator above them.
        row.separatorBefore = item.isDestructive;
        c.rows.push_back(std::move(row));
    }
    // A negative selection leaves the content with no selected row.
    if (selection >= 0) c.selectedIndex = static_cast<std::size_t>(selection);
    c.minimumWidth = 260;
    c.maximumWidth = 420;
    return c;
}

// Each call starts again on the root page, even when the menu is already open, and replaces the
// context, anchor and callback.
void MasterMenuOverlay::show(const Rect& anchor, MasterMenu::Context context, const Rect& usableArea, Perform perform) {
    context_ = std::move(context);
    anchor_ = anchor;
    usableArea_ = usableArea;
    onPerform_ = std::move(perform);
    page_ = MasterMenu::Page::root;
    rebuild();
    place();
    const bool wasVisible = panel_->isVisible();
    panel_->show();
    // The old monitor is dropped before the new one is made, so there is never more than one.
    dismissMonitor_.reset();
    dismissMonitor_ = closedByAClickOutside(*pointer_, std::weak_ptr<MasterMenuOverlay*>(self_));
    MosaroLog::windows.info(fmt::format("master menu: {} rows,             layout {},             {} tiled windows",
                                        items_.size(), configToken(context_->layout), context_->windows.size()));
    // `onVisibilityChange` fires only on the change from hidden to shown, not when an open menu is
    // shown again.
    if (!wasVisible && onVisibilityChange) onVisibilityChange();
}

// Selects the first enabled item, or index 0 when none is enabled, and caches the content so
// `place` and `refresh` reuse it without asking for the items again.
void MasterMenuOverlay::rebuild() {
    if (!context_) return;
    items_ = MasterMenu::items(page_, *context_);
    selection_ = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].isEnabled) {
            selection_ = static_cast<std::int64_t>(i);
            break;
        }
    }
    content_ = content(page_, *context_, items_, selection_);
    panel_->setContent(*content_);
}

void MasterMenuOverlay::place() {
    // The size comes from the cached content, so this must follow `rebuild`; before any content
    // exists it does nothing.
    if (!content_) return;
    auto size = panels_->menuSize(*content_);
    auto rect = OverlayGeometry::menuRect(anchor_, size, usableArea_);
    frameInAX_ = rect;
    panel_->setFrame(rect);
}

void MasterMenuOverlay::refresh() {
    if (!content_) return;
    // Only the selected index changes; the frame is not recomputed because the rows stay the same.
    content_->selectedIndex = selection_ >= 0 ? std::optional<std::size_t>(static_cast<std::size_t>(selection_)) : std::nullopt;
    panel_->setContent(*content_);
}

void MasterMenuOverlay::moveSelection(std::int64_t step) {
    std::vector<bool> enabled;
    for (const auto& item : items_) enabled.push_back(item.isEnabled);
    // The same check as in `steppedSelection`, returning before `refresh` redraws anything.
    if (std::find(enabled.begin(), enabled.end(), true) == enabled.end()) return;
    selection_ = steppedSelection(selection_, step, enabled);
    refresh();
}

void MasterMenuOverlay::activateSelection() {
    // Guards against a selection outside the current items, such as index 0 on a page with no
    // items.
    if (selection_ < 0 || selection_ >= static_cast<std::int64_t>(items_.size())) return;
    const auto& item = items_[static_cast<std::size_t>(selection_)];
    if (!item.isEnabled) return;
    carryOut(MasterMenu::Effect(item.effect));
}

void MasterMenuOverlay::choose(std::size_t index) {
    // Ignores clicks on a hidden panel, on indices beyond the current items, and on disabled
    // items.
    if (!panel_->isVisible() || index >= items_.size() || !items_[index].isEnabled) return;
    carryOut(MasterMenu::Effect(items_[index].effect));
}

void MasterMenuOverlay::carryOut(const MasterMenu::Effect& effect) {
    using K = MasterMenu::Effect::Kind;
    // Opening a page and going back keep the menu open; they only rebuild the rows and place the
    // panel again for the new size.
    if (effect.kind == K::open) {
        open(effect.page);
        return;
    }
    if (effect.kind == K::back) {
        open(MasterMenu::Page::root);
        return;
    }
    // Hiding first clears the callback: the engine acts with the menu already closed.
    auto perform = onPerform_;
    hide();
    if (perform) perform(effect);
}

void MasterMenuOverlay::open(MasterMenu::Page page) {
    page_ = page;
    rebuild();
    place();
}

// Clears every per-opening field, so a later `show` must provide the context and callback again.
void MasterMenuOverlay::hide() {
    const bool wasVisible = panel_->isVisible();
    dismissMonitor_.reset();
    panel_->hide();
    frameInAX_.reset();
    items_.clear();
    context_.reset();
    onPerform_ = nullptr;
    page_ = MasterMenu::Page::root;
    // On a menu that is already closed, `hide` still clears its state but calls neither `onClose`
    // nor `onVisibilityChange`.
    if (!wasVisible) return;
    if (onClose) onClose();
    if (onVisibilityChange) onVisibilityChange();
}

// ------------------------------------------------------------------------------ window actions
bool WindowMenuRow::Kind::operator==(const Kind& other) const {
    // Kinds of the same type compare only the field that type uses: two `back` kinds are always
    // equal.
    if (type != other.type) return false;
    switch (type) {
    case Type::action: return action == other.action;
    case Type::arrange: return item == other.item;
    case Type::back: return true;
    }
    // Reached only for a type value outside the three enumerators.
    return false;
}

std::string_view pageName(WindowActionOverlay::Page page) {
    return page == WindowActionOverlay::Page::arrange ? "arrange" : "root";
}

WindowActionOverlay::WindowActionOverlay(platform::PanelService& panels, platform::WindowService& windows,
                                         platform::PointerService& pointer)
    : panels_(&panels), windows_(&windows), pointer_(&pointer), panel_(panels.createPanel(platform::PanelKind::actionMenu)) {
    std::weak_ptr<WindowActionOverlay*> weak = self_;
    platform::PanelEvents events;
    events.menuRowChosen = [weak](std::size_t index) {
        auto self = weak.lock();
        if (!self || !*self) return;
        auto& menu = **self;
        // Drops a stale index once the rows have changed. The row is copied because `activate` may
        // call `switchPage`, which replaces `rows_`, and a reference into it would dangle.
        if (!menu.panel_->isVisible() || index >= menu.rows_.size()) return;
        menu.activate(WindowMenuRow(menu.rows_[index]));
    };
    panel_->setEvents(std::move(events));
}

WindowActionOverlay::~WindowActionOverlay() { *self_ = nullptr; }

std::vector<WindowMenuRow> WindowActionOverlay::rows(Page page, const std::vector<WindowAction>& actions,
                                                     const std::map<WindowAction, std::string>& shortcuts,
                                                     const std::set<WindowAction>& disabled,
                                                     const std::unordered_map<Command, std::string>& arrangeShortcuts,
                                                     const std::set<ArrangeMenu::Item>& arrangeDisabled,
                                                     const std::set<WindowAction>& unavailableShortcuts,
                                                     const std::unordered_set<Command>& arrangeUnavailableShortcuts) {
    std::vector<WindowMenuRow> result;
    // The root page has one row per given action, in the order given; only `closeWindow` is
    // destructive and separated, and only `arrange` is a sub-menu.
    if (page == Page::root) {
        for (auto action : actions) {
            WindowMenuRow row;
            row.id = std::string(configToken(action));
            row.title = std::string(mosaro::title(action));
            row.systemImage = std::string(systemImage(action));
            // The arrange row never gets a shortcut, even when one is mapped to it.
            if (action != WindowAction::arrange)
                if (auto it = shortcuts.find(action); it != shortcuts.end()) {
                    row.shortcut = it->second;
                    row.shortcutUnavailable = unavailableShortcuts.contains(action);
                }
            row.isEnabled = !disabled.contains(action);
            row.isDestructive = action == WindowAction::closeWindow;
            row.separatorBefore = action == WindowAction::closeWindow;
            row.isSubmenu = action == WindowAction::arrange;
            row.kind = WindowMenuRow::Kind::of(action);
            result.push_back(std::move(row));
        }
        return result;
    }
    // The arrange page lists every arrange item, separates each group's first item, and ends with
    // a back row labelled with the Escape key.
    const auto starts = ArrangeMenu::groupStarts();
    for (const auto& item : ArrangeMenu::items()) {
        WindowMenuRow row;
        row.id = item.id();
        row.title = std::string(item.title());
        row.systemImage = std::string(item.systemImage());
        if (auto it = arrangeShortcuts.find(item.command()); it != arrangeShortcuts.end()) {
            row.shortcut = it->second;
            row.shortcutUnavailable = arrangeUnavailableShortcuts.contains(item.command());
        }
        row.isEnabled = !arrangeDisabled.contains(item);
        row.separatorBefore = starts.contains(item);
        row.kind = WindowMenuRow::Kind::of(item);
        result.push_back(std::move(row));
    }
    WindowMenuRow back;
    back.id = "back";
    back.title = "Zur\u00fcck";
    back.systemImage = "chevron.left";
    back.shortcut = KeyLabel::key(keycodes::escape);
    back.separatorBefore = true;
    back.kind = WindowMenuRow::Kind::back();
    result.push_back(std::move(back));
    return result;
}

platform::MenuContent WindowActionOverlay::content(const std::vector<WindowMenuRow>& rows, const std::string& title,
                                                   std::int64_t selection) {
    platform::MenuContent c;
    c.look = platform::MenuLook::windowActions;
    // An empty window title is shown as `untitled`.
    c.title = title.empty() ? std::string(untitled) : title;
    for (const auto& r : rows) {
        platform::MenuRowContent row;
        row.title = r.title;
        row.systemImage = r.systemImage;
        // A sub-menu row shows its chevron, never a shortcut.
        if (!r.isSubmenu) {
            row.trailing = r.shortcut;
            row.trailingUnavailable = r.shortcut && r.shortcutUnavailable;
        }
        row.isSubmenu = r.isSubmenu;
        row.isEnabled = r.isEnabled;
        row.isDestructive = r.isDestructive;
        row.separatorBefore = r.separatorBefore;
        c.rows.push_back(std::move(row));
    }
    if (selection >= 0) c.selectedIndex = static_cast<std::size_t>(selection);
    c.minimumWidth = 240;
    c.maximumWidth = 0;
    return c;
}

std::string WindowActionOverlay::title() const { return page_ == Page::arrange ? std::string(arrangeTitle) : windowTitle; }

Rect WindowActionOverlay::placement() const {
    // The panel covers both the menu rectangle under the button and the system tiling popover's
    // frame, grown by `popoverBleed`.
    auto onScreen = OverlayGeometry::menuRect(buttonFrame, contentSize_, usableArea);
    auto popover = SystemTilingPopover::frame(*windows_, buttonFrame);
    return OverlayGeometry::coveringRect(onScreen, popover, popoverBleed);
}

void WindowActionOverlay::switchPage(Page page, const std::optional<std::string>& selecting) {
    page_ = page;
    rows_ = rows(page, actions, shortcuts, disabled, arrangeShortcuts, arrangeDisabled, unavailableShortcuts,
                 arrangeUnavailableShortcuts);
    // Selects the row whose id matches `selecting`, else the first enabled row, else row 0.
    std::optional<std::int64_t> chosen;
    if (selecting)
        for (std::size_t i = 0; i < rows_.size() && !chosen; ++i)
            if (rows_[i].id == *selecting) chosen = static_cast<std::int64_t>(i);
    if (!chosen)
        for (std::size_t i = 0; i < rows_.size() && !chosen; ++i)
            if (rows_[i].isEnabled) chosen = static_cast<std::int64_t>(i);
    selection_ = chosen.value_or(0);

    auto c = content(rows_, title(), selection_);
    // The size must be known before `placement`, which reads `contentSize_`.
    contentSize_ = panels_->menuSize(c);
    panel_->setContent(c);
    auto rect = placement();
    frameInAX_ = rect;
    panel_->setFrame(rect);
    const bool wasVisible = panel_->isVisible();
    panel_->show();
    // The outside-click monitor is installed only when the panel goes from hidden to shown, so
    // page switches keep the existing one.
    if (!wasVisible) dismissMonitor_ = closedByAClickOutside(*pointer_, std::weak_ptr<WindowActionOverlay*>(self_));
    if (onFrameChange) onFrameChange(rect);
    MosaroLog::windows.info(fmt::format("overlay panel: page={} fitting={} ax={} entries={}", pageName(page_),
                                        sizeText(contentSize_), fmt::streamed(rect), rows_.size()));
    if (!wasVisible && onVisibilityChange) onVisibilityChange();
}

void WindowActionOverlay::refresh() {
    if (rows_.empty()) return;
    panel_->setContent(content(rows_, title(), selection_));
}

void WindowActionOverlay::activate(const WindowMenuRow& row) {
    if (!row.isEnabled) return;
    using T = WindowMenuRow::Kind::Type;
    if (row.kind.type == T::back) {
        // Going back selects the arrange row on the root page, which is the row this page was
        // entered from.
        switchPage(Page::root, std::string(configToken(WindowAction::arrange)));
        return;
    }
    if (row.kind.type == T::action && row.kind.action == WindowAction::arrange) {
        switchPage(Page::arrange, std::nullopt);
        return;
    }
    // A root row maps its action to a command; an arrange row carries its own command.
    auto command = row.kind.type == T::action ? mosaro::command(row.kind.action) : row.kind.item.command();
    // Hiding first clears the callback: the engine acts with the menu already closed.
    auto perform = onPerform;
    hide();
    if (perform) perform(command);
}

void WindowActionOverlay::moveSelection(std::int64_t step) {
    std::vector<bool> enabled;
    for (const auto& row : rows_) enabled.push_back(row.isEnabled);
    if (std::find(enabled.begin(), enabled.end(), true) == enabled.end()) return;
    selection_ = steppedSelection(selection_, step, enabled);
    refresh();
}

void WindowActionOverlay::coverSystemPopoverIfNeeded() {
    // Does nothing while hidden or before a button frame is set.
    if (!panel_->isVisible() || buttonFrame == Rect{}) return;
    auto rect = placement();
    // Moves the panel only when the placement, which depends on the system popover's current
    // frame, has changed.
    if (frameInAX_ && *frameInAX_ == rect) return;
    frameInAX_ = rect;
    panel_->setFrame(rect);
    panel_->show();
    MosaroLog::windows.info(fmt::format("overlay grown to cover the system popover: {}", fmt::streamed(rect)));
}

// Clears every input the caller set, along with `onPerform`; the next opening must set them all
// again before `switchPage`.
void WindowActionOverlay::hide() {
    const bool wasVisible = panel_->isVisible();
    panel_->hide();
    dismissMonitor_.reset();
    frameInAX_.reset();
    page_ = Page::root;
    rows_.clear();
    actions.clear();
    shortcuts.clear();
    arrangeShortcuts.clear();
    disabled.clear();
    arrangeDisabled.clear();
    unavailableShortcuts.clear();
    arrangeUnavailableShortcuts.clear();
    onPerform = nullptr;
    if (wasVisible && onVisibilityChange) onVisibilityChange();
}

}  // namespace mosaro
