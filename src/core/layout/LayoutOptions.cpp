#include "core/layout/LayoutOptions.hpp"

#include <functional>

namespace mosaro {

namespace {
double clampInto(double value, double low, double high) {
    if (!(value >= low)) return low;  // NaN lands on the lower bound
    if (value > high) return high;
    return value;
}
}  // namespace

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

std::size_t std::hash<mosaro::LayoutOptions>::operator()(const mosaro::LayoutOptions& o) const noexcept {
    std::size_t h = 0;
    auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    auto real = [](double d) { return std::hash<double>{}(d == 0 ? 0.0 : d); };  // -0 == 0
    auto optInt = [](const std::optional<std::int64_t>& v) {
        return v ? std::hash<std::int64_t>{}(*v) * 31 + 1 : 0;
    };
    mix(real(o.gapsIn));
    mix(real(o.gapsOut));
    mix(optInt(o.focusedIndex));
    mix(o.singleWindowFillsArea);
    mix(o.preserveSplit);
    mix(o.forcedFirstSplit ? static_cast<std::size_t>(*o.forcedFirstSplit) + 1 : 0);
    mix(real(o.splitBias));
    mix(real(o.masterRatio));
    mix(o.masterOnLeft);
    mix(o.alwaysCenterMaster);
    mix(optInt(o.centeredRightCount));
    mix(real(o.columnWidth));
    mix(o.fullscreenOnOneColumn);
    return h;
}
