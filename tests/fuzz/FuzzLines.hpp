#pragma once
// Line comparisons for the fuzz targets of the configuration text editor: which lines an
// edit may touch, given the lines before and after it.

#include <cstddef>
#include <string>
#include <vector>

#include "core/support/Text.hpp"

namespace mosaro::fuzz {

using Lines = std::vector<std::string>;

// `after` is `before` with exactly one line changed (or none), at the index returned.
inline bool oneLineReplaced(const Lines& before, const Lines& after, std::size_t& index) {
    if (before.size() != after.size()) return false;
    std::size_t changed = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i] != after[i]) {
            ++changed;
            index = i;
        }
    }
    return changed <= 1;
}

// `after` is `before` with one line inserted; the index is where it went (the first
// possible one when several would do).
inline bool oneLineInserted(const Lines& before, const Lines& after, std::size_t& index) {
    if (after.size() != before.size() + 1) return false;
    std::size_t i = 0;
    while (i < before.size() && before[i] == after[i]) ++i;
    for (std::size_t j = i; j < before.size(); ++j) {
        if (before[j] != after[j + 1]) return false;
    }
    index = i;
    return true;
}

// `after` is `before` with one line removed.
inline bool oneLineRemoved(const Lines& before, const Lines& after) {
    std::size_t ignored = 0;
    return oneLineInserted(after, before, ignored);
}

// `after` is `before` without its trailing blank lines, followed by `tail`.
inline bool trailingBlanksReplacedBy(const Lines& before, const Lines& after, const Lines& tail) {
    Lines expected = before;
    while (!expected.empty() && text::isBlank(expected.back())) expected.pop_back();
    expected.insert(expected.end(), tail.begin(), tail.end());
    return expected == after;
}

inline bool hasLineBreak(const std::string& s) { return text::splitLines(s).size() != 1; }

}  // namespace mosaro::fuzz
