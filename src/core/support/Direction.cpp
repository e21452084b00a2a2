/*
 * Maps a command or configuration word to a Direction, accepting one-letter and full forms in any
 * letter case; any other word gives nullopt.
 */
#include "core/support/Direction.hpp"

#include "core/support/Text.hpp"

namespace mosaro {

std::optional<Direction> parseDirection(std::string_view word) {
    const std::string w = text::lowercased(word);
    if (w == "l" || w == "left") return Direction::left;
    if (w == "r" || w == "right") return Direction::right;
    // Top and bottom are synonyms here, so "T" and "Bottom" parse to up and down.
    if (w == "u" || w == "up" || w == "t" || w == "top") return Direction::up;
    if (w == "d" || w == "down" || w == "b" || w == "bottom") return Direction::down;
    return std::nullopt;
}

}  // namespace mosaro
