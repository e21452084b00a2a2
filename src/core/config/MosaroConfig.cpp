/*
 * Supplies one shared default configuration, picks the layout for a display, and gathers the gap,
 * dwindle, master and scrolling settings into LayoutOptions. It also prints a whole configuration,
 * its unbind entries and window rules on one line each, and hashes an UnboundKey from its
 * modifiers and key.
 */
#include "core/config/MosaroConfig.hpp"

#include "core/support/HashCombine.hpp"

namespace mosaro {

// The function-local static is built once from the member defaults on first call, with
// initialization the language makes thread-safe, and every caller gets a reference to that same
// object.
const MosaroConfig& MosaroConfig::defaults() {
    static const MosaroConfig config{};
    return config;
}

// An entry in displayLayouts overrides general.layout; no name, or a name without an entry, falls
// back to it. The name is looked up exactly as passed, with no lowercasing here: "dell-u2720q"
// mapped to master-left gives master-left, "Dell-U2720Q" gives general.layout.
LayoutKind MosaroConfig::layout(std::optional<std::string_view> forDisplay) const {
    if (forDisplay) {
        if (const auto it = displayLayouts.find(std::string(*forDisplay)); it != displayLayouts.end()) {
            return it->second;
        }
    }
    return general.layout;
}

// Arguments are positional, so their order must follow make's parameter list; the two std::nullopt
// slots get no value from this configuration.
LayoutOptions MosaroConfig::layoutOptions(std::optional<std::int64_t> focusedIndex) const {
    return LayoutOptions::make(general.gapsIn, general.gapsOut, focusedIndex, general.singleWindowFullscreen,
                               dwindle.preserveSplit, std::nullopt, dwindle.splitBias, master.ratio, master.onLeft,
                               master.alwaysCenterMaster, std::nullopt, scrolling.columnWidth,
                               scrolling.fullscreenOnOneColumn);
}

std::ostream& operator<<(std::ostream& os, const UnboundKey& unbound) {
    return os << "unbind " << unbound.modifiers << ", " << unbound.key;
}

std::ostream& operator<<(std::ostream& os, const MosaroConfig::WindowRule& rule) {
    os << "windowrule " << rule.action << ", " << rule.appPattern;
    if (rule.argument) os << ", " << *rule.argument;
    return os;
}

namespace {
template <class T>
void printList(std::ostream& os, std::string_view name, const std::vector<T>& items) {
    os << ' ' << name << "=[";
    for (std::size_t i = 0; i < items.size(); ++i) os << (i ? "; " : "") << items[i];
    os << ']';
}
}  // namespace

std::ostream& operator<<(std::ostream& os, const MosaroConfig& c) {
    const auto& g = c.general;
    os << "{general gaps=" << g.gapsIn << '/' << g.gapsOut << " border=" << g.borderSize << " layout=" << g.layout
       << " workspaces=" << g.workspaceCount << " ffm=" << g.focusFollowsMouse << " swf=" << g.singleWindowFullscreen
       << " remote=" << g.remoteControlEnabled << " mcp=" << g.mcpServerEnabled << " hide=" << g.hideStrategy;
    printList(os, "ignore", g.ignoredApps);
    os << " editor='" << g.configEditor << "'";
    os << " | dwindle " << c.dwindle.preserveSplit << ' ' << c.dwindle.splitBias;
    os << " | master " << c.master.newStatus << ' ' << c.master.ratio << ' ' << c.master.onLeft << ' '
       << c.master.alwaysCenterMaster << ' ' << c.master.pinned;
    os << " | scrolling " << c.scrolling.columnWidth << ' ' << c.scrolling.fullscreenOnOneColumn;
    const auto& d = c.decoration;
    os << " | decoration " << d.activeBorderColor << ' ' << d.inactiveBorderColor << ' ' << d.rounding << ' '
       << d.showFocusRing << ' ' << d.showMasterBadge << " '" << d.masterBadgeText << "' " << d.interactiveMasterBadge
       << ' ' << d.newestBorderColor;
    os << " | animations " << c.animations.enabled << ' ' << c.animations.duration;
    // The modifier keys print as their raw values, not as names.
    os << " | input " << c.input.modKey.rawValue << ' ' << c.input.mouseModKey.rawValue;
    const auto& k = c.keybinds;
    os << " | keybinds " << k.profile << " '" << k.terminal << "' '" << k.browser << "' '" << k.fileManager << "' '"
       << k.launcher << "' '" << k.editor << "' '" << k.music << "'";
    printList(os, "rules", c.rules);
    os << " displays=[";
    // Every entry, the last included, is followed by a space, so the list ends in " ]".
    for (const auto& [key, kind] : c.displayLayouts) os << key << ':' << kind << ' ';
    // Bindings appear only as a count, not item by item.
    os << "] bindings=" << c.userBindings.size();
    printList(os, "unbound", c.unbound);
    printList(os, "warnings", c.warnings);
    return os << '}';
}

}  // namespace mosaro

std::size_t std::hash<mosaro::UnboundKey>::operator()(const mosaro::UnboundKey& u) const noexcept {
    return mosaro::hashing::hashOf(u.modifiers, u.key);
}
