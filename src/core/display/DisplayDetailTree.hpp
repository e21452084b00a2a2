#pragma once
// The diagnostics' description of every display as a tree of German rows, and the same
// tree as indented plain text for the copied report.

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/display/DisplayDetailNode.hpp"
#include "core/display/DisplayDetails.hpp"
#include "core/display/DisplayModeDescriptor.hpp"
#include "core/support/Geometry.hpp"

namespace mosaro::DisplayDetailTree {

// One display node per record, in the same order.
std::vector<DisplayDetailNode> nodes(std::span<const DisplayDetails> records);
DisplayDetailNode node(const DisplayDetails& record);

// The identifiers of the display and group nodes whose starting state equals the flag,
// searched through the whole tree (detail rows are never included).
std::set<std::string> identifiers(std::span<const DisplayDetailNode> nodes, bool startingExpanded);

// Two spaces of indentation per level; detail labels padded to 24 characters.
std::vector<std::string> plainText(std::span<const DisplayDetailNode> nodes, std::int64_t depth = 0);

// First occurrences only, sorted by point width, point height, pixel width and refresh
// rate, each descending; otherwise in order of first occurrence.
std::vector<DisplayModeDescriptor> uniqueModes(std::span<const DisplayModeDescriptor> modes);

// "x 0, y 25 · 1440 × 875".
std::string rect(const Rect& r);

// German number texts: exactly `places` decimals, and up to two decimals.
std::string decimal(double value, int places);
std::string number(double value);

}  // namespace mosaro::DisplayDetailTree
