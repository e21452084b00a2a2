/*
 * Implements the UTF-8 helpers on top of utf8proc. Every scan goes through step, which decodes one
 * code point and reports an invalid byte as a one-byte step. Each caller then either keeps that
 * byte raw (mapCodePoints, trimWhere, the splitters) or replaces it (decode). Normalisation and
 * folding hand whole valid strings to utf8proc_map through mapWith. For invalid input, nfc returns
 * it unchanged and folded works piece by piece. Grapheme counting and prefixing carry utf8proc's
 * break state from each code point to the next.
 */
#include "core/support/Text.hpp"

#include <utf8proc.h>

#include <cstdlib>

namespace mosaro::text {

namespace {

// One decoding step: the code point at `pos` and its length in bytes; an invalid byte
// gives U+FFFD with length 1.
struct Step {
    char32_t cp;
    std::size_t length;
    bool valid;
};

// utf8proc_iterate returns a negative error for a bad or truncated sequence. Treating that as
// length 1 means every loop still advances past the byte and never stalls.
Step step(std::string_view s, std::size_t pos) {
    utf8proc_int32_t cp = 0;
    const auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(s.data() + pos),
                                    static_cast<utf8proc_ssize_t>(s.size() - pos), &cp);
    if (n <= 0) return {0xFFFD, 1, false};
    return {static_cast<char32_t>(cp), static_cast<std::size_t>(n), true};
}

// utf8proc_map allocates its result with malloc, so it is released with free on both paths. On
// error the input is returned unchanged.
std::string mapWith(std::string_view s, int options) {
    // Empty input returns at once without calling utf8proc.
    if (s.empty()) return {};
    utf8proc_uint8_t* out = nullptr;
    const auto n = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(s.data()),
                                static_cast<utf8proc_ssize_t>(s.size()), &out,
                                static_cast<utf8proc_option_t>(options));
    if (n < 0 || out == nullptr) {
        std::free(out);
        return std::string(s);
    }
    std::string result(reinterpret_cast<const char*>(out), static_cast<std::size_t>(n));
    std::free(out);
    return result;
}

// Builds the output by handing each valid code point to map and copying each invalid byte through
// unchanged.
template <class Map>
std::string mapCodePoints(std::string_view s, Map map) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t pos = 0; pos < s.size();) {
        const Step st = step(s, pos);
        if (!st.valid) {
            out.push_back(s[pos]);
        } else {
            map(st.cp, out);
        }
        pos += st.length;
    }
    return out;
}

}  // namespace

bool isWhitespace(char32_t c) {
    if (c == U'\t') return true;
    // Values past U+10FFFF are not code points, so they are answered here before the category
    // lookup.
    if (c > 0x10FFFF) return false;
    return utf8proc_category(static_cast<utf8proc_int32_t>(c)) == UTF8PROC_CATEGORY_ZS;
}

bool isLineBreak(char32_t c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

std::u32string decode(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t pos = 0; pos < s.size();) {
        const Step st = step(s, pos);
        out.push_back(st.cp);
        pos += st.length;
    }
    return out;
}

std::string encode(char32_t c) {
    utf8proc_uint8_t buf[4];
    const auto n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(c), buf);
    // A value utf8proc cannot encode gets a fixed three-byte fallback instead of being dropped.
    if (n <= 0) return "\xEF\xBF\xBD";
    return std::string(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
}

std::string encode(std::u32string_view s) {
    std::string out;
    // The reservation is a lower bound, since every code point takes at least one byte.
    out.reserve(s.size());
    for (char32_t c : s) out += encode(c);
    return out;
}

bool isValidUtf8(std::string_view s) {
    for (std::size_t pos = 0; pos < s.size();) {
        const Step st = step(s, pos);
        if (!st.valid) return false;
        pos += st.length;
    }
    return true;
}

namespace {
// Removes the code points for which `drop` holds at both ends; invalid bytes are kept.
template <class Predicate>
std::string_view trimWhere(std::string_view s, Predicate drop) {
    std::size_t begin = 0;
    // begin stops at the first code point that stays. An invalid byte also stops it, because
    // invalid bytes are always kept.
    while (begin < s.size()) {
        const Step st = step(s, begin);
        if (!st.valid || !drop(st.cp)) break;
        begin += st.length;
    }
    // Scan forward once more to find the end of the last code point that stays.
    std::size_t end = begin;
    // end follows the byte just past the last kept code point, so trailing droppable ones fall
    // outside. For "  a b ": begin is 2, 'a' sets end 3, 'b' sets end 5, and the result is "a b".
    for (std::size_t pos = begin; pos < s.size();) {
        const Step st = step(s, pos);
        pos += st.length;
        if (!st.valid || !drop(st.cp)) end = pos;
    }
    return s.substr(begin, end - begin);
}
}  // namespace

std::string_view trimView(std::string_view s) { return trimWhere(s, isWhitespace); }

std::string_view trimWhitespaceAndLineBreaks(std::string_view s) {
    return trimWhere(s, [](char32_t c) { return isWhitespace(c) || isLineBreak(c); });
}

