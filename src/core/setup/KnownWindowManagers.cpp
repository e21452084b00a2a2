/*
 * Holds the fixed table of other window managers and matches it against the running applications'
 * bundle identifiers and the running processes' executable names. Bundle identifiers are
 * lowercased on both sides before comparing, while executable names must match byte for byte,
 * which is why the table spells out the kernel's cut-off process names itself. Matches are
 * gathered in a std::set, so the result comes out sorted whatever the table order.
 */
#include "core/setup/KnownWindowManagers.hpp"

#include <algorithm>
#include <set>

#include "core/support/Text.hpp"

namespace mosaro::KnownWindowManagers {

// A function-local static, built on the first call and returned by reference, so every caller
// shares one table that lives until program end. In each row either identifier list may be empty,
// and that list then never matches.
const std::vector<Entry>& all() {
    static const std::vector<Entry> table = {
        {"Rectangle", {"com.knollsoft.Rectangle"}, {}},
        {"Rectangle Pro", {"com.knollsoft.Hookshot"}, {}},
        {"Magnet", {"com.crowdcafe.windowmagnet"}, {}},
        {"Amethyst", {"com.amethyst.Amethyst"}, {}},
        {"AeroSpace", {"bobko.aerospace"}, {"AeroSpace"}},
        {"yabai", {}, {"yabai"}},
        {"Moom", {"com.manytricks.Moom", "com.manytricks.Moom-setapp"}, {}},
        {"BetterSnapTool", {"com.hegenberg.BetterSnapTool"}, {}},
        {"Divvy", {"com.mizage.Divvy", "com.mizage.direct.Divvy"}, {}},
        {"Spectacle", {"com.divisiblebyzero.Spectacle"}, {}},
        {"Loop", {"com.MrKai77.Loop"}, {}},
        {"Swish", {"co.highlyopinionated.swish"}, {}},
        {"Lasso", {"com.thelasso.Lasso"}, {}},
        // The tiling window managers of X11, found by the process name the kernel lists. That
        // name is cut to 15 bytes: a compiled xmonad ("xmonad-x86_64-linux") shows up cut.
        {"i3", {}, {"i3"}},
        {"bspwm", {}, {"bspwm"}},
        {"xmonad", {}, {"xmonad", "xmonad-x86_64-l", "xmonad-aarch64-", "xmonad-i386-lin"}},
        {"awesome", {}, {"awesome"}},
        {"dwm", {}, {"dwm"}},
        {"herbstluftwm", {}, {"herbstluftwm"}},
        {"Qtile", {}, {"qtile"}},
        {"spectrwm", {}, {"spectrwm"}},
        {"LeftWM", {}, {"leftwm"}},
        {"ratpoison", {}, {"ratpoison"}},
        {"StumpWM", {}, {"stumpwm"}},
        {"wmii", {}, {"wmii"}},
        {"Notion", {}, {"notion"}},
    };
    return table;
}

std::vector<std::string> detect(std::span<const std::string> bundleIdentifiers,
                                std::span<const std::string> executableNames) {
    std::set<std::string> bundles;
    // Lowercasing the running identifiers once lets each table identifier be lowercased and looked
    // up per comparison, e.g. a running "COM.Example.App" matches a table entry "com.example.app".
    for (const std::string& id : bundleIdentifiers) bundles.insert(text::lowercased(id));
    // No lowercasing here: a process named "Qtile" would not match the table's "qtile".
    const std::set<std::string> executables(executableNames.begin(), executableNames.end());

    // A std::set of std::string orders by byte, which for UTF-8 is code-point order.
    std::set<std::string> found;
    // An entry counts when any one of its identifiers or any one of its executable names is
    // running; a row matched by both lists is still inserted once.
    for (const Entry& entry : all()) {
        const bool byBundle = std::any_of(entry.bundleIdentifiers.begin(), entry.bundleIdentifiers.end(),
                                          [&](const std::string& id) { return bundles.contains(text::lowercased(id)); });
        const bool byExecutable = std::any_of(entry.executableNames.begin(), entry.executableNames.end(),
                                              [&](const std::string& name) { return executables.contains(name); });
        // The set sorts by byte, so uppercase comes first: if "yabai" and "AeroSpace" are both
        // found, the result is "AeroSpace" then "yabai".
        if (byBundle || byExecutable) found.insert(entry.name);
    }
    return {found.begin(), found.end()};
}

}  // namespace mosaro::KnownWindowManagers
