/*
 * Parses numbers from whole strings in the C locale, so the user's locale never changes how a
 * decimal point is read. parseDouble copies the text and runs strtod_l with a cached C-locale
 * handle, rejecting leading white space and anything left unconsumed. parseFiniteDouble adds the
 * finiteness check on top of it. parseInt64 checks the sign and digits itself, then reads the
 * magnitude as unsigned and fits it into the signed range.
 */
#include "core/support/Numbers.hpp"

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace mosaro::numbers {

namespace {
locale_t cLocale() {
    // The handle is created on the first call and reused by every later call; initialisation of a
    // function-local static is thread-safe.
    static const locale_t handle = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return handle;
}

// Matches C isspace in the C locale: the blank plus the codes 9 to 13 (tab, LF, VT, FF, CR).
bool isCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
}  // namespace

std::optional<double> parseDouble(std::string_view text) {
    // strtod would quietly skip leading white space, so it is refused here. Trailing white space
    // fails the end check below.
    if (text.empty() || isCSpace(text.front())) return std::nullopt;
    const std::string buffer(text);  // NUL-terminated copy; an embedded NUL stops strtod early
    char* end = nullptr;
    const double value = strtod_l(buffer.c_str(), &end, cLocale());
    // Any unconsumed character fails, so "1.5x" stops at 'x'. An embedded NUL also ends up here.
    if (end != buffer.c_str() + buffer.size()) return std::nullopt;
    return value;
}

std::optional<double> parseFiniteDouble(std::string_view text) {
    const auto value = parseDouble(text);
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

std::optional<std::int64_t> parseInt64(std::string_view text) {
    if (text.empty()) return std::nullopt;
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // A lone "+" or "-" has no digits.
    if (text.empty()) return std::nullopt;
    // Only ASCII digits pass, so a second sign or an inner blank fails before from_chars.
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    // Read the magnitude as unsigned so that −9223372036854775808 is accepted.
    std::uint64_t magnitude = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    // A value above 2^64−1 gives result_out_of_range here, and so does any 21-digit number.
    if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
    constexpr std::uint64_t maxPositive = static_cast<std::uint64_t>(INT64_MAX);
    if (negative) {
        if (magnitude > maxPositive + 1) return std::nullopt;
        // 9223372036854775808 cannot be negated as a signed value, so that one case returns
        // INT64_MIN directly.
        if (magnitude == maxPositive + 1) return INT64_MIN;
        // Here magnitude ≤ INT64_MAX, so both the cast and the negation stay in range.
        return -static_cast<std::int64_t>(magnitude);
    }
    if (magnitude > maxPositive) return std::nullopt;
    return static_cast<std::int64_t>(magnitude);
}

}  // namespace mosaro::numbers
