#pragma once
// The contract every layout engine implements, the operations all engines share, and the
// lookup from a layout kind to its engine.

#include <cstddef>
#include <span>
#include <unordered_map>
#include <vector>

#include "core/layout/LayoutKind.hpp"
#include "core/layout/LayoutOptions.hpp"
#include "core/support/Direction.hpp"
#include "core/support/Geometry.hpp"
#include "core/support/WindowID.hpp"

namespace mosaro {

using FrameMap = std::unordered_map<WindowID, Rect>;

class LayoutEngine {
public:
    virtual ~LayoutEngine() = default;

    virtual LayoutKind kind() const = 0;
    // One frame per window of the ordered list (first the master; identifiers distinct);
    // an empty list gives an empty map.
    virtual FrameMap frames(std::span<const WindowID> windows, const Rect& area,
                            const LayoutOptions& options) const = 0;

    // The entry point of the window engine and the dashboard preview: `frames` plus the
    // single-window rule (a lone window takes the place it would have beside a second one,
    // unless singleWindowFillsArea is set or the layout scrolls).
    FrameMap arrange(std::span<const WindowID> windows, const Rect& area, const LayoutOptions& options) const;

    // The area inset by max(gapsOut − gapsIn/2, 0), or the area itself when the inset would
    // leave 1 point or less in either direction or the gaps are not finite numbers.
    // Every engine starts here, so this is also where an unusable area is tamed: a NaN
    // coordinate counts as 0 and every value is held within ±kAreaLimit, which keeps all
    // later arithmetic finite (a NaN or infinite area never yields NaN frames).
    static Rect outerInset(const Rect& area, const LayoutOptions& options);
    // Every frame inset by gapsIn/2, unless that would leave 1 point or less or the gap is
    // not a finite number; such frames stay unchanged. Nothing is rounded.
    static FrameMap applyGaps(FrameMap frames, const LayoutOptions& options);
    // Cuts the rectangle into equal (rounded) pieces along the axis, the last piece running
    // to the far edge; stores one piece per window, replacing earlier frames.
    static void distributeEvenly(std::span<const WindowID> windows, const Rect& rect, Axis axis, FrameMap& into);
    // The same over every `stride`-th window starting at `first` (the centred layout deals
    // its stack alternately to two columns without copying it).
    static void distributeEvenly(std::span<const WindowID> windows, std::size_t first, std::size_t stride,
                                 const Rect& rect, Axis axis, FrameMap& into);

    // Larger than any screen; bounds the area (see outerInset).
    static constexpr double kAreaLimit = 1e9;
    // Bounds a finite ratio or fraction read by an engine, so that area × ratio stays finite.
    static constexpr double kRatioLimit = 1e6;

protected:
    // A master slot and a stack sharing the inset area: the area is cut along `split` into
    // the master's rounded ratio share and the rest; the master takes the leading or the
    // trailing part, the stack is spread evenly across the other axis in the rest. A lone
    // window takes the whole inset area. Gaps applied.
    static FrameMap masterAndStack(std::span<const WindowID> windows, const Rect& area,
                                   const LayoutOptions& options, Axis split, bool masterLeading);

    // A ratio (masterRatio, columnWidth) as the engines use it: a finite value unchanged
    // (held within ±kRatioLimit); a non-finite one clamped into low…high as the memberwise
    // options initialiser clamps it (NaN gives low).
    static double usableRatio(double value, double low, double high);
};

struct LayoutRegistry {
    static const LayoutEngine& engine(LayoutKind kind);
};

}  // namespace mosaro
