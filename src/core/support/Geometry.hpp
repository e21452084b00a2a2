#pragma once
// Points, sizes and rectangles in global screen coordinates: points as 64-bit floats,
// origin at the top-left corner of the primary screen, y growing downward.

#include <cstdint>
#include <iosfwd>
#include <optional>

namespace mosaro {

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const Rect&) const = default;

    static Rect make(Point origin, Size size) { return {origin.x, origin.y, size.width, size.height}; }
    // The rectangle that stands for "no rectangle" (an empty intersection).
    static Rect null();

    Point origin() const { return {x, y}; }
    Size size() const { return {width, height}; }
    double minX() const { return x; }
    double minY() const { return y; }
    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    double midX() const { return x + width / 2; }
    double midY() const { return y + height / 2; }
    Point mid() const { return {midX(), midY()}; }

    // The null rectangle: origin at infinity.
    bool isNull() const;
    // No area: null, a width or height of zero or less, or a NaN anywhere.
    bool isEmpty() const;
    // All four values are finite.
    bool isFinite() const;

    // Shrinks by dx on the left and right and dy on the top and bottom (negative values grow).
    // Pure arithmetic: the result may have a negative size; callers decide what to do with it.
    Rect insetBy(double dx, double dy) const { return {x + dx, y + dy, width - 2 * dx, height - 2 * dy}; }
    Rect offsetBy(double dx, double dy) const { return {x + dx, y + dy, width, height}; }

    // The common part of two rectangles, or the null rectangle when they do not overlap
    // (rectangles that only touch give a zero-sized result at the touching edge).
    Rect intersection(const Rect& other) const;
    bool intersects(const Rect& other) const;
    // The smallest rectangle containing both; a null operand is ignored.
    Rect unionWith(const Rect& other) const;

    // Half-open containment: the minimum edges belong to the rectangle, the maximum edges do not.
    bool contains(Point p) const;
    bool contains(const Rect& other) const;
};

std::ostream& operator<<(std::ostream& os, const Point& p);
std::ostream& operator<<(std::ostream& os, const Size& s);
std::ostream& operator<<(std::ostream& os, const Rect& r);

// Rounds to the nearest whole number, halves away from zero (2.5 → 3, −2.5 → −3).
double roundHalfAwayFromZero(double value);
// All four values rounded half away from zero.
Rect roundedRect(const Rect& r);

// Guarded double → integer conversions. They never cast a non-finite or out-of-range
// value (undefined behaviour in C++): such values give nullopt.
// `truncatedInt64` drops the fraction (towards zero); `roundedInt64` rounds half away from zero.
std::optional<std::int64_t> truncatedInt64(double value);
std::optional<std::int64_t> roundedInt64(double value);
// Like `truncatedInt64`, but only a value without fraction converts.
std::optional<std::int64_t> exactInt64(double value);

}  // namespace mosaro
