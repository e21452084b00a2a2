/*
 * Builds the rows of each master menu page from a Context snapshot. items switches on the page,
 * and each builder fills Items positionally in the field order id, title, symbol, effect, detail,
 * checked, submenu, enabled, destructive. Ratios are compared and labelled through hundredths, so
 * rows match by whole percentage rather than by exact double. The rest gives Effect value
 * semantics, with equality and hashing that consider only the payload of the effect's kind, plus
 * stream output for Effect and Item.
 */
#include "core/dispatch/MasterMenu.hpp"

#include <cstdint>

#include "core/keys/KeyLabel.hpp"
#include "core/support/Geometry.hpp"
#include "core/support/HashCombine.hpp"

namespace mosaro {

namespace {

using Item = MasterMenu::Item;
using Effect = MasterMenu::Effect;
using Page = MasterMenu::Page;

// The hundredfold rounded half away from zero; nullopt when it cannot be a whole number.
std::optional<std::int64_t> hundredths(double ratio) { return roundedInt64(ratio * 100); }

Item backRow() {
    // The shared last row of the sub-pages. It is always enabled and never checked, and shows the
    // Escape key label as its detail.
    return Item{"back", "Zurück", "chevron.left", Effect::back(), KeyLabel::key(keycodes::escape), false, false, true, false};
}

std::vector<Item> rootItems(const MasterMenu::Context& context) {
    // With fewer than two windows there is nothing to rotate or choose. Both of those rows are
    // then disabled but stay listed.
    const bool canRotate = context.windows.size() >= 2;
    const bool onLeft = context.onLeft;
    // The pin row shows the current state and its effect sets the opposite. The orientation row is
    // enabled only in the plain master layout, and hide is the only destructive row.
    return {
        // No hint: no click on the badge does this (a plain one opens the dashboard).
        Item{"rotate", "Nächstes Fenster zum Hauptfenster", "arrow.triangle.2.circlepath", Effect::rotate(false),
             std::nullopt, false, false, canRotate, false},
        Item{"choose", "Hauptfenster wählen", "rectangle.stack", Effect::open(Page::chooseMaster), std::nullopt, false,
             true, canRotate, false},
        Item{"pin", "Hauptfenster fixieren", context.isPinned ? "pin.fill" : "pin", Effect::setPinned(!context.isPinned),
             std::nullopt, context.isPinned, false, true, false},
        Item{"ratio", "Master-Anteil", "rectangle.lefthalf.inset.filled", Effect::open(Page::ratio),
             MasterMenu::percentage(context.ratio), false, true, true, false},
        Item{"orientation", onLeft ? "Master oben statt links" : "Master links statt oben",
             onLeft ? "rectangle.tophalf.inset.filled" : "rectangle.lefthalf.inset.filled", Effect::setOnLeft(!onLeft),
             std::nullopt, false, false, context.layout == LayoutKind::master, false},
        Item{"layout", "Layout", "square.grid.2x2", Effect::open(Page::layout), std::string(displayName(context.layout)),
             false, true, true, false},
        Item{"settings", "Master-Einstellungen öffnen …", "gearshape", Effect::openSettings(), std::nullopt, false,
             false, true, false},
        Item{"hide", "Abzeichen ausblenden", "eye.slash", Effect::hideBadge(), std::nullopt, false, false, true, true},
    };
}

std::vector<Item> chooseMasterItems(const MasterMenu::Context& context) {
    std::vector<Item> rows;
    for (std::size_t i = 0; i < context.windows.size(); ++i) {
        const auto& window = context.windows[i];
        // The Context keeps the master first. So row 0 is checked and disabled, leaving only the
        // stack windows promotable.
        const bool isMaster = i == 0;
        rows.push_back(Item{"window." + window.id.rawValue, window.label(), isMaster ? "star.fill" : "macwindow",
                            Effect::promote(window.id), window.applicationName, isMaster, false, !isMaster, false});
    }
    rows.push_back(backRow());
    return rows;
}

std::vector<Item> ratioItems(const MasterMenu::Context& context) {
    // Comparing whole percentages lets a stored ratio such as 0.5500001 check the 55 % row.
    // has_value keeps a non-finite ratio, whose hundredths is nullopt, from matching.
    const auto current = hundredths(context.ratio);
    std::vector<Item> rows;
    for (double step : MasterMenu::ratioSteps) {
        const auto percent = hundredths(step);
        // The exact comparison holds because step is read from the same 0.85 literal in
        // ratioSteps.
        const bool zoom = step == 0.85;
        // Ids read "ratio.40" through "ratio.85"; value_or(0) matters only if a step could not be
        // rounded.
        rows.push_back(Item{"ratio." + std::to_string(percent.value_or(0)), MasterMenu::percentage(step),
                            zoom ? "arrow.up.left.and.arrow.down.right" : "rectangle.lefthalf.inset.filled",
                            Effect::setRatio(step), zoom ? std::optional<std::string>("zoomen") : std::nullopt,
                            current.has_value() && current == percent, false, true, false});
    }
    // The reset row is never checked. At the default ratio, the 55 % step row carries the check
    // instead.
    rows.push_back(Item{"ratio.reset", "Zurücksetzen (" + MasterMenu::percentage(MasterMenu::defaultRatio) + ")",
                        "arrow.uturn.backward", Effect::setRatio(MasterMenu::defaultRatio), std::nullopt, false, false,
                        true, false});
    rows.push_back(backRow());
    return rows;
}

std::string_view layoutImage(LayoutKind layout) {
    switch (layout) {
        case LayoutKind::master:
        case LayoutKind::masterLeft:
        case LayoutKind::centered: return "rectangle.lefthalf.inset.filled";
        case LayoutKind::masterRight: return "rectangle.righthalf.inset.filled";
        case LayoutKind::dwindle:
        case LayoutKind::scrolling:
        case LayoutKind::grid: return "square.grid.2x2";
    }
    // Fallback for a value outside the enumerators; the switch covers every named layout.
    return "square.grid.2x2";
}

std::vector<Item> layoutItems(const MasterMenu::Context& context) {
    std::vector<Item> rows;
    // One row per layout in allCases order, titled with its menu number and two spaces. The
    // current layout is checked, and layouts without a master slot get a hint.
    for (LayoutKind layout : allCases<LayoutKind>()) {
        rows.push_back(Item{"layout." + std::string(configToken(layout)),
                            std::to_string(menuNumber(layout)) + "  " + std::string(displayName(layout)),
                            std::string(layoutImage(layout)), Effect::setLayout(layout),
                            hasMasterSlot(layout) ? std::nullopt : std::optional<std::string>("ohne Abzeichen"),
                            layout == context.layout, false, true, false});
    }
    rows.push_back(backRow());
    return rows;
}

}  // namespace

bool MasterMenu::Effect::operator==(const Effect& other) const {
    // Kinds must match first; after that only the field the kind uses is compared. Ratios compare
    // as doubles, so 0.55 and 0.5500001 differ here even though both show 55 %.
    if (kind != other.kind) return false;
    switch (kind) {
        case Kind::open: return page == other.page;
        case Kind::rotate:
        case Kind::setPinned:
        case Kind::setOnLeft: return flag == other.flag;
        case Kind::promote: return window == other.window;
        case Kind::setRatio: return ratio == other.ratio;
        case Kind::setLayout: return layout == other.layout;
        case Kind::back:
        case Kind::openSettings:
        case Kind::hideBadge: return true;
    }
    return true;
}

std::optional<MasterMenu::Context::Window> MasterMenu::Context::master() const {
    // Returns a copy of the first window, or nullopt when no window is tiled.
    if (windows.empty()) return std::nullopt;
    return windows.front();
}

std::vector<MasterMenu::Context::Window> MasterMenu::Context::stack() const {
    // Every window after the master; empty for zero or one window.
    if (windows.size() < 2) return {};
    return {windows.begin() + 1, windows.end()};
}

std::vector<MasterMenu::Item> MasterMenu::items(Page page, const Context& context) {
    switch (page) {
        case Page::root: return rootItems(context);
        case Page::chooseMaster: return chooseMasterItems(context);
        case Page::ratio: return ratioItems(context);
        case Page::layout: return layoutItems(context);
    }
    return {};
}

std::string MasterMenu::percentage(double ratio) {
    const auto percent = hundredths(ratio);
    // For example, 0.4 gives hundredths 40 and the label "40 %"; rounding absorbs the small error
    // of the multiplication.
    if (!percent) return "— %";
    return std::to_string(*percent) + " %";
}

// Returns the empty view for a value outside the enumerators.
std::string_view title(MasterMenu::Page page) {
    switch (page) {
        case MasterMenu::Page::root: return "Hauptfenster";
        case MasterMenu::Page::chooseMaster: return "Hauptfenster wählen";
        case MasterMenu::Page::ratio: return "Master-Anteil";
        case MasterMenu::Page::layout: return "Layout";
    }
    return {};
}

std::ostream& operator<<(std::ostream& os, const MasterMenu::Effect& effect) {
    using Kind = MasterMenu::Effect::Kind;
    switch (effect.kind) {
        case Kind::open: return os << "open(" << effect.page << ")";
        case Kind::back: return os << "back";
        // For rotate, the flag is printed as the reverse direction.
        case Kind::rotate: return os << "rotate(reverse: " << (effect.flag ? "true" : "false") << ")";
        case Kind::promote: return os << "promote(" << effect.window << ")";
        case Kind::setRatio: return os << "setRatio(" << effect.ratio << ")";
        case Kind::setPinned: return os << "setPinned(" << (effect.flag ? "true" : "false") << ")";
        case Kind::setOnLeft: return os << "setOnLeft(" << (effect.flag ? "true" : "false") << ")";
        case Kind::setLayout: return os << "setLayout(" << effect.layout << ")";
        case Kind::openSettings: return os << "openSettings";
        case Kind::hideBadge: return os << "hideBadge";
    }
    return os;
}

std::ostream& operator<<(std::ostream& os, const MasterMenu::Item& item) {
    // Flags appear only where they differ from an ordinary row: checked, submenu and destructive
    // when set, disabled when isEnabled is false.
    os << item.id << " “" << item.title << "” [" << item.systemImage << "] " << item.effect;
    if (item.detail) os << " detail=“" << *item.detail << "”";
    return os << (item.isChecked ? " checked" : "") << (item.isSubmenu ? " submenu" : "")
              << (item.isEnabled ? "" : " disabled") << (item.isDestructive ? " destructive" : "");
}

}  // namespace mosaro

std::size_t std::hash<mosaro::MasterMenu::Effect>::operator()(const mosaro::MasterMenu::Effect& effect) const noexcept {
    using Kind = mosaro::MasterMenu::Effect::Kind;
    using mosaro::hashing::hashOf;
    switch (effect.kind) {
        case Kind::open: return hashOf(effect.kind, effect.page);
        case Kind::rotate:
        case Kind::setPinned:
        case Kind::setOnLeft: return hashOf(effect.kind, effect.flag);
        case Kind::promote: return hashOf(effect.kind, effect.window);
        // 0 and -0 compare equal, so they must hash alike.
        case Kind::setRatio: return hashOf(effect.kind, effect.ratio == 0 ? 0.0 : effect.ratio);
        case Kind::setLayout: return hashOf(effect.kind, effect.layout);
        case Kind::back:
        case Kind::openSettings:
        case Kind::hideBadge: break;
    }
    // Kinds without a payload hash by kind alone, matching ==, which treats any two of them as
    // equal.
    return hashOf(effect.kind);
}
