/*
 * Holds the machinery the layouts share. arrange calls the engine's frames, placing a lone window
 * beside a companion. outerInset and applyGaps turn the outer and inner gaps into insets that
 * never shrink a frame to one point or less. distributeEvenly and masterAndStack are the splitters
 * the concrete layouts build on, and LayoutRegistry hands out one static engine per kind. The area
 * loses gapsOut − gapsIn/2 and each frame then loses gapsIn/2 on every side, so windows sit
 * gapsOut from the area's edge and gapsIn apart.
 */
#include "core/layout/LayoutEngine.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/layout/CenteredMasterLayout.hpp"
#include "core/layout/DwindleLayout.hpp"
#include "core/layout/GridLayout.hpp"
#include "core/layout/MasterLayout.hpp"
#include "core/layout/ScrollingLayout.hpp"
#include "core/layout/SideMasterLayout.hpp"

namespace mosaro {

namespace {

// A NaN coordinate counts as 0; everything else is held within ±kAreaLimit.
double tameCoordinate(double value) {
    if (std::isnan(value)) return 0;
    return std::clamp(value, -LayoutEngine::kAreaLimit, LayoutEngine::kAreaLimit);
}

// Written so that NaN sizes fail the test.
bool leavesMoreThanOnePoint(const Rect& r) { return r.width > 1 && r.height > 1; }

}  // namespace

FrameMap LayoutEngine::arrange(std::span<const WindowID> windows, const Rect& area,
                               const LayoutOptions& options) const {
    // Several windows, the single-window-fills option, or the scrolling layout take the plain path
    // with no companion.
    if (windows.size() != 1 || options.singleWindowFillsArea || kind() == LayoutKind::scrolling) {
        return frames(windows, area, options);
    }
    // A lone window is laid out beside an invisible companion, so that it keeps the place it
    // will have once a second window arrives. The NUL keeps the companion's name apart from
    // every real identifier.
    std::string placeholder = windows.front().rawValue;
    placeholder.push_back('\0');
    placeholder += "placeholder";
    const WindowID pair[2] = {windows.front(), WindowID(std::move(placeholder))};
    FrameMap withCompanion = frames(pair, area, options);
    // extract takes the node out of the map; it is empty when the engine placed no frame for the
    // first window, and the plain layout is used then.
    auto node = withCompanion.extract(windows.front());
    if (node.empty()) return frames(windows, area, options);
    FrameMap result;
    result.insert(std::move(node));
    return result;
}

Rect LayoutEngine::outerInset(const Rect& area, const LayoutOptions& options) {
    const Rect tamed{tameCoordinate(area.x), tameCoordinate(area.y), tameCoordinate(area.width),
                     tameCoordinate(area.height)};
    // With gapsOut 10 and gapsIn 8 the area loses 6 on each side; if gapsIn/2 exceeds gapsOut the
    // inset becomes 0.
    double d = options.gapsOut - options.gapsIn * 0.5;
    if (!std::isfinite(d)) return tamed;
    if (d <= 0) d = 0;
    const Rect inset = tamed.insetBy(d, d);
    // If the inset leaves one point or less in either dimension, the tamed area is used whole.
    return leavesMoreThanOnePoint(inset) ? inset : tamed;
}

FrameMap LayoutEngine::applyGaps(FrameMap frames, const LayoutOptions& options) {
    const double half = options.gapsIn * 0.5;
    if (!std::isfinite(half)) return frames;
    for (auto& [id, frame] : frames) {
        const Rect inset = frame.insetBy(half, half);
        // Each frame is judged on its own: one that would become too small, or non-finite, keeps
        // its full size and gets no gap.
        if (leavesMoreThanOnePoint(inset) && inset.isFinite()) frame = inset;
    }
    return frames;
}

void LayoutEngine::distributeEvenly(std::span<const WindowID> windows, const Rect& rect, Axis axis, FrameMap& into) {
    distributeEvenly(windows, 0, 1, rect, axis, into);
}

void LayoutEngine::distributeEvenly(std::span<const WindowID> windows, std::size_t first, std::size_t stride,
                                    const Rect& rect, Axis axis, FrameMap& into) {
    if (stride == 0 || first >= windows.size()) return;
    // n is ⌈(size − first) / stride⌉: 5 windows, first 1 and stride 2 give (4 + 1) / 2 = 2 pieces,
    // for indices 1 and 3.
    const std::size_t n = (windows.size() - first + stride - 1) / stride;
    const bool horizontal = axis == Axis::horizontal;
    const double min = horizontal ? rect.minX() : rect.minY();
    const double max = horizontal ? rect.maxX() : rect.maxY();
    const double length = horizontal ? rect.width : rect.height;
    const double piece = roundHalfAwayFromZero(length / static_cast<double>(n));
    for (std::size_t i = 0; i < n; ++i) {
        const double start = min + static_cast<double>(i) * piece;
        // The last piece runs to the far edge and absorbs the rounding: length 100 in 3 pieces
        // gives 33, 33 and 34.
        const double size = (i + 1 == n) ? max - start : piece;
        const Rect frame = horizontal ? Rect{start, rect.y, size, rect.height} : Rect{rect.x, start, rect.width, size};
        into.insert_or_assign(windows[first + i * stride], frame);
    }
}

FrameMap LayoutEngine::masterAndStack(std::span<const WindowID> windows, const Rect& area,
                                      const LayoutOptions& options, Axis split, bool masterLeading) {
    FrameMap map;
    if (windows.empty()) return map;
    map.reserve(windows.size());
    const Rect a = outerInset(area, options);
    const auto stack = windows.subspan(1);
    if (stack.empty()) {
        map.insert_or_assign(windows.front(), a);
        return applyGaps(std::move(map), options);
    }
    const bool horizontal = split == Axis::horizontal;
    const double length = horizontal ? a.width : a.height;
    // The stack takes what the rounded master leaves, so both always cover the area.
    const double m = roundHalfAwayFromZero(length * usableRatio(options.masterRatio, 0.1, 0.9));
    const double rest = length - m;
    // With masterLeading false the master takes the far end, to the right or bottom of the stack.
    const double masterStart = masterLeading ? 0 : rest;
    const double stackStart = masterLeading ? m : 0;
    auto part = [&](double start, double size) {
        return horizontal ? Rect{a.x + start, a.y, size, a.height} : Rect{a.x, a.y + start, a.width, size};
    };
    map.insert_or_assign(windows.front(), part(masterStart, m));
    // The stack windows are split across the other axis, one row or column each.
    distributeEvenly(stack, part(stackStart, rest), perpendicular(split), map);
    return applyGaps(std::move(map), options);
}

double LayoutEngine::usableRatio(double value, double low, double high) {
    // NaN gives low and −∞ gives low, +∞ gives high; finite values are held only within
    // ±kRatioLimit.
    if (std::isnan(value)) return low;
    if (std::isinf(value)) return value > 0 ? high : low;
    return std::clamp(value, -kRatioLimit, kRatioLimit);
}

const LayoutEngine& LayoutRegistry::engine(LayoutKind kind) {
    // Function-local statics are built once, on the first call, and the returned references stay
    // valid until the program ends.
    static const DwindleLayout dwindle;
    static const MasterLayout master;
    static const SideMasterLayout masterLeft(SideMasterLayout::Side::left);
    static const SideMasterLayout masterRight(SideMasterLayout::Side::right);
    static const CenteredMasterLayout centered;
    static const ScrollingLayout scrolling;
    static const GridLayout grid;
    switch (kind) {
        case LayoutKind::dwindle: return dwindle;
        case LayoutKind::master: return master;
        case LayoutKind::masterLeft: return masterLeft;
        case LayoutKind::masterRight: return masterRight;
        case LayoutKind::centered: return centered;
        case LayoutKind::scrolling: return scrolling;
        case LayoutKind::grid: return grid;
    }
    // Reached only for a value that is none of the named kinds.
    return dwindle;
}

}  // namespace mosaro
