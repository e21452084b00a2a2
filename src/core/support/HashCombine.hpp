#pragma once
// Hashing of value types over all of their fields: hashOf(a, b, c, ...) mixes the hashes
// of its arguments in order. Optionals, vectors, points, sizes and rectangles hash by
// their contents; everything else through std::hash.

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "core/support/Geometry.hpp"

namespace mosaro::hashing {

inline void mix(std::size_t& seed, std::size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

template <class T>
std::size_t hashValue(const T& value);
template <class T>
std::size_t hashValue(const std::optional<T>& value);
template <class T>
std::size_t hashValue(const std::vector<T>& values);
inline std::size_t hashValue(const Point& p);
inline std::size_t hashValue(const Size& s);
inline std::size_t hashValue(const Rect& r);

template <class... Ts>
std::size_t hashOf(const Ts&... values) {
    std::size_t seed = 0;
    (mix(seed, hashValue(values)), ...);
    return seed;
}

template <class T>
std::size_t hashValue(const T& value) {
    return std::hash<T>{}(value);
}

template <class T>
std::size_t hashValue(const std::optional<T>& value) {
    return value ? hashOf(true, *value) : hashOf(false);
}

template <class T>
std::size_t hashValue(const std::vector<T>& values) {
    std::size_t seed = values.size();
    for (const T& v : values) mix(seed, hashValue(v));
    return seed;
}

inline std::size_t hashValue(const Point& p) { return hashOf(p.x, p.y); }
inline std::size_t hashValue(const Size& s) { return hashOf(s.width, s.height); }
inline std::size_t hashValue(const Rect& r) { return hashOf(r.x, r.y, r.width, r.height); }

}  // namespace mosaro::hashing
