#pragma once
// Unicode-aware helpers on UTF-8 text (std::string), built on utf8proc.
//
// White space in the configuration file and the command language is the tab plus the
// Unicode space separators (general category Zs); line breaks are never white space.
// Invalid UTF-8 bytes are never white space and are kept unchanged where text is kept.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace mosaro::text {

// True for tab and every Unicode space separator (U+0020, U+00A0, U+2000…U+200A, U+3000, …).
bool isWhitespace(char32_t c);
// The line-break code points: LF, VT, FF, CR, NEL (U+0085), LS (U+2028), PS (U+2029).
bool isLineBreak(char32_t c);

// Decodes UTF-8; every invalid byte becomes U+FFFD.
std::u32string decode(std::string_view s);
std::string encode(char32_t c);
std::string encode(std::u32string_view s);
bool isValidUtf8(std::string_view s);

// Removes white space (as above) at both ends.
std::string_view trimView(std::string_view s);
std::string trim(std::string_view s);
bool isBlank(std::string_view s);  // empty or only white space
// Removes white space and line breaks at both ends.
std::string_view trimWhitespaceAndLineBreaks(std::string_view s);

// Splits at runs of white space, dropping empty pieces.
std::vector<std::string> splitOnWhitespace(std::string_view s);

// Splits at every line-break code point; CR LF gives two lines (with an empty one between).
// The empty text is one empty line; a final line break gives a final empty line.
std::vector<std::string> splitLines(std::string_view s);

// The text on one line: every line-break code point becomes one blank.
std::string singleLine(std::string_view s);

// Unicode simple case mapping per code point (ß upper-cases to "SS").
std::string lowercased(std::string_view s);
std::string uppercased(std::string_view s);

// Canonical composition (NFC). Invalid UTF-8 is returned unchanged.
std::string nfc(std::string_view s);
// Equal under canonical equivalence ("é" precomposed equals "e" + combining acute).
bool canonicallyEqual(std::string_view a, std::string_view b);

// Case- and diacritic-insensitive form for searching and comparing: case folding,
// canonical decomposition and removal of combining marks, then composition.
std::string folded(std::string_view s);
// Case- and diacritic-insensitive "contains". An empty needle is contained nowhere.
bool containsFolded(std::string_view haystack, std::string_view needle);

// Number of user-perceived characters (extended grapheme clusters).
std::size_t graphemeCount(std::string_view s);
// The first `count` user-perceived characters (the whole text when it has fewer).
std::string_view graphemePrefix(std::string_view s, std::size_t count);

// The pieces in order with the separator between them.
template <class Range>
std::string joined(const Range& pieces, std::string_view separator) {
    std::string out;
    bool first = true;
    for (const auto& piece : pieces) {
        if (!first) out += separator;
        out += piece;
        first = false;
    }
    return out;
}


}  // namespace mosaro::text
