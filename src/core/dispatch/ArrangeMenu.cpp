/*
 * Maps each arrange-menu item to its id, German title, symbol name and Command by switching on the
 * item's kind; snap items defer to the SnapPosition helpers. The group table is built once and
 * reused by items() and groupStarts(), while menuIndex gives items a total order matching the
 * menu. That order is what lets the std::set results of groupStarts() and disabledItems() iterate
 * top to bottom.
 */
#include "core/dispatch/ArrangeMenu.hpp"

namespace mosaro {

namespace {

// Position of an item in the menu; orders and hashes items consistently with equality.
int menuIndex(const ArrangeMenu::Item& item) {
    using Kind = ArrangeMenu::Item::Kind;
    // Snap positions in declaration order, except maximize, which sits in the last group.
    constexpr int beforeDisplays = 14;
    // Snap items other than maximize take their own enum value as index, so sets keep menu order
    // only while each such value stays below 14. The others follow as: next display 14, previous
    // 15, maximize 16, centre 17, restore 18. Each non-snap kind has one index, matching
    // operator==, which ignores their position.
    switch (item.kind) {
        case Kind::snap:
            return item.position == SnapPosition::maximize ? beforeDisplays + 2 : static_cast<int>(item.position);
        case Kind::nextDisplay: return beforeDisplays;
        case Kind::previousDisplay: return beforeDisplays + 1;
        case Kind::center: return beforeDisplays + 3;
        case Kind::restore: return beforeDisplays + 4;
    }
    return 0;
}

}  // namespace

std::string ArrangeMenu::Item::id() const {
    switch (kind) {
        case Kind::snap: return "snap." + std::string(configToken(position));
        case Kind::nextDisplay: return "display.next";
        case Kind::previousDisplay: return "display.previous";
        case Kind::center: return "center";
        case Kind::restore: return "restore";
    }
    return {};
}

std::string_view ArrangeMenu::Item::title() const {
    switch (kind) {
        case Kind::snap: return mosaro::title(position);
        case Kind::nextDisplay: return "Nächster Bildschirm";
        case Kind::previousDisplay: return "Voriger Bildschirm";
        case Kind::center: return "Zentrieren";
        case Kind::restore: return "Wiederherstellen";
    }
    return {};
}

std::string_view ArrangeMenu::Item::systemImage() const {
    switch (kind) {
        case Kind::snap: return mosaro::systemImage(position);
        case Kind::nextDisplay: return "arrow.right.to.line.compact";
        case Kind::previousDisplay: return "arrow.left.to.line.compact";
        case Kind::center: return "rectangle.center.inset.filled";
        case Kind::restore: return "arrow.uturn.backward";
    }
    return {};
}

// The display items map to moveToDisplay with the reverse flag, so next gives false and previous
// gives true. The trailing pseudo return serves only values outside the enumeration.
Command ArrangeMenu::Item::command() const {
    switch (kind) {
        case Kind::snap: return Command::snap(position);
        case Kind::nextDisplay: return Command::moveToDisplay(false);
        case Kind::previousDisplay: return Command::moveToDisplay(true);
        case Kind::center: return Command::centerWindow();
        case Kind::restore: return Command::restoreFrame();
    }
    return Command::pseudo();
}

bool ArrangeMenu::Item::operator==(const Item& other) const {
    // Non-snap items are equal whatever position they store, so the factories' left placeholder
    // never matters.
    return kind == other.kind && (kind != Kind::snap || position == other.position);
}

bool ArrangeMenu::Item::operator<(const Item& other) const { return menuIndex(*this) < menuIndex(other); }

const std::vector<std::vector<ArrangeMenu::Item>>& ArrangeMenu::groups() {
    // A function-local static built on the first call. menuIndex does not read this table, so
    // moving an item here needs the matching index change there for sets to keep menu order.
    static const std::vector<std::vector<Item>> all{
        {Item::snap(SnapPosition::left), Item::snap(SnapPosition::right), Item::snap(SnapPosition::top),
         Item::snap(SnapPosition::bottom)},
        {Item::snap(SnapPosition::topLeft), Item::snap(SnapPosition::topRight), Item::snap(SnapPosition::bottomLeft),
         Item::snap(SnapPosition::bottomRight)},
        {Item::snap(SnapPosition::leftThird), Item::snap(SnapPosition::centerThird),
         Item::snap(SnapPosition::rightThird)},
        {Item::snap(SnapPosition::leftTwoThirds), Item::snap(SnapPosition::centerTwoThirds),
         Item::snap(SnapPosition::rightTwoThirds)},
        {Item::nextDisplay(), Item::previousDisplay()},
        {Item::snap(SnapPosition::maximize), Item::center(), Item::restore()},
    };
    return all;
}

const std::vector<ArrangeMenu::Item>& ArrangeMenu::items() {
    // Joined once from groups() in group order: four halves, four quarters, three thirds, three
    // two-thirds, two display moves, then maximize, centre and restore.
    static const std::vector<Item> all = [] {
        std::vector<Item> joined;
        for (const auto& group : groups()) joined.insert(joined.end(), group.begin(), group.end());
        return joined;
    }();
    return all;
}

std::set<ArrangeMenu::Item> ArrangeMenu::groupStarts() {
    std::set<Item> starts;
    const auto& all = groups();
    // Starting at 1 skips the first group, leaving five items: topLeft, leftThird, leftTwoThirds,
    // next display and maximize. front() needs every group to be non-empty.
    for (std::size_t i = 1; i < all.size(); ++i) starts.insert(all[i].front());
    return starts;
}

std::set<ArrangeMenu::Item> ArrangeMenu::disabledItems(std::int64_t displayCount, bool canRestore) {
    std::set<Item> disabled;
    // Zero or negative counts count as one display. With displayCount 2 and canRestore false the
    // set is just {restore}; with 1 and false it also holds both display moves.
    if (displayCount <= 1) {
        disabled.insert(Item::nextDisplay());
        disabled.insert(Item::previousDisplay());
    }
    if (!canRestore) disabled.insert(Item::restore());
    return disabled;
}

std::ostream& operator<<(std::ostream& os, const ArrangeMenu::Item& item) { return os << item.id(); }

}  // namespace mosaro

std::size_t std::hash<mosaro::ArrangeMenu::Item>::operator()(const mosaro::ArrangeMenu::Item& item) const noexcept {
    // The id is unique per item and ignores the unused position of non-snap items.
    return std::hash<std::string>{}(item.id());
}
