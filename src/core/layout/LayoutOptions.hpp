#pragma once
// The parameters every layout engine receives.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/support/Direction.hpp"

namespace mosaro {

struct LayoutOptions {
    double gapsIn = 6;                           // inner gap: half of it around every frame
    double gapsOut = 12;                         // outer gap, with gapsIn the outer inset
    std::optional<std::int64_t> focusedIndex;    // focused position in the window list (scrolling)
    bool singleWindowFillsArea = false;          // turns the single-window rule off
    bool preserveSplit = false;                  // dwindle keeps alternating split directions
    std::optional<Axis> forcedFirstSplit;        // dwindle's first split direction
    double splitBias = 1.0;                      // dwindle: side by side while w >= h × bias
    double masterRatio = 0.55;                   // master share of the area
    bool masterOnLeft = true;                    // master layout: column on the left, else row on top
    bool alwaysCenterMaster = false;             // centered: master stays in the middle
    std::optional<std::int64_t> centeredRightCount;  // centered: stack windows in the right column
    double columnWidth = 0.5;                    // scrolling column width, fraction of the area
    bool fullscreenOnOneColumn = true;           // scrolling: a single window fills the area

    bool operator==(const LayoutOptions&) const = default;

    // The values of the table above.
    static LayoutOptions defaults() { return {}; }

    // The memberwise form: stores every value, clamping masterRatio into 0.1…0.9 and
    // columnWidth into 0.2…1.0 (a NaN ratio becomes the lower bound).
    static LayoutOptions make(double gapsIn, double gapsOut, std::optional<std::int64_t> focusedIndex,
                              bool singleWindowFillsArea, bool preserveSplit, std::optional<Axis> forcedFirstSplit,
                              double splitBias, double masterRatio, bool masterOnLeft, bool alwaysCenterMaster,
                              std::optional<std::int64_t> centeredRightCount, double columnWidth,
                              bool fullscreenOnOneColumn);

    static double clampMasterRatio(double value);
    static double clampColumnWidth(double value);
};

}  // namespace mosaro

template <>
struct std::hash<mosaro::LayoutOptions> {
    std::size_t operator()(const mosaro::LayoutOptions& o) const noexcept;
};
