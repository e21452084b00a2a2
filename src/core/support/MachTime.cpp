#include "core/support/MachTime.hpp"

#include <fmt/format.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <langinfo.h>
#include <locale.h>

namespace mosaro {

double MachTime::seconds(std::uint64_t ticks, std::uint32_t numerator, std::uint32_t denominator) {
    if (denominator == 0) return 0.0;
    return static_cast<double>(numerator) * static_cast<double>(ticks) / static_cast<double>(denominator) / 1e9;
}

namespace {
// The decimal separator of the user's locale (from the environment), "." when unknown.
std::string userDecimalSeparator() {
    const locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (loc == static_cast<locale_t>(nullptr)) return ".";
    std::string separator = nl_langinfo_l(RADIXCHAR, loc);
    freelocale(loc);
    return separator.empty() ? "." : separator;
}

// Up to `places` digits after the separator, trailing zeros (and a bare separator) dropped.
std::string formatTrimmed(double value, int places, std::string_view separator) {
    std::string s = fmt::format("{:.{}f}", value, places);
    if (const auto dot = s.find('.'); dot != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
        if (const auto d = s.find('.'); d != std::string::npos) s.replace(d, 1, separator);
    }
    return s;
}
}  // namespace

std::string MemorySize::text(std::uint64_t bytes) { return text(bytes, userDecimalSeparator()); }

std::string MemorySize::text(std::uint64_t bytes, std::string_view decimalSeparator) {
    const std::uint64_t clamped = bytes > static_cast<std::uint64_t>(INT64_MAX) ? static_cast<std::uint64_t>(INT64_MAX) : bytes;
    constexpr double mb = 1024.0 * 1024.0;
    constexpr double gb = mb * 1024.0;
    const double value = static_cast<double>(clamped);
    // Megabytes with one decimal place below 1000 MB, gigabytes with two above: the unit
    // switches where the number would otherwise need four digits (decided after rounding,
    // so that 999.96 MB reads "0.98 GB", not "1000 MB").
    if (std::round(value / mb * 10) < 10000) return formatTrimmed(value / mb, 1, decimalSeparator) + " MB";
    return formatTrimmed(value / gb, 2, decimalSeparator) + " GB";
}

}  // namespace mosaro
