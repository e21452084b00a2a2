#pragma once
// Numbers read as the C library reads them in the C locale, whatever the user's locale.
// The whole text must be consumed: no leading or trailing white space, no trailing junk.

#include <cstdint>
#include <optional>
#include <string_view>

namespace mosaro::numbers {

// A decimal or hexadecimal floating-point number as strtod reads it ("1.5", "-2e3",
// "0x1p4", "inf", "nan"). Callers that cannot use non-finite values check isfinite.
std::optional<double> parseDouble(std::string_view text);
// Like parseDouble, but only finite results.
std::optional<double> parseFiniteDouble(std::string_view text);
// An optional "+" or "-" followed by decimal digits only, within the signed 64-bit range.
std::optional<std::int64_t> parseInt64(std::string_view text);

}  // namespace mosaro::numbers
