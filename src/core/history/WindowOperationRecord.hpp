#pragma once
// One entry of the operation history: when, who, what, to which windows, and why.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/history/OperationSource.hpp"
#include "core/history/WindowOperation.hpp"
#include "core/support/WindowID.hpp"

namespace mosaro {

struct WindowOperationRecord {
    using Date = std::chrono::system_clock::time_point;

    // A window as it was when the entry was made: the window itself may be gone later.
    struct WindowReference {
        WindowID id;
        std::string applicationName;
        std::string title;  // may be empty

        // "Safari — Start (w3)", or "Finder (w7)" when the title is blank or repeats the
        // application name.
        std::string label() const;

        bool operator==(const WindowReference&) const = default;
    };

    std::int64_t id = 0;
    Date date;
    WindowOperation operation;
    OperationSource source = OperationSource::startup;
    std::vector<WindowReference> windows;
    std::optional<std::string> detail;

    OperationInitiator initiator() const { return mosaro::initiator(source); }

    // The labels of the windows joined by ", ", or "—" when there are none.
    std::string windowSummary() const;

    // Whether the query (trimmed) occurs, ignoring case and diacritics, in the operation,
    // source or initiator name, the window summary or the detail. A blank query matches all.
    bool matches(std::string_view query) const;

    // One line of the tab-separated export: UTC date to the second, initiator, source,
    // operation, window summary, detail (empty when absent); no line terminator. Tabs and
    // line breaks inside a field become spaces so that every record stays one row of six
    // columns.
    std::string plainTextLine() const;

    bool operator==(const WindowOperationRecord&) const = default;
};

std::ostream& operator<<(std::ostream& os, const WindowOperationRecord::WindowReference& reference);
std::ostream& operator<<(std::ostream& os, const WindowOperationRecord& record);

}  // namespace mosaro

template <>
struct std::hash<mosaro::WindowOperationRecord::WindowReference> {
    std::size_t operator()(const mosaro::WindowOperationRecord::WindowReference& reference) const noexcept;
};

template <>
struct std::hash<mosaro::WindowOperationRecord> {
    std::size_t operator()(const mosaro::WindowOperationRecord& record) const noexcept;
};
