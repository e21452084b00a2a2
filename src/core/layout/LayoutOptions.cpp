/*
 * Builds layout options from individual values and hashes them. Only the two ratio fields are
 * clamped into their allowed ranges; every other value passes through unchanged. The hash covers
 * all thirteen members, so options that are equal under the defaulted == hash alike.
 */
#include "core/layout/LayoutOptions.hpp"

#include "core/support/HashCombine.hpp"

namespace mosaro {

namespace {
double clampInto(double value, double low, double high) {
    // Written as !(value >= low) so that NaN fails the test; for example, clampInto(NaN, 0.1, 0.9)
    // gives 0.1 and clampInto(0.95, 0.1, 0.9) gives 0.9.
    if (!(value >= low)) return low;  // NaN lands on the lower bound
    if (value > high) return high;
    return value;
}
}  // namespace

// Infinities clamp too: +inf gives 0.9 and −inf gives 0.1.
double LayoutOptions::clampMasterRatio(double value) { return clampInto(value, 0.1, 0.9); }
double LayoutOptions::clampColumnWidth(double value) { return clampInto(value, 0.2, 1.0); }

LayoutOptions LayoutOptions::make(double gapsIn, double gapsOut, std::optional<std::int64_t> focusedIndex,
                                  bool singleWindowFillsArea, bool preserveSplit,
                                  std::optional<Axis> forcedFirstSplit, double splitBias, double masterRatio,
                                  bool masterOnLeft, bool alwaysCenterMaster,
                                  std::optional<std::int64_t> centeredRightCount, double columnWidth,
                                  bool fullscreenOnOneColumn) {
    LayoutOptions o;
    o.gapsIn = gapsIn;
    o.gapsOut = gapsOut;
    o.focusedIndex = focusedIndex;
    o.singleWindowFillsArea = singleWindowFillsArea;
    o.preserveSplit = preserveSplit;
    o.forcedFirstSplit = forcedFirstSplit;
    // The gaps and splitBias are stored unclamped; non-finite gaps are handled later by outerInset
    // and applyGaps.
    o.splitBias = splitBias;
    o.masterRatio = clampMasterRatio(masterRatio);
    o.masterOnLeft = masterOnLeft;
    o.alwaysCenterMaster = alwaysCenterMaster;
    o.centeredRightCount = centeredRightCount;
    o.columnWidth = clampColumnWidth(columnWidth);
    o.fullscreenOnOneColumn = fullscreenOnOneColumn;
    return o;
}

}  // namespace mosaro

// Hashes the same members that == compares, in declaration order, so any two options equal under
// == produce the same hash.
std::size_t std::hash<mosaro::LayoutOptions>::operator()(const mosaro::LayoutOptions& o) const noexcept {
    return mosaro::hashing::hashOf(o.gapsIn, o.gapsOut, o.focusedIndex, o.singleWindowFillsArea, o.preserveSplit,
                                   o.forcedFirstSplit, o.splitBias, o.masterRatio, o.masterOnLeft,
                                   o.alwaysCenterMaster, o.centeredRightCount, o.columnWidth,
                                   o.fullscreenOnOneColumn);
}
