/*
 * Turns a DiagnosticsReport into plain text lines. It writes a title and the capture time, then
 * the processes, the managed windows, the unmanaged applications, the five row sections and the
 * display detail tree, and joins the lines with line feeds. Each number goes through `decimal`,
 * which formats it in German notation and then swaps the comma for the locale's separator. The
 * time uses the locale's formatter when one is set, else `captureTime`. The row sections share
 * `rowLine` through `appendRows`, and each list heading carries its entry count.
 */
#include "diagnostics/DiagnosticsExport.hpp"

#include <fmt/format.h>

#include <ctime>

#include "core/display/DisplayDetailTree.hpp"
#include "core/support/GermanNumber.hpp"
#include "core/support/MachTime.hpp"
#include "core/support/Text.hpp"
#include "core/workspace/WindowStateBadges.hpp"
#include "diagnostics/DiagnosticsCollector.hpp"

namespace mosaro {

namespace {

// Used for a window's display number and workspace; an absent value prints as "—", like every
// other unreadable value.
std::string optionalNumber(const std::optional<std::int64_t>& value) {
    return value ? std::to_string(*value) : std::string("—");
}

// Each section starts with a blank line, so callers never add one before a row section; an empty
// row list still prints the heading.
void appendRows(std::vector<std::string>& lines, std::string_view heading, const std::vector<DiagnosticsReport::Row>& rows) {
    lines.emplace_back();
    lines.emplace_back(heading);
    for (const auto& row : rows) lines.push_back(DiagnosticsExport::rowLine(row));
}

}  // namespace

std::string DiagnosticsExport::captureTime(platform::WallTime time) {
    // to_time_t drops the fraction of a second; localtime_r writes into `local` instead of a
    // shared static buffer.
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
    // A failed conversion gives "—" rather than a date built from an unfilled struct.
    if (::localtime_r(&seconds, &local) == nullptr) return "—";
    // tm_mon counts from 0 and tm_year from 1900: tm_mday 24, tm_mon 4 and tm_year 126 give
    // "24.05.26".
    return fmt::format("{:02}.{:02}.{:02}, {:02}:{:02}", local.tm_mday, local.tm_mon + 1, (local.tm_year + 1900) % 100,
                       local.tm_hour, local.tm_min);
}

std::string DiagnosticsExport::decimal(double value, int places, const Locale& locale) {
    // The German text has no grouping, so its only comma is the decimal one: 12.345 with one place
    // gives "12,3", then "12.3" for the separator "."; with zero places there is no comma and
    // nothing is replaced.
    std::string text = germanNumber::decimal(value, places);
    if (const auto comma = text.find(','); comma != std::string::npos) text.replace(comma, 1, locale.decimalSeparator);
    return text;
}

std::string DiagnosticsExport::rowLine(const DiagnosticsReport::Row& row) {
    // A label of 22 or more shown characters gets no padding, so its value then follows after one
    // blank.
    constexpr std::size_t labelWidth = 22;
    std::string line = "  " + row.label;
    // Padding counts what the reader sees as characters ("ä", "·"), not bytes.
    const std::size_t shown = text::graphemeCount(row.label);
    // For example, "Hauptfenster" (12 characters) gets 10 blanks, so its value starts at column 2
    // + 22 + 1 = 25.
    if (shown < labelWidth) line.append(labelWidth - shown, ' ');
    line += ' ';
    line += row.value;
    return line;
}

std::string DiagnosticsExport::plainText(const DiagnosticsReport& report, const Locale& locale) {
    std::vector<std::string> lines;
    lines.emplace_back("Mosaro — Diagnose");
    // Memory and processor time both in the locale's notation, so that one line never mixes
    // a decimal point with a decimal comma.
    lines.push_back("Aufgenommen: " + (locale.dateTime ? locale.dateTime(report.capturedAt) : captureTime(report.capturedAt)));
    lines.emplace_back();

    // Each process takes two lines: the id, a mark for this instance, memory and CPU time, then
    // the executable path indented further.
    lines.push_back("PROZESSE (" + std::to_string(report.processes.size()) + ")");
    for (const ProcessSnapshot& p : report.processes) {
        lines.push_back("  " + DiagnosticsReport::pidText(p.id) + (p.isSelf ? " (dieser)" : "") + " · " +
                        MemorySize::text(p.footprintBytes, locale.decimalSeparator) + " · " +
                        decimal(p.cpuSeconds, 1, locale) + " s CPU");
        lines.push_back("    " + p.path);
    }
    lines.emplace_back();

    lines.push_back("VERWALTETE FENSTER (" + std::to_string(report.inventory.size()) + ")");
    for (const WindowInventoryEntry& e : report.inventory) {
        // An empty title is shown as "— ohne Titel —", so that the line never ends on a bare
        // separator.
        lines.push_back("  " + e.application + " · " + (e.title.empty() ? std::string("— ohne Titel —") : e.title));
        // The frame's origin and size are cut toward zero by `whole`; the screen and workspace
        // numbers show "—" when absent.
        std::string second = "    " + DiagnosticsCollector::whole(e.frame.minX()) + "," +
                             DiagnosticsCollector::whole(e.frame.minY()) + "  " + DiagnosticsCollector::whole(e.frame.width) +
                             "×" + DiagnosticsCollector::whole(e.frame.height) + " · Bildschirm " +
                             optionalNumber(e.displayNumber) + " · Arbeitsfläche " + optionalNumber(e.workspace);
        const auto badges =
            WindowStateBadges::badges(e.isMaster, e.isFocused, e.isNewest, e.isTiled, e.isFloating, e.isMinimized);
        // The separator and badges are added only when some state applies, so the line never ends
        // in " · ".
        if (!badges.empty()) second += " · " + text::joined(badges, ", ");
        lines.push_back(std::move(second));
    }
    lines.emplace_back();

    lines.push_back("NICHT VERWALTET (" + std::to_string(report.unmanaged.size()) + ")");
    for (const UnmanagedApplication& a : report.unmanaged) {
        lines.push_back("  " + a.name + " (" + DiagnosticsReport::pidText(a.id) + ") — " + a.reason.text());
    }

    // The unmanaged list needs no closing blank line, because appendRows opens each row section
    // with one.
    appendRows(lines, "ANWENDUNG", report.application);
    appendRows(lines, "ZUSTAND", report.state);
    appendRows(lines, "KONFIGURATION", report.configuration);
    appendRows(lines, "FENSTER", report.windows);
    appendRows(lines, "BILDSCHIRME", report.displays);

    lines.emplace_back();
    lines.push_back("DISPLAYS IM DETAIL (" + std::to_string(report.displayDetails.size()) + ")");
    const auto nodes = DisplayDetailTree::nodes(report.displayDetails);
    for (std::string& line : DisplayDetailTree::plainText(nodes, 1)) lines.push_back(std::move(line));

    // Single line feeds and no final one, as the header promises.
    return text::joined(lines, "\n");
}

}  // namespace mosaro
