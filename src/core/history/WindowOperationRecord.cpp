#include "core/history/WindowOperationRecord.hpp"

#include <array>

#include <fmt/format.h>

#include "core/support/HashCombine.hpp"
#include "core/support/Text.hpp"

namespace mosaro {

namespace {

// The line break at the front (or back) of `s`, as a byte count; 0 when there is none.
std::size_t leadingLineBreakLength(std::string_view s) {
    for (std::size_t n = 1; n <= 3 && n <= s.size(); ++n) {
        const std::string_view head = s.substr(0, n);
        if (!text::isValidUtf8(head)) continue;
        const std::u32string cps = text::decode(head);
        return cps.size() == 1 && text::isLineBreak(cps[0]) ? n : 0;
    }
    return 0;
}

std::size_t trailingLineBreakLength(std::string_view s) {
    for (std::size_t n = 1; n <= 3 && n <= s.size(); ++n) {
        const std::string_view tail = s.substr(s.size() - n);
        if (!text::isValidUtf8(tail)) continue;
        const std::u32string cps = text::decode(tail);
        return cps.size() == 1 && text::isLineBreak(cps[0]) ? n : 0;
    }
    return 0;
}

// Trims white space and line breaks at both ends (titles sometimes end in a line break).
std::string_view trimBlanksAndLineBreaks(std::string_view s) {
    while (true) {
        std::string_view t = text::trimView(s);
        t.remove_prefix(leadingLineBreakLength(t));
        t.remove_suffix(trailingLineBreakLength(t));
        if (t.size() == s.size()) return t;
        s = t;
    }
}

// A field of the export on one line and in one column: every tab and line break becomes
// one space. Window titles, details and exec lines come from outside and may hold either.
std::string exportField(std::string_view field) {
    std::string joined;
    bool first = true;
    for (const std::string& line : text::splitLines(field)) {
        if (!first) joined += ' ';
        joined += line;
        first = false;
    }
    for (char& c : joined) {
        if (c == '\t') c = ' ';
    }
    return joined;
}

std::string isoDate(WindowOperationRecord::Date date) {
    using namespace std::chrono;
    // floor, not a cast: a date before 1970 still belongs to the second it falls in.
    const auto seconds = floor<std::chrono::seconds>(date);
    const auto days = floor<std::chrono::days>(seconds);
    const year_month_day ymd{days};
    const hh_mm_ss<std::chrono::seconds> time{seconds - days};
    return fmt::format("{:04d}-{:02d}-{:02d}T{:02d}:{:02d}:{:02d}Z", static_cast<int>(ymd.year()),
                       static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), time.hours().count(),
                       time.minutes().count(), time.seconds().count());
}

}  // namespace

std::string WindowOperationRecord::WindowReference::label() const {
    const std::string_view trimmed = trimBlanksAndLineBreaks(title);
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
    return text::containsFolded(operation.displayName(), needle) ||
           text::containsFolded(displayName(source), needle) ||
           text::containsFolded(displayName(initiator()), needle) || text::containsFolded(windowSummary(), needle) ||
           text::containsFolded(detail.value_or(""), needle);
}

std::string WindowOperationRecord::plainTextLine() const {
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
    return os << "#" << record.id << " " << record.plainTextLine();
}

}  // namespace mosaro

std::size_t std::hash<mosaro::WindowOperationRecord::WindowReference>::operator()(
    const mosaro::WindowOperationRecord::WindowReference& r) const noexcept {
    return mosaro::hashing::hashOf(r.id, r.applicationName, r.title);
}

std::size_t std::hash<mosaro::WindowOperationRecord>::operator()(const mosaro::WindowOperationRecord& r) const noexcept {
    return mosaro::hashing::hashOf(r.id, r.date.time_since_epoch().count(), r.operation, r.source, r.windows, r.detail);
}
