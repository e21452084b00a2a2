/*
 * Checks the plain-text export of a diagnostics report: the order of its sections, headings with
 * counts, how memory, processor time, frames and the capture time are formatted, how row labels
 * are padded, and that a caller-given locale changes the decimal separator and the date format.
 * Each test builds a DiagnosticsReport by hand, renders it with DiagnosticsExport::plainText and
 * compares the result line by line after text::splitLines. The fixture sets the time zone to UTC
 * before any test runs, so the capture time prints the same on every machine.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>

#include "core/support/Text.hpp"
#include "diagnostics/DiagnosticsExport.hpp"

namespace mosaro {
namespace {

using Row = DiagnosticsReport::Row;

// The capture time prints in local time; the tests pin the zone.
class DiagnosticsExportTest : public ::testing::Test {
protected:
    // setenv alone does not change the zone the C library already loaded; tzset makes it read TZ
    // again before the capture time is formatted.
    DiagnosticsExportTest() {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }

    // Wraps a count of seconds since the epoch as the wall-clock type the report stores.
    static platform::WallTime at(std::int64_t secondsSinceEpoch) {
        return platform::WallTime(std::chrono::seconds(secondsSinceEpoch));
    }
    static std::vector<std::string> lines(const DiagnosticsReport& report) {
        return text::splitLines(DiagnosticsExport::plainText(report));
    }
};

TEST_F(DiagnosticsExportTest, AFullReport) {
    DiagnosticsReport report;
    report.capturedAt = at(1'779'622'980);  // 2026-05-24 11:43 UTC
    // 88,290,099 bytes over 1,048,576 gives 84.199…, printed with one decimal as 84,2 MB, and
    // 12.34 s becomes 12,3 s; a memory of zero prints as 0 MB. Only the first snapshot, whose last
    // field is true, gets the (dieser) mark.
    report.processes = {ProcessSnapshot{812, "/usr/bin/mosaro", std::nullopt, 1, 88'290'099, 12.34, true},
                        ProcessSnapshot{900, "unbekannt", std::nullopt, 0, 0, 0, false}};
    WindowInventoryEntry safari;
    safari.application = "Safari";
    safari.title = "Startseite";
    // Frame values are cut, not rounded: 12.7 and 38.2 print as 12,38, and 1500.9 × 877.5 as
    // 1500×877.
    safari.frame = Rect{12.7, 38.2, 1500.9, 877.5};
    safari.displayNumber = 1;
    safari.workspace = 1;
    safari.isTiled = safari.isMaster = safari.isFocused = true;
    WindowInventoryEntry untitled;
    untitled.application = "Terminal";
    // -10.5 is cut toward zero to -10; with no display number or workspace both print as dashes,
    // and the empty title prints as — ohne Titel —.
    untitled.frame = Rect{-10.5, 0, 0, 0};
    untitled.isTiled = true;
    report.inventory = {safari, untitled};
    report.unmanaged = {UnmanagedApplication{420, "Finder", UnmanagedApplication::Reason::noWindows()}};
    // Labels are padded to 22 characters plus one space; the 24- and 27-character labels here are
    // printed whole, followed by a single space.
    report.application = {Row::make("Version", "0.1.0 (Build 42)"), Row::make("Auf dieser Arbeitsfläche", "3"),
                          Row::make("Ein Etikett, das länger ist", "x")};
    report.state = {Row::make("Fenstermanager (EWMH)", "läuft nicht", true)};

    // Sections with no rows still print their heading and a blank line; only the display details
    // heading carries its count at the end.
    const std::vector<std::string> expected = {
        "Mosaro — Diagnose",
        "Aufgenommen: 24.05.26, 11:43",
        "",
        "PROZESSE (2)",
        "  PID 812 (dieser) · 84,2 MB · 12,3 s CPU",
        "    /usr/bin/mosaro",
        "  PID 900 · 0 MB · 0,0 s CPU",
        "    unbekannt",
        "",
        "VERWALTETE FENSTER (2)",
        "  Safari · Startseite",
        "    12,38  1500×877 · Bildschirm 1 · Arbeitsfläche 1 · Hauptfenster, Fokus",
        "  Terminal · — ohne Titel —",
        "    -10,0  0×0 · Bildschirm — · Arbeitsfläche —",
        "",
        "NICHT VERWALTET (1)",
        "  Finder (PID 420) — kein Fenster geöffnet",
        "",
        "ANWENDUNG",
        "  Version                0.1.0 (Build 42)",
        "  Auf dieser Arbeitsfläche 3",  // 24 characters: printed whole
        "  Ein Etikett, das länger ist x",
        "",
        "ZUSTAND",
        "  Fenstermanager (EWMH)  läuft nicht",  // the warning is not printed
        "",
        "KONFIGURATION",
        "",
        "FENSTER",
        "",
        "BILDSCHIRME",
        "",
        "DISPLAYS IM DETAIL (0)",
    };
    EXPECT_EQ(lines(report), expected);
    // Lines are joined, not terminated: the text has no newline after its last line.
    EXPECT_NE(DiagnosticsExport::plainText(report).back(), '\n');
}

// The application hands in its locale: memory and processor time take its separator, the
// capture time its date format.
TEST_F(DiagnosticsExportTest, NumbersAndTheCaptureTimeFollowTheGivenLocale) {
    DiagnosticsReport report;
    report.capturedAt = at(1'779'622'980);
    report.processes = {ProcessSnapshot{812, "/usr/bin/mosaro", std::nullopt, 1, 88'290'099, 12.34, true}};
    // Only the separator and a date function are given; the function answers for the one instant
    // the report holds, so a "?" in the output would show the wrong time was passed in.
    const DiagnosticsExport::Locale english{.decimalSeparator = ".", .dateTime = [](platform::WallTime t) {
                                                return t == platform::WallTime(std::chrono::seconds(1'779'622'980))
                                                           ? std::string("5/24/26, 11:43 AM")
                                                           : std::string("?");
                                            }};
    const auto all = text::splitLines(DiagnosticsExport::plainText(report, english));
    ASSERT_GE(all.size(), 5u);
    EXPECT_EQ(all[1], "Aufgenommen: 5/24/26, 11:43 AM");
    EXPECT_EQ(all[4], "  PID 812 (dieser) · 84.2 MB · 12.3 s CPU");
    // -0.04 rounds to zero at one decimal and prints without a minus sign.
    EXPECT_EQ(DiagnosticsExport::decimal(-0.04, 1, english), "0.0");
    // A default Locale uses the comma, and large numbers get no thousands grouping.
    EXPECT_EQ(DiagnosticsExport::decimal(1234.56, 1, {}), "1234,6");  // no grouping
}

TEST_F(DiagnosticsExportTest, PaddingCountsCharactersNotBytes) {
    // "Arbeitsfläche" holds a two-byte letter; both labels end in column 24.
    EXPECT_EQ(DiagnosticsExport::rowLine(Row::make("Arbeitsfläche", "1 von 10")), "  Arbeitsfläche          1 von 10");
    EXPECT_EQ(DiagnosticsExport::rowLine(Row::make("Warnungen", "keine")), "  Warnungen              keine");
    // An empty row still fills its columns: 2 indent + 22 label + 1 space = 25 spaces.
    EXPECT_EQ(DiagnosticsExport::rowLine(Row::make("", "")), std::string(25, ' '));
}

TEST_F(DiagnosticsExportTest, DisplayDetailsCloseTheText) {
    DiagnosticsReport report;
    // The epoch start, printed in the UTC zone the fixture set.
    report.capturedAt = at(0);
    DisplayDetails display;
    display.name = "Eingebaut";
    display.displayID = 1;
    display.index = 0;
    display.bounds = Rect{0, 0, 1440, 900};
    report.displayDetails = {display};
    const auto all = lines(report);
    EXPECT_EQ(all[1], "Aufgenommen: 01.01.70, 00:00");
    const auto heading = std::find(all.begin(), all.end(), "DISPLAYS IM DETAIL (1)");
    ASSERT_NE(heading, all.end());
    ASSERT_NE(heading + 1, all.end());
    // The display's index 0 prints as number 1, and the bounds are given in points.
    EXPECT_EQ(*(heading + 1), "  1 · Eingebaut — 1440 × 900 pt");
    EXPECT_EQ((heading + 2)->substr(0, 4), "    ");  // the groups one level deeper
}

}  // namespace
}  // namespace mosaro
