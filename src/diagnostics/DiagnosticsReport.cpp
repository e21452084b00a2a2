/*
 * Implements the report's helpers: the PID text, rows that draw their identifiers from one counter
 * for the whole process, and a streamed form of a row.
 */
#include "diagnostics/DiagnosticsReport.hpp"

#include <atomic>

namespace mosaro {

std::string DiagnosticsReport::pidText(std::int64_t pid) {
    return pid > 0 ? "PID " + std::to_string(pid) : std::string("PID unbekannt");
}

DiagnosticsReport::Row DiagnosticsReport::Row::make(std::string label, std::string value, bool isWarning) {
    // Atomic, so rows made on different threads still get distinct ids; relaxed order suffices
    // because only uniqueness matters. Starting at 1 means the default id 0 is never handed out.
    static std::atomic<std::uint64_t> next{1};
    return Row{next.fetch_add(1, std::memory_order_relaxed), std::move(label), std::move(value), isWarning};
}

std::ostream& operator<<(std::ostream& os, const DiagnosticsReport::Row& row) {
    return os << "Row(" << row.label << ": " << row.value << (row.isWarning ? ", warning" : "") << ")";
}

}  // namespace mosaro
