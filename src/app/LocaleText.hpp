#pragma once
// Numbers, dates and times in the program's locale (QLocale's default: the user's, or what
// a test set). The configuration file never sees these: it keeps its locale-free tokens.

#include <QString>

#include <string>

#include "diagnostics/DiagnosticsExport.hpp"
#include "platform/Clock.hpp"

namespace mosaro::app {

struct LocaleText {
    // A number with exactly `places` fraction digits and the locale's decimal separator,
    // without digit grouping: "0,16" in German, "0.16" in English. Values that are not
    // finite read "NaN", "∞", "-∞".
    static QString decimal(double value, int places);
    // The locale's decimal separator as UTF-8.
    static std::string decimalSeparator();
    // A time in local time, as the locale writes the fields of the skeleton (the field
    // letters of Unicode's date patterns: "jms" hours, minutes and seconds, with the
    // locale's day-period marker where it counts twelve hours; "dMMMjms" with the day and
    // the abbreviated month).
    static QString time(platform::WallTime time, const char* skeleton);
    // The locale's short numeric date and short time: "24.05.26, 14:03", "5/24/26, 2:03 PM".
    static QString shortDateTime(platform::WallTime time);
    // How the diagnostics export writes numbers and its capture time in this locale.
    static DiagnosticsExport::Locale exportLocale();
};

}  // namespace mosaro::app
