/*
 * Implements the Rect operations and guarded double-to-integer conversions declared alongside
 * Point, Size and Rect. The null rectangle, with its origin at infinity, is the shared sentinel:
 * intersection returns it when there is no overlap, unionWith treats it as the identity, and
 * contains(Rect) and intersects report false for it. The integer conversions first round or
 * truncate, then accept the result only when it lies in the signed 64-bit range.
 */
#include "core/support/Geometry.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>

namespace mosaro {

Rect Rect::null() {
    constexpr double inf = std::numeric_limits<double>::infinity();
    return {inf, inf, 0, 0};
}

// Only the origin is tested, so any rectangle with an infinite x or y counts as null, not just the
// one Rect::null() returns.
bool Rect::isNull() const { return std::isinf(x) || std::isinf(y); }

bool Rect::isEmpty() const {
    if (isNull()) return true;
    // Written so that NaN fails the test and counts as empty.
    return !(width > 0 && height > 0);
}

bool Rect::isFinite() const {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(width) && std::isfinite(height);
}

namespace {
bool hasNaN(const Rect& r) {
    return std::isnan(r.x) || std::isnan(r.y) || std::isnan(r.width) || std::isnan(r.height);
}
}  // namespace

Rect Rect::intersection(const Rect& other) const {
    // A rectangle with a NaN value covers nothing; without this check min/max would drop the
    // NaN edge and the answer would depend on the operands' order.
    if (isNull() || other.isNull() || hasNaN(*this) || hasNaN(other)) return null();
    const double left = std::max(minX(), other.minX());
    const double top = std::max(minY(), other.minY());
    const double right = std::min(maxX(), other.maxX());
    const double bottom = std::min(maxY(), other.maxY());
    // Equality passes, so rectangles that only share an edge give a zero-sized result: (0,0,10,10)
    // and (10,0,5,10) give (10,0,0,10).
    if (!(left <= right && top <= bottom)) return null();
    return {left, top, right - left, bottom - top};
}

bool Rect::intersects(const Rect& other) const {
    const Rect common = intersection(other);
    // A touching-edge result is not null but has zero width or height, so it does not count as
    // overlapping.
    return !common.isNull() && common.width > 0 && common.height > 0;
}

Rect Rect::unionWith(const Rect& other) const {
    // Null acts as the identity, so starting from Rect::null() and uniting rectangles one by one
    // yields their bounding box.
    if (isNull()) return other;
    if (other.isNull()) return *this;
    const double left = std::min(minX(), other.minX());
    const double top = std::min(minY(), other.minY());
    const double right = std::max(maxX(), other.maxX());
    const double bottom = std::max(maxY(), other.maxY());
    return {left, top, right - left, bottom - top};
}

bool Rect::contains(Point p) const {
    // A point on the right or bottom edge is outside: for (0,0,10,10), (0,5) is inside and (10,5)
    // is not.
    return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
}

bool Rect::contains(const Rect& other) const {
    // Unlike the point test, the edges compare inclusively, so a rectangle contains itself.
    if (isNull() || other.isNull()) return false;
    return other.minX() >= minX() && other.maxX() <= maxX() && other.minY() >= minY() &&
           other.maxY() <= maxY();
}

std::ostream& operator<<(std::ostream& os, const Point& p) { return os << "(" << p.x << ", " << p.y << ")"; }

std::ostream& operator<<(std::ostream& os, const Size& s) {
    return os << "(" << s.width << " x " << s.height << ")";
}

std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}

// std::round already rounds halves away from zero.
double roundHalfAwayFromZero(double value) { return std::round(value); }

Rect roundedRect(const Rect& r) {
    return {std::round(r.x), std::round(r.y), std::round(r.width), std::round(r.height)};
}

namespace {
// 2^63 is exactly representable; every double strictly below it (and at or above −2^63)
// fits into a signed 64-bit integer.
constexpr double kTwo63 = 9223372036854775808.0;

bool fitsInt64(double v) { return std::isfinite(v) && v >= -kTwo63 && v < kTwo63; }
}  // namespace

std::optional<std::int64_t> truncatedInt64(double value) {
    const double t = std::trunc(value);
    // The range is tested on the truncated value, the one actually cast.
    if (!fitsInt64(t)) return std::nullopt;
    return static_cast<std::int64_t>(t);
}

std::optional<std::int64_t> roundedInt64(double value) {
    const double r = std::round(value);
    if (!fitsInt64(r)) return std::nullopt;
    return static_cast<std::int64_t>(r);
}

std::optional<std::int64_t> exactInt64(double value) {
    // 2.5 fails the trunc test and gives nullopt; 3.0 passes and still goes through the range
    // check in truncatedInt64.
    if (!std::isfinite(value) || std::trunc(value) != value) return std::nullopt;
    return truncatedInt64(value);
}

}  // namespace mosaro
