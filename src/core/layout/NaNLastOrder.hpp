#pragma once
// A strict weak order on doubles for sorting and nearest-first searches over window
// frames. Frames come from other applications and may hold NaN; `<` alone is no strict weak
// order then (std::sort with it is undefined behaviour). Here every NaN sorts after every
// number, all NaNs are equivalent, and 0 and −0 are equivalent as with `<`.

#include <cmath>

namespace mosaro {

// -1, 0 or 1 like a three-way comparison, NaN after everything else.
inline int compareNaNLast(double a, double b) {
    const bool aNaN = std::isnan(a);
    const bool bNaN = std::isnan(b);
    if (aNaN || bNaN) return static_cast<int>(aNaN) - static_cast<int>(bNaN);
    return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace mosaro
