#pragma once
// Conversions used by the diagnostics: machine time to seconds, byte counts to text.

#include <cstdint>
#include <string>

namespace mosaro {

struct MachTime {
    // numerator × ticks / denominator / 1e9, in doubles; 0 when the denominator is 0.
    static double seconds(std::uint64_t ticks, std::uint32_t numerator, std::uint32_t denominator);
};

struct MemorySize {
    // A memory size in megabytes or gigabytes (binary multiples: 1 MB = 1024 × 1024 bytes),
    // with the decimal separator of the user's locale and a numeral for zero ("0 MB").
    // Counts above the signed 64-bit range are formatted as its largest value.
    static std::string text(std::uint64_t bytes);
    // The same with an explicit decimal separator (tests and callers that fix the locale).
    static std::string text(std::uint64_t bytes, std::string_view decimalSeparator);
};

}  // namespace mosaro
