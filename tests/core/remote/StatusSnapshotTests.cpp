/*
 * Checks StatusSnapshot, the status record written as JSON: its derived fields and equality, the
 * rounding of window frames, the exact encoded text, writing to a fixed file under the home
 * directory, and a strict reader. minimal and full build the two reference snapshots; the second
 * adds every optional field. StatusFile runs each test in a temporary home and feeds raw text to
 * read. The writing tests depend on that temporary home, because fileURL is checked against a path
 * inside it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/mcp/JSONValue.hpp"
#include "core/remote/StatusSnapshot.hpp"
#include "core/support/FileIO.hpp"
#include "support/TempHome.hpp"

namespace mosaro {
namespace {

namespace fs = std::filesystem;

// Leaves every optional unset, including the title, frame and display of its one window, so the
// encoding shows which keys are dropped.
StatusSnapshot minimal() {
    return StatusSnapshot("2026-01-01T10:00:00Z", true, true, false, LayoutKind::masterRight, 2, 10, {1, 2},
                          std::nullopt, 0.55, std::nullopt,
                          {StatusSnapshot::Window{.id = "w1", .app = "Terminal", .workspace = 2}});
}

// Adds each optional the encoder can emit: a visible special workspace, a last command, the MCP
// flag, displays, and a second window. That window has a negative x, a quoted non-ASCII title, a
// frame and a display index.
StatusSnapshot full() {
    StatusSnapshot s = minimal();
    s.visibleSpecial = "magic";
    s.lastCommand = "movefocus l";
    s.mcpServerEnabled = true;
    s.displays = std::vector{StatusSnapshot::Display::make(0, "Built-in", LayoutKind::grid)};
    s.windows.push_back({.id = "w2", .app = "Notes", .workspace = 1, .isMaster = true, .isFocused = true,
                         .title = "Ä \"quoted\"", .frame = StatusSnapshot::Frame{-10, 0, 800, 600}, .display = 0});
    return s;
}

class StatusFile : public testing::TempHome {
protected:
    // Writes the text verbatim to a probe file in the temporary home and returns whatever read
    // makes of it, so tests can feed edited or broken JSON.
    std::optional<StatusSnapshot> readText(const std::string& text) {
        const fs::path p = home_ / "probe.json";
        EXPECT_TRUE(fileio::writeFileAtomically(p, text));
        return StatusSnapshot::read(p);
    }
};

TEST(StatusSnapshot, InitialiserAndEquality) {
    const StatusSnapshot s = minimal();
    // schema is not a constructor argument yet reads 1. layout and layoutName are derived from
    // LayoutKind::masterRight as its token and its German display name.
    EXPECT_EQ(s.schema, 1);
    EXPECT_EQ(s.layout, "master-right");
    EXPECT_EQ(s.layoutName, "Master Rechts");
    EXPECT_EQ(s, minimal());
    StatusSnapshot later = minimal();
    later.generatedAt = "2026-01-01T10:00:01Z";
    EXPECT_NE(s, later);
    // A NaN ratio makes a snapshot unequal even to itself, so equality compares the double with ==
    // and not by its bits.
    StatusSnapshot nan = minimal();
    nan.masterRatio = std::nan("");
    EXPECT_NE(nan, nan);
}

// Worked example: 10.5 rounds to 11, -0.5 to -1, 99.5 to 100 and 0.49 to 0. A negative size moves
// the origin: x 100 with width -50 becomes x 50 with width 50, and y 100 with height -20 becomes y
// 80 with height 20. NaN, or a size too large for the integer frame, gives no frame.
TEST(StatusSnapshot, FrameFromRectangleRoundsHalfAwayFromZero) {
    EXPECT_EQ(StatusSnapshot::Frame::from({10.5, -0.5, 99.5, 0.49}), (StatusSnapshot::Frame{11, -1, 100, 0}));
    EXPECT_EQ(StatusSnapshot::Frame::from({100, 100, -50, -20}), (StatusSnapshot::Frame{50, 80, 50, 20}));
    EXPECT_EQ(StatusSnapshot::Frame::from({std::nan(""), 0, 1, 1}), std::nullopt);
    EXPECT_EQ(StatusSnapshot::Frame::from({0, 0, 1e300, 1}), std::nullopt);
}

TEST(StatusSnapshot, EncodesSortedPrettyAndLeavesAbsentOptionalsOut) {
    const auto text = minimal().encoded();
    ASSERT_TRUE(text);
    // Keys appear in byte order at every level with two-space indentation and no trailing newline.
    // The optionals unset in minimal, and the window's title, frame and display, are left out
    // rather than written as null.
    EXPECT_EQ(*text,
              "{\n"
              "  \"accessibilityGranted\": true,\n"
              "  \"activeWorkspace\": 2,\n"
              "  \"generatedAt\": \"2026-01-01T10:00:00Z\",\n"
              "  \"isEnabled\": true,\n"
              "  \"layout\": \"master-right\",\n"
              "  \"layoutName\": \"Master Rechts\",\n"
              "  \"masterRatio\": 0.55,\n"
              "  \"occupiedWorkspaces\": [\n    1,\n    2\n  ],\n"
              "  \"remoteControlEnabled\": false,\n"
              "  \"schema\": 1,\n"
              "  \"windows\": [\n"
              "    {\n"
              "      \"app\": \"Terminal\",\n"
              "      \"id\": \"w1\",\n"
              "      \"isFloating\": false,\n"
              "      \"isFocused\": false,\n"
              "      \"isFullscreen\": false,\n"
              "      \"isMaster\": false,\n"
              "      \"workspace\": 2\n"
              "    }\n"
              "  ],\n"
              "  \"workspaceCount\": 10\n"
              "}");
    StatusSnapshot bad = minimal();
    // JSON has no infinity, so a non-finite ratio makes encoding fail instead of producing text.
    bad.masterRatio = INFINITY;
    EXPECT_FALSE(bad.encoded());
}

TEST_F(StatusFile, WriteCreatesDirectoryReplacesFileAndReadsBack) {
    const fs::path file = home_ / ".config" / "mosaro" / "status.json";
    // fileURL follows the home directory, which the fixture points at a temporary one.
    EXPECT_EQ(StatusSnapshot::fileURL(), file);
    ASSERT_TRUE(full().write());
    EXPECT_EQ(StatusSnapshot::read(file), full());
    ASSERT_TRUE(minimal().write());
    EXPECT_EQ(StatusSnapshot::read(file), minimal());
    EXPECT_EQ(*fileio::readFile(file), *minimal().encoded() + "\n");  // a text file ends its last line
    // A failed encode leaves the previous file in place.
    StatusSnapshot bad = full();
    bad.masterRatio = NAN;
    EXPECT_FALSE(bad.write());
    EXPECT_EQ(StatusSnapshot::read(file), minimal());
    // Exactly one entry remains in the directory, so the failed write leaves no temporary file
    // beside status.json.
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
}

TEST_F(StatusFile, ReadingIsStrictAndTotal) {
    const std::string base = *full().encoded();
    // Replaces only the first match and flags a search text that base does not contain, so a case
    // cannot silently test the unedited file.
    auto edited = [&](const std::string& from, const std::string& to) {
        std::string text = base;
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    // Readable: nulls for optionals, unknown keys at any level, other schemas, whole doubles.
    struct Good {
        std::string text;
        std::function<void(const StatusSnapshot&)> check;
    };
    // Each replaced object is moved under an unknown key x rather than deleted. This keeps the
    // JSON well-formed while the known key becomes null, since unknown keys are ignored.
    const Good good[] = {
        {edited("\"lastCommand\": \"movefocus l\"", "\"lastCommand\": null"),
         [](const StatusSnapshot& s) { EXPECT_EQ(s.lastCommand, std::nullopt); }},
        {edited("\"displays\": [", "\"extra\": {\"x\": [1]}, \"displays\": ["),
         [](const StatusSnapshot& s) { EXPECT_EQ(s, full()); }},
        {edited("\"app\": \"Notes\",", "\"app\": \"Notes\", \"unknown\": 1,"),
         [](const StatusSnapshot& s) { EXPECT_EQ(s, full()); }},
        {edited("\"schema\": 1", "\"schema\": 2"), [](const StatusSnapshot& s) { EXPECT_EQ(s.schema, 2); }},
        {edited("\"masterRatio\": 0.55", "\"masterRatio\": 1"),
         [](const StatusSnapshot& s) { EXPECT_EQ(s.masterRatio, 1.0); }},
        {edited("\"frame\": {", "\"title\": null, \"frame\": null, \"x\": {"),
         [](const StatusSnapshot& s) { EXPECT_EQ(s.windows[1].frame, std::nullopt); }},
    };
    for (const auto& g : good) {
        const auto s = readText(g.text);
        ASSERT_TRUE(s) << g.text;
        g.check(*s);
    }
    // Each text differs from a readable file in one place: a required key is missing; an integer
    // field gets a fraction, an out-of-range value or a string; a type is swapped; a boolean sits
    // in the workspace list; an object stands where the displays array belongs; or a display key
    // is misspelled. The last three are a top-level array, empty text and the first half of the
    // file.
    const std::string bad[] = {
        edited("\"schema\": 1,", ""),
        edited("\"workspaceCount\": 10", "\"workspaceCount\": 10.5"),
        edited("\"workspaceCount\": 10", "\"workspaceCount\": 1e300"),
        edited("\"workspaceCount\": 10", "\"workspaceCount\": \"10\""),
        edited("\"isEnabled\": true", "\"isEnabled\": 1"),
        edited("\"masterRatio\": 0.55", "\"masterRatio\": \"0.55\""),
        edited("\"lastCommand\": \"movefocus l\"", "\"lastCommand\": 5"),
        edited("\"height\": 600", "\"height\": 600.25"),
        edited("\"occupiedWorkspaces\": [", "\"occupiedWorkspaces\": [true, "),
        edited("\"displays\": [", "\"displays\": {}, \"x\": ["),
        edited("\"name\": \"Built-in\"", "\"nam\": \"Built-in\""),
        // A bad window spoils the whole file, as a bad top-level value does.
        edited("\"app\": \"Notes\",", ""),
        edited("\"isMaster\": true", "\"isMaster\": 1"),
        edited("\"display\": 0", "\"display\": 1.5"),
        edited("\"frame\": {", "\"frame\": 5, \"x\": {"),
        edited("\"isFloating\": false,", ""),
        "[]",
        "",
        base.substr(0, base.size() / 2),
    };
    // Each of these failures gives nullopt, with no reason attached.
    for (const auto& text : bad) EXPECT_EQ(readText(text), std::nullopt) << text;
    EXPECT_EQ(StatusSnapshot::read(home_ / "missing.json"), std::nullopt);
    // A missing file and a directory also read as absent rather than failing in some other way.
    EXPECT_EQ(StatusSnapshot::read(home_), std::nullopt);  // a directory
}

}  // namespace
}  // namespace mosaro
