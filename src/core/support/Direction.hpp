#pragma once
// The four directions of movement and focus, and the two axes.

#include <optional>
#include <string_view>

#include "core/support/EnumTokens.hpp"

namespace mosaro {

enum class Axis { horizontal, vertical };
enum class Direction { left, right, up, down };

template <>
struct EnumTokens<Axis> {
    static constexpr std::array<std::pair<Axis, std::string_view>, 2> table{{
        {Axis::horizontal, "horizontal"},
        {Axis::vertical, "vertical"},
    }};
};

template <>
struct EnumTokens<Direction> {
    static constexpr std::array<std::pair<Direction, std::string_view>, 4> table{{
        {Direction::left, "l"},
        {Direction::right, "r"},
        {Direction::up, "u"},
        {Direction::down, "d"},
    }};
};

constexpr Axis perpendicular(Axis axis) { return axis == Axis::horizontal ? Axis::vertical : Axis::horizontal; }

constexpr Axis axisOf(Direction d) {
    return (d == Direction::left || d == Direction::right) ? Axis::horizontal : Axis::vertical;
}

// True where the coordinate grows: rightwards and downwards (y grows downward).
constexpr bool isPositive(Direction d) { return d == Direction::right || d == Direction::down; }

constexpr Direction opposite(Direction d) {
    switch (d) {
        case Direction::left: return Direction::right;
        case Direction::right: return Direction::left;
        case Direction::up: return Direction::down;
        case Direction::down: return Direction::up;
    }
    return d;
}

// The direction word of commands and configuration lines: lower-cased (not trimmed), then
// l/left, r/right, u/up/t/top, d/down/b/bottom. fromToken<Direction> is the exact raw token.
std::optional<Direction> parseDirection(std::string_view word);

}  // namespace mosaro
