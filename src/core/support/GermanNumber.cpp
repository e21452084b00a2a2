/*
 * Formats doubles as German decimal text by working on digit strings. shortestDecimal takes the
 * shortest scientific text std::to_chars gives and turns it into significant digits plus a
 * decimal-point position. decimal then pads or splits those digits into integer and fraction
 * parts, rounds the cut-off tail half to even, carrying with incrementDigits, and finally removes
 * the sign from an all-zero result. number trims decimal's output, and rounded and truncated first
 * make the value whole and then call decimal with no places.
 */
#include "core/support/GermanNumber.hpp"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <string_view>
#include <system_error>

namespace mosaro::germanNumber {

namespace {

std::string nonFiniteText(double value) {
    if (std::isnan(value)) return "NaN";
    return value < 0 ? "-∞" : "∞";
}

// The shortest decimal text of a finite, non-negative double, split into its significant
// digits and the position of the decimal point (value = 0.<digits> × 10^pointPosition).
struct ShortestDecimal {
    std::string digits;
    long pointPosition = 0;
};

ShortestDecimal shortestDecimal(double magnitude) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
    // If the conversion fails, the value reads as zero.
    if (error != std::errc{}) return {"0", 1};
    const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    // Scientific form: d[.ddd]e±xx
    const std::size_t e = text.find('e');
    ShortestDecimal result;
    for (char c : text.substr(0, e)) {
        if (c != '.') result.digits += c;
    }
    long exponent = 0;
    if (e != std::string_view::npos) {
        const std::string_view expText = text.substr(e + 1);
        const char* first = expText.data();
        // std::from_chars does not accept a leading '+', so it is skipped.
        if (!expText.empty() && expText.front() == '+') ++first;
        std::from_chars(first, expText.data() + expText.size(), exponent);
    }
    // 1234.5 gives "1.2345e+03": digits "12345", exponent 3, point position 4, meaning 0.12345 ×
    // 10^4.
    result.pointPosition = exponent + 1;
    return result;
}

// Adds one to a text of decimal digits, growing it on a final carry.
void incrementDigits(std::string& digits) {
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] == '9') {
            digits[i] = '0';
        } else {
            ++digits[i];
            return;
        }
    }
    // This is reached only when every digit was 9: "999" turns into "000" and then "1000".
    digits.insert(digits.begin(), '1');
}

}  // namespace

std::string decimal(double value, int places) {
    if (!std::isfinite(value)) return nonFiniteText(value);
    const std::size_t fractionLength = places > 0 ? static_cast<std::size_t>(places) : 0;
    const bool negative = std::signbit(value);
    const ShortestDecimal shortest = shortestDecimal(std::fabs(value));
    const std::string& digits = shortest.digits;
    const long point = shortest.pointPosition;

    std::string integerPart;
    std::string fraction;
    // Value below 1: 0.0123 has digits "123" and point -1, so the fraction is "0123".
    if (point <= 0) {
        integerPart = "0";
        fraction.assign(static_cast<std::size_t>(-point), '0');
        fraction += digits;
    } else if (static_cast<std::size_t>(point) >= digits.size()) {
        integerPart = digits;
        integerPart.append(static_cast<std::size_t>(point) - digits.size(), '0');
    } else {
        integerPart = digits.substr(0, static_cast<std::size_t>(point));
        fraction = digits.substr(static_cast<std::size_t>(point));
    }

    std::string kept = integerPart;
    if (fraction.size() <= fractionLength) {
        kept += fraction;
        kept.append(fractionLength - fraction.size(), '0');
    } else {
        kept += fraction.substr(0, fractionLength);
        const std::string_view rest = std::string_view(fraction).substr(fractionLength);
        bool roundUp = false;
        // rest is never empty here because the fraction is longer than fractionLength.
        if (rest.front() > '5') {
            roundUp = true;
        } else if (rest.front() == '5') {
            const bool beyondHalf = rest.substr(1).find_first_not_of('0') != std::string_view::npos;
            const bool lastIsOdd = (kept.back() - '0') % 2 == 1;
            roundUp = beyondHalf || lastIsOdd;
        }
        // The carry can lengthen kept: 9.996 with two places goes from "999" to "1000", giving
        // "10,00", because integerLength below is taken from the new size.
        if (roundUp) incrementDigits(kept);
    }

    const std::size_t integerLength = kept.size() - fractionLength;
    std::string text;
    // signbit is also set for -0.0; the sign depends on the rounded digits, not on the value.
    if (negative && kept.find_first_not_of('0') != std::string::npos) text += '-';
    text += kept.substr(0, integerLength);
    // The integer part never carries leading zeros except a lone "0".
    const std::size_t firstDigit = text.front() == '-' ? 1 : 0;
    while (text.size() > firstDigit + 1 && text[firstDigit] == '0') text.erase(firstDigit, 1);
    if (fractionLength > 0) {
        text += ',';
        text += kept.substr(integerLength);
    }
    return text;
}

std::string number(double value, int maxPlaces) {
    std::string text = decimal(value, maxPlaces);
    // Without a comma there is nothing to trim, so a whole number such as 100 keeps its zeros when
    // maxPlaces is 0 or less.
    if (!std::isfinite(value) || text.find(',') == std::string::npos) return text;
    while (text.back() == '0') text.pop_back();
    if (text.back() == ',') text.pop_back();
    return text;
}

std::string rounded(double value) {
    if (!std::isfinite(value)) return nonFiniteText(value);
    // std::round removes any half first, so decimal's half-to-even rule never applies here.
    return decimal(std::round(value), 0);
}

std::string truncated(double value) {
    if (!std::isfinite(value)) return nonFiniteText(value);
    return decimal(std::trunc(value), 0);
}

}  // namespace mosaro::germanNumber
