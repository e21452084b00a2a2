#pragma once
// The diagnostics report as plain text for the clipboard, for a user to paste into a
// problem report: lines joined by single line feeds, without a final one.

#include <string>

#include "diagnostics/DiagnosticsReport.hpp"
#include "platform/Clock.hpp"

namespace mosaro {

struct DiagnosticsExport {
    static std::string plainText(const DiagnosticsReport& report);

    // The capture time as German numeric date and short time in local time: "24.05.26, 14:03".
    static std::string captureTime(platform::WallTime time);
    // "  " + the label padded with blanks to 22 characters (a longer one kept whole) + " " +
    // the value.
    static std::string rowLine(const DiagnosticsReport::Row& row);
};

}  // namespace mosaro
