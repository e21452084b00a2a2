#pragma once
// Other window managers that fight over the same windows (the macOS tools by bundle
// identifier, the tiling window managers of X11 by process name), and the rule that finds
// the running ones among the running applications and processes.

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/support/HashCombine.hpp"

namespace mosaro::KnownWindowManagers {

struct Entry {
    std::string name;
    std::vector<std::string> bundleIdentifiers;
    std::vector<std::string> executableNames;

    bool operator==(const Entry&) const = default;
};

// The fixed table, in its order.
const std::vector<Entry>& all();

// Names of the known window managers among the running applications (bundle identifiers,
// compared without letter case) and processes (executable names, compared exactly);
// without duplicates, sorted by code point.
std::vector<std::string> detect(std::span<const std::string> bundleIdentifiers,
                                std::span<const std::string> executableNames);

}  // namespace mosaro::KnownWindowManagers

template <>
struct std::hash<mosaro::KnownWindowManagers::Entry> {
    std::size_t operator()(const mosaro::KnownWindowManagers::Entry& e) const noexcept {
        return mosaro::hashing::hashOf(e.name, e.bundleIdentifiers, e.executableNames);
    }
};
