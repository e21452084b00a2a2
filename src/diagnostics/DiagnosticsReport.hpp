#pragma once
// One frozen snapshot of everything needed to judge why tiling misbehaves: the build and
// where it runs from, the state of the desktop and of tiling, the configuration in force,
// the engine's window counts, the screens, the running instances, every display in detail, every window the
// engine knows and every application it leaves alone. Built by DiagnosticsCollector; a
// value that never changes once made.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "core/display/DisplayDetails.hpp"
#include "diagnostics/ApplicationInventory.hpp"
#include "diagnostics/ProcessSnapshot.hpp"
#include "platform/Clock.hpp"

namespace mosaro {

struct DiagnosticsReport {
    // "PID 4711", or "PID unbekannt" for an application without a known process (0 or less).
    static std::string pidText(std::int64_t pid);

    // One German label and value; the value is "—" when it cannot be read.
    struct Row {
        // Unique within the run; keys the row in lists.
        std::uint64_t id = 0;
        std::string label;
        std::string value;
        // The value deserves attention (drawn in orange).
        bool isWarning = false;

        // A row with a fresh identifier.
        static Row make(std::string label, std::string value, bool isWarning = false);
        bool operator==(const Row&) const = default;
    };

    platform::WallTime capturedAt;
    std::vector<ProcessSnapshot> processes;
    std::vector<Row> application;    // 7 rows
    std::vector<Row> state;          // 4 rows: window manager, compositor, tiling, autostart
    std::vector<Row> configuration;  // 7 rows
    std::vector<Row> windows;        // 8 rows
    std::vector<Row> displays;       // one per screen
    std::vector<DisplayDetails> displayDetails;
    std::vector<WindowInventoryEntry> inventory;
    std::vector<UnmanagedApplication> unmanaged;
};

std::ostream& operator<<(std::ostream& os, const DiagnosticsReport::Row& row);

}  // namespace mosaro
