/*
 * Renders a history record as text for display, search and export. Window labels feed
 * windowSummary, which both matches and plainTextLine use; the export line joins the date from
 * isoDate with five text fields that exportField reduces to one line without tabs.
 */
#include "core/history/WindowOperationRecord.hpp"

#include <array>

#include <fmt/format.h>

#include "core/support/HashCombine.hpp"
#include "core/support/Text.hpp"

namespace mosaro {

namespace {

// A field of the export on one line and in one column: every tab and line break becomes
// one space. Window titles, details and exec lines come from outside and may hold either.
std::string exportField(std::string_view field) {
    // Tabs are replaced after singleLine, so no field can add a column to the export row.
    std::string line = text::singleLine(field);
    for (char& c : line) {
        if (c == '\t') c = ' ';
    }
    return line;
}

std::string isoDate(WindowOperationRecord::Date date) {
    using namespace std::chrono;
    // floor, not a cast: a date before 1970 still belongs to the second it falls in.
    const auto seconds = floor<std::chrono::seconds>(date);
    // Example: half a second before 1970 floors to -1 s, the day floors to -1, and 86399 s remain,
    // giving 1969-12-31T23:59:59Z.
    const auto days = floor<std::chrono::days>(seconds);
    const year_month_day ymd{days};
    const hh_mm_ss<std::chrono::seconds> time{seconds - days};
    return fmt::format("{:04d}-{:02d}-{:02d}T{:02d}:{:02d}:{:02d}Z", static_cast<int>(ymd.year()),
                       static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), time.hours().count(),
                       time.minutes().count(), time.seconds().count());
}

}  // namespace

std::string WindowOperationRecord::WindowReference::label() const {
    const std::string_view trimmed = text::trimWhitespaceAndLineBreaks(title);
    // The comparison is exact and case-sensitive: the title "  Mail " under "Mail" gives the short
    // form, but the title "mail" does not.
    if (!trimmed.empty() && trimmed != applicationName) {
        return fmt::format("{} \u2014 {} ({})", applicationName, trimmed, id.rawValue);
    }
    return fmt::format("{} ({})", applicationName, id.rawValue);
}

std::string WindowOperationRecord::windowSummary() const {
    if (windows.empty()) return "\u2014";
    std::string summary;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (i > 0) summary += ", ";
        summary += windows[i].label();
    }
    return summary;
}

bool WindowOperationRecord::matches(std::string_view query) const {
    const std::string_view needle = text::trimView(query);
    if (needle.empty()) return true;
    // Fields are tried in this order, and the test stops at the first hit; each call rebuilds the
    // operation name and window summary, so filtering does string work per record.
    return text::containsFolded(operation.displayName(), needle) ||
           text::containsFolded(displayName(source), needle) ||
           text::containsFolded(displayName(initiator()), needle) || text::containsFolded(windowSummary(), needle) ||
           text::containsFolded(detail.value_or(""), needle);
}

std::string WindowOperationRecord::plainTextLine() const {
    // The date needs no exportField, because isoDate writes only digits and separators.
    const std::array<std::string, 6> fields = {
        isoDate(date),
        exportField(displayName(initiator())),
        exportField(displayName(source)),
        exportField(operation.displayName()),
        exportField(windowSummary()),
        exportField(detail.value_or("")),
    };
    return fmt::format("{}", fmt::join(fields, "\t"));
}

std::ostream& operator<<(std::ostream& os, const WindowOperationRecord::WindowReference& reference) {
    return os << reference.label();
}

std::ostream& operator<<(std::ostream& os, const WindowOperationRecord& record) {
    // Adds the identity, which plainTextLine leaves out, as in "#12 " followed by the
    // tab-separated line.
    return os << "#" << record.id << " " << record.plainTextLine();
}

}  // namespace mosaro

std::size_t std::hash<mosaro::WindowOperationRecord::WindowReference>::operator()(
    const mosaro::WindowOperationRecord::WindowReference& r) const noexcept {
    // Hashes the same three fields that the defaulted operator== compares.
    return mosaro::hashing::hashOf(r.id, r.applicationName, r.title);
}

std::size_t std::hash<mosaro::WindowOperationRecord>::operator()(const mosaro::WindowOperationRecord& r) const noexcept {
    // The date enters by its tick count, matching the defaulted operator==, which compares time
    // points.
    return mosaro::hashing::hashOf(r.id, r.date.time_since_epoch().count(), r.operation, r.source, r.windows, r.detail);
}
