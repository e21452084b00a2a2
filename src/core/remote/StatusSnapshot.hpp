#pragma once
// The application's published state, stored as status.json beside the configuration file.
// The application writes it; the MCP server program reads it to answer questions, so the
// file form is an interface: keys are the field names, absent optionals are left out,
// keys are sorted at every level, and reading is strict (anything off gives no status).

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/layout/LayoutKind.hpp"
#include "core/support/Geometry.hpp"

namespace mosaro {

class JSONValue;

struct StatusSnapshot {
    static constexpr std::int64_t currentSchema = 1;

    // A rectangle in whole points, global coordinates, origin top-left.
    struct Frame {
        std::int64_t x = 0;
        std::int64_t y = 0;
        std::int64_t width = 0;
        std::int64_t height = 0;

        // The rectangle with non-negative extent, each value rounded half away from zero.
        // nullopt for a rectangle with a non-finite value or one beyond the 64-bit range.
        static std::optional<Frame> from(const Rect& rect);

        bool operator==(const Frame&) const = default;
    };

    struct Window {
        std::string id = {};
        std::string app = {};
        std::int64_t workspace = 0;
        bool isMaster = false;
        bool isFocused = false;
        bool isFloating = false;
        bool isFullscreen = false;
        std::optional<std::string> title = std::nullopt;
        std::optional<Frame> frame = std::nullopt;
        std::optional<std::int64_t> display = std::nullopt;

        // The window's object as the status file and the MCP window list write it.
        JSONValue json() const;

        bool operator==(const Window&) const = default;
    };

    struct Display {
        std::int64_t index = 0;
        std::string name;
        std::string layout;  // a layout token

        static Display make(std::int64_t index, std::string name, LayoutKind layout);

        bool operator==(const Display&) const = default;
    };

    std::int64_t schema = currentSchema;
    std::string generatedAt;
    bool isEnabled = false;
    bool accessibilityGranted = false;
    bool remoteControlEnabled = false;
    std::string layout;
    std::string layoutName;
    std::int64_t activeWorkspace = 0;
    std::int64_t workspaceCount = 0;
    std::vector<std::int64_t> occupiedWorkspaces;
    std::optional<std::string> visibleSpecial;
    double masterRatio = 0;
    std::optional<std::string> lastCommand;
    std::vector<Window> windows;
    std::optional<bool> mcpServerEnabled;
    std::optional<std::vector<Display>> displays;

    StatusSnapshot() = default;
    // Schema 1; `layout` stored as its token and its display name.
    StatusSnapshot(std::string generatedAt, bool isEnabled, bool accessibilityGranted,
                   bool remoteControlEnabled, LayoutKind layout, std::int64_t activeWorkspace,
                   std::int64_t workspaceCount, std::vector<std::int64_t> occupiedWorkspaces,
                   std::optional<std::string> visibleSpecial, double masterRatio,
                   std::optional<std::string> lastCommand, std::vector<Window> windows,
                   std::optional<bool> mcpServerEnabled = std::nullopt,
                   std::optional<std::vector<Display>> displays = std::nullopt);

    // `masterRatio` compares as a number: a NaN ratio never equals.
    bool operator==(const StatusSnapshot&) const = default;

    // The configuration directory followed by "status.json".
    static std::filesystem::path fileURL();

    // The JSON tree of the file form (absent optionals left out).
    JSONValue json() const;
    // Pretty-printed JSON with sorted keys; fails only for a non-finite master ratio.
    std::expected<std::string, std::string> encoded() const;
    // Creates the configuration directory and replaces status.json atomically, readable by
    // its owner only (mode 0600, less the umask).
    std::expected<void, std::string> write() const;
    // The same into another directory (created when missing).
    std::expected<void, std::string> write(const std::filesystem::path& directory) const;

    // Decodes the file form; nullopt for anything that does not match it exactly.
    static std::optional<StatusSnapshot> decode(const JSONValue& json);
    // Reads a status file; nullopt on any failure (missing, unreadable, not a regular file,
    // larger than fileio::readFile allows, undecodable).
    static std::optional<StatusSnapshot> read(const std::filesystem::path& location);
};

std::ostream& operator<<(std::ostream& os, const StatusSnapshot& snapshot);

}  // namespace mosaro
