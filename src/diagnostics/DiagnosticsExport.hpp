#pragma once
// The diagnostics report as plain text for the clipboard, for a user to paste into a
// problem report: lines joined by single line feeds, without a final one.

#include <functional>
#include <string>

#include "diagnostics/DiagnosticsReport.hpp"
#include "platform/Clock.hpp"

namespace mosaro {

// How the text writes the numbers and the time of the user's locale: the application gives
// its own; without one, German (decimal comma, "24.05.26, 14:03").
struct DiagnosticsExportLocale {
    std::string decimalSeparator = ",";
    // The capture time as the locale's numeric date and short time; absent: German.
    std::function<std::string(platform::WallTime)> dateTime{};
};

struct DiagnosticsExport {
    using Locale = DiagnosticsExportLocale;

    static std::string plainText(const DiagnosticsReport& report, const Locale& locale = {});

    // The capture time as German numeric date and short time in local time: "24.05.26, 14:03".
    static std::string captureTime(platform::WallTime time);
    // The number with exactly `places` fraction digits and the locale's separator, no grouping.
    static std::string decimal(double value, int places, const Locale& locale);
    // "  " + the label padded with blanks to 22 characters (a longer one kept whole) + " " +
    // the value.
    static std::string rowLine(const DiagnosticsReport::Row& row);
};

}  // namespace mosaro