// Each line-break code point becomes one blank, so a CR LF pair turns into two blanks.
std::string singleLine(std::string_view s) { return joined(splitLines(s), " "); }

std::string trim(std::string_view s) { return std::string(trimView(s)); }

bool isBlank(std::string_view s) { return trimView(s).empty(); }

std::vector<std::string> splitOnWhitespace(std::string_view s) {
    std::vector<std::string> pieces;
    std::string current;
    for (std::size_t pos = 0; pos < s.size();) {
        const Step st = step(s, pos);
        // Invalid bytes join the current piece and never act as separators.
        if (st.valid && isWhitespace(st.cp)) {
            if (!current.empty()) pieces.push_back(std::move(current));
            current.clear();
        } else {
            current.append(s.substr(pos, st.length));
        }
        pos += st.length;
    }
    if (!current.empty()) pieces.push_back(std::move(current));
    return pieces;
}

std::vector<std::string> splitLines(std::string_view s) {
    std::vector<std::string> lines;
    std::size_t lineStart = 0;
    for (std::size_t pos = 0; pos < s.size();) {
        const Step st = step(s, pos);
        if (st.valid && isLineBreak(st.cp)) {
            // The break code point itself is left out of both lines.
            lines.emplace_back(s.substr(lineStart, pos - lineStart));
            lineStart = pos + st.length;
        }
        pos += st.length;
    }
    // Always pushed, which gives one empty line for empty text and a final empty line after a
    // trailing break.
    lines.emplace_back(s.substr(lineStart));
    return lines;
}

std::string lowercased(std::string_view s) {
    return mapCodePoints(s, [](char32_t c, std::string& out) {
        out += encode(static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c))));
    });
}

std::string uppercased(std::string_view s) {
    return mapCodePoints(s, [](char32_t c, std::string& out) {
        // The simple mapping leaves ß unchanged because it has no one-letter capital form, so the
        // two-letter form is written by hand.
        if (c == U'ß') {
            out += "SS";
            return;
        }
        out += encode(static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(c))));
    });
}

std::string nfc(std::string_view s) {
    // Invalid text is returned as it is, before any mapping.
    if (!isValidUtf8(s)) return std::string(s);
    return mapWith(s, UTF8PROC_STABLE | UTF8PROC_COMPOSE);
}

bool canonicallyEqual(std::string_view a, std::string_view b) {
    // Byte-equal strings return true without normalising.
    if (a == b) return true;
    return nfc(a) == nfc(b);
}

std::string folded(std::string_view s) {
    if (!isValidUtf8(s)) {
        // Keep invalid bytes; fold the valid parts code point by code point.
        return mapCodePoints(s, [](char32_t c, std::string& out) { out += folded(encode(c)); });
    }
    // Example: "É" decomposes to E plus a combining acute, the mark is stripped and the case
    // folded, giving "e".
    return mapWith(s, UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_CASEFOLD | UTF8PROC_STRIPMARK);
}

bool containsFolded(std::string_view haystack, std::string_view needle) {
    // An empty needle returns false, unlike std::string::find, which finds an empty needle at
    // position 0.
    if (needle.empty()) return false;
    const std::string n = folded(needle);
    // A needle that folds to nothing, such as combining marks alone, matches nothing either.
    if (n.empty()) return false;
    return folded(haystack).find(n) != std::string::npos;
}

std::size_t graphemeCount(std::string_view s) {
    std::size_t count = 0;
    utf8proc_int32_t state = 0;
    // previous = −1 means there is no earlier code point, so the first one always opens a cluster.
    // Invalid bytes take part as U+FFFD.
    utf8proc_int32_t previous = -1;
    for (std::size_t pos = 0; pos < s.size();) {
        const Step st = step(s, pos);
        const auto cp = static_cast<utf8proc_int32_t>(st.cp);
        // True when a boundary lies between previous and cp. The state carries context such as
        // regional-indicator pairs.
        if (previous < 0 || utf8proc_grapheme_break_stateful(previous, cp, &state)) ++count;
        previous = cp;
        pos += st.length;
    }
    return count;
}

std::string_view graphemePrefix(std::string_view s, std::size_t count) {
    std::size_t clusters = 0;
    utf8proc_int32_t state = 0;
    utf8proc_int32_t previous = -1;
    for (std::size_t pos = 0; pos < s.size();) {
        const Step st = step(s, pos);
        const auto cp = static_cast<utf8proc_int32_t>(st.cp);
        if (previous < 0 || utf8proc_grapheme_break_stateful(previous, cp, &state)) {
            // The start of cluster number count+1 ends the prefix. For count 2 on "abc", this
            // happens at 'c' and gives "ab". A count of 0 gives the empty prefix.
            if (clusters == count) return s.substr(0, pos);
            ++clusters;
        }
        previous = cp;
        pos += st.length;
    }
    // A text with fewer clusters than count is returned whole.
    return s;
}

}  // namespace mosaro::text
