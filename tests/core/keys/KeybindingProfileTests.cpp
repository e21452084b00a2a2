/*
 * Tests the built-in keybinding profiles and how they resolve into a KeybindingTable.
 * KeybindingProfile::specs returns the rows of a profile kind, built from fixed rows plus
 * workspaceDigits and layoutDigits, with the program settings put into the exec commands.
 * KeybindingTable binds each row's modifier text and key name to a chord, using a given modifier
 * set as SUPER. The checks pin row counts and positions, the exec texts, and which row wins when
 * two chords coincide.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/keys/KeybindingProfile.hpp"
#include "core/keys/KeybindingTable.hpp"

namespace mosaro {
namespace {

using Origin = KeybindingSpec::Origin;

// Expected row with profile origin. Modifiers and key stay as text, as a configuration writes
// them.
KeybindingSpec row(std::string mods, std::string key, Command command, std::string note) {
    return {std::move(mods), std::move(key), std::move(command), Origin::profile, std::move(note)};
}

// Every program setting distinct, so a row that runs the wrong one shows.
MosaroConfig::Keybinds markedApps() {
    MosaroConfig::Keybinds apps;
    apps.terminal = "T-term";
    apps.browser = "T-browser";
    apps.fileManager = "T-files";
    apps.launcher = "T-launch";
    apps.editor = "T-edit";
    apps.music = "T-music";
    return apps;
}

// hyprland has 56 rows, omarchy 65 and custom none. Each row has profile origin, a non-empty note
// and an id that is unique within its profile.
TEST(KeybindingProfileSpecs, CountsOriginsAndNotes) {
    const MosaroConfig::Keybinds apps;
    struct Case { KeybindingProfileKind kind; std::size_t count; };
    for (const auto& c : {Case{KeybindingProfileKind::hyprland, 56}, Case{KeybindingProfileKind::omarchy, 65},
                          Case{KeybindingProfileKind::custom, 0}}) {
        const auto specs = KeybindingProfile::specs(c.kind, apps);
        EXPECT_EQ(specs.size(), c.count) << c.kind;
        std::set<std::string> ids;
        for (const auto& spec : specs) {
            EXPECT_EQ(spec.origin, Origin::profile) << spec;
            ASSERT_TRUE(spec.note.has_value()) << spec;
            EXPECT_FALSE(spec.note->empty()) << spec;
            ids.insert(spec.id());
        }
        EXPECT_EQ(ids.size(), c.count) << "ids must be unique within " << c.kind;
    }
    // The program settings reach the rows of the chosen profile.
    EXPECT_EQ(KeybindingProfile::specs(KeybindingProfileKind::hyprland, markedApps())[0],
              row("SUPER", "Q", Command::exec("T-term"), "Terminal"));
    EXPECT_EQ(KeybindingProfile::specs(KeybindingProfileKind::omarchy, markedApps())[1],
              row("SUPER", "B", Command::exec("T-browser"), "Browser"));
}

TEST(KeybindingProfileSpecs, HyprlandRowsAtTheirPositions) {
    // In hyprland, rows 21 to 40 are the workspace digits and rows 41 to 47 the layout digits,
    // followed by four swap rows and four resize rows.
    const auto specs = KeybindingProfile::hyprlandDefaults(markedApps());
    ASSERT_EQ(specs.size(), 56u);
    struct Case { std::size_t index; KeybindingSpec expected; };
    const std::vector<Case> cases{
        {0, row("SUPER", "Q", Command::exec("T-term"), "Terminal")},
        {1, row("SUPER", "C", Command::killActive(), "Close active window")},
        {2, row("SUPER", "M", Command::exit(), "Quit Mosaro")},
        {3, row("SUPER", "E", Command::exec("T-files"), "File manager")},
        {5, row("SUPER", "R", Command::exec("T-launch"), "App launcher")},
        {6, row("SUPER", "P", Command::pseudo(), "Pseudo-tile (not supported by Mosaro)")},
        {8, row("SUPER", "left", Command::moveFocus(Direction::left), "Focus left")},
        {12, row("SUPER", "S", Command::toggleSpecialWorkspace("magic"), "Scratchpad")},
        {13, row("SUPER SHIFT", "S", Command::moveToSpecialWorkspace("magic"), "Move window to scratchpad")},
        {15, row("SUPER SHIFT", "K", Command::showKeybindings(), "Keybinding cheat sheet")},
        {16, row("SUPER", "comma", Command::openSettings(), "Mosaro settings")},
        {17, row("SUPER", "A", Command::showWindowActions(), "Fensteraktionen")},
        {19, row("SUPER SHIFT", "Return", Command::swapWithMaster(), "Dieses Fenster zum Hauptfenster machen")},
        {20, row("SUPER SHIFT", "N", Command::markNewestWindow(), "Zuletzt geöffnetes Fenster markieren")},
        {21, row("SUPER", "0", Command::workspace(WorkspaceTarget::index(10)), "Workspace 10")},
        {40, row("SUPER SHIFT", "9", Command::moveToWorkspace(WorkspaceTarget::index(9)), "Move window to workspace 9")},
        {41, row("SUPER CTRL", "1", Command::setLayout(LayoutKind::dwindle), "Layout 1: Dwindle")},
        {47, row("SUPER CTRL", "7", Command::setLayout(LayoutKind::grid), "Layout 7: Grid")},
        {48, row("SUPER SHIFT", "left", Command::swapWindow(Direction::left), "Swap left")},
        {51, row("SUPER SHIFT", "down", Command::swapWindow(Direction::down), "Swap down")},
        {52, row("SUPER CTRL", "left", Command::resizeActive(-60, 0), "Shrink width")},
        {54, row("SUPER CTRL", "up", Command::resizeActive(0, -60), "Shrink height")},
        {55, row("SUPER CTRL", "down", Command::resizeActive(0, 60), "Grow height")},
    };
    for (const auto& c : cases) EXPECT_EQ(specs[c.index], c.expected) << "row " << c.index;
}

TEST(KeybindingProfileSpecs, OmarchyRowsAtTheirPositions) {
    // In omarchy, the workspace digits fill rows 38 to 57 and the layout digits rows 58 to 64.
    const auto specs = KeybindingProfile::omarchyDefaults(markedApps());
    ASSERT_EQ(specs.size(), 65u);
    struct Case { std::size_t index; KeybindingSpec expected; };
    const std::vector<Case> cases{
        {0, row("SUPER", "Return", Command::exec("T-term"), "Terminal")},
        {1, row("SUPER", "B", Command::exec("T-browser"), "Browser")},
        {2, row("SUPER", "F", Command::exec("T-files"), "File manager")},
        {3, row("SUPER", "N", Command::exec("T-edit"), "Editor")},
        {4, row("SUPER", "M", Command::exec("T-music"), "Music")},
        {5, row("SUPER", "T", Command::exec("x-terminal-emulator -e top"), "Activity monitor")},
        {6, row("SUPER", "SPACE", Command::exec("T-launch"), "App launcher")},
        {7, row("SUPER", "W", Command::killActive(), "Close active window")},
        {11, row("SUPER SHIFT", "F", Command::fullscreen(FullscreenMode::full), "Fullscreen")},
        {12, row("SUPER", "C", Command::centerWindow(), "Center floating window")},
        {21, row("SUPER CTRL", "left", Command::resizeActive(-60, 0), "Shrink width")},
        {25, row("SUPER", "TAB", Command::workspace(WorkspaceTarget::relative(1)), "Next workspace")},
        {26, row("SUPER SHIFT", "TAB", Command::workspace(WorkspaceTarget::relative(-1)), "Previous workspace")},
        {29, row("SUPER", "K", Command::showKeybindings(), "Keybinding cheat sheet")},
        {31, row("SUPER", "ESCAPE", Command::exec("xdg-screensaver lock"), "Lock screen")},
        {32, row("SUPER SHIFT", "C", Command::reload(), "Reload configuration")},
        {33, row("SUPER SHIFT", "Q", Command::exit(), "Quit Mosaro")},
        {34, row("SUPER SHIFT", "Return", Command::swapWithMaster(), "Dieses Fenster zum Hauptfenster machen")},
        {37, row("SUPER", "O", Command::showDashboard(), "Dashboard")},
        {38, row("SUPER", "0", Command::workspace(WorkspaceTarget::index(10)), "Workspace 10")},
        {58, row("SUPER CTRL", "1", Command::setLayout(LayoutKind::dwindle), "Layout 1: Dwindle")},
        {64, row("SUPER CTRL", "7", Command::setLayout(LayoutKind::grid), "Layout 7: Grid")},
    };
    for (const auto& c : cases) EXPECT_EQ(specs[c.index], c.expected) << "row " << c.index;
}

// Program settings enter exec commands verbatim, including spaces and an empty text. Hyprland row
// 5 is the launcher.
TEST(KeybindingProfileSpecs, ProgramSettingsEnterExecTextsUnchanged) {
    MosaroConfig::Keybinds apps;
    apps.terminal = "open -a Ghostty";
    apps.launcher = "";
    const auto hypr = KeybindingProfile::hyprlandDefaults(apps);
    EXPECT_EQ(hypr[0].command, Command::exec("open -a Ghostty"));
    EXPECT_EQ(hypr[5].command, Command::exec(""));
    // The defaults of the section as they stand.
    const auto omarchy = KeybindingProfile::omarchyDefaults(MosaroConfig::Keybinds{});
    EXPECT_EQ(omarchy[0].command, Command::exec("x-terminal-emulator"));
    EXPECT_EQ(omarchy[1].command, Command::exec("x-www-browser"));
}

// Rows come in pairs per digit. Index 2·digit switches to the workspace and the next index moves
// the window there, with digit 0 meaning workspace 10. So rows 0 and 1 belong to workspace 10, and
// rows 6 and 7 to workspace 3.
TEST(KeybindingProfileDigits, WorkspaceDigitsStartWithZeroForTen) {
    const auto specs = KeybindingProfile::workspaceDigits();
    ASSERT_EQ(specs.size(), 20u);
    for (int digit = 0; digit <= 9; ++digit) {
        const int n = digit == 0 ? 10 : digit;
        const auto key = std::to_string(digit);
        const auto i = static_cast<std::size_t>(2 * digit);
        EXPECT_EQ(specs[i], row("SUPER", key, Command::workspace(WorkspaceTarget::index(n)),
                                "Workspace " + std::to_string(n)));
        EXPECT_EQ(specs[i + 1], row("SUPER SHIFT", key, Command::moveToWorkspace(WorkspaceTarget::index(n)),
                                    "Move window to workspace " + std::to_string(n)));
    }
}

// Key i+1 selects the i-th LayoutKind from allCases, so the notes must follow that order.
TEST(KeybindingProfileDigits, LayoutDigitsFollowTheLayoutOrder) {
    const auto specs = KeybindingProfile::layoutDigits();
    const std::vector<std::string> notes{"Layout 1: Dwindle",         "Layout 2: Master",    "Layout 3: Master Links",
                                         "Layout 4: Master Rechts",   "Layout 5: Centered Master",
                                         "Layout 6: Scrolling",       "Layout 7: Grid"};
    ASSERT_EQ(specs.size(), 7u);
    for (std::size_t i = 0; i < specs.size(); ++i) {
        EXPECT_EQ(specs[i], row("SUPER CTRL", std::to_string(i + 1), Command::setLayout(allCases<LayoutKind>()[i]),
                                notes[i]));
    }
}

// Key codes of the keys these checks press.
constexpr KeyCode kQ = 12, kM = 46, kW = 13, kS = 1, kReturn = 36, kLeft = 123, k1 = 18;

// Each profile is built with seven different sets as SUPER, and every row must resolve without a
// failure.
TEST(KeybindingProfileChords, EveryProfileSpecResolvesForAnyModifierKey) {
    const MosaroConfig::Keybinds apps;
    // The sets cover single modifiers, pairs and none, so both folding and non-folding cases are
    // checked.
    const KeyModifiers modKeys[] = {KeyModifiers::option,  KeyModifiers::command,
                                    KeyModifiers::control, KeyModifiers::control | KeyModifiers::option,
                                    KeyModifiers::shift,   KeyModifiers::shift | KeyModifiers::command,
                                    KeyModifiers::none};
    for (auto kind : {KeybindingProfileKind::hyprland, KeybindingProfileKind::omarchy}) {
        const auto specs = KeybindingProfile::specs(kind, apps);
        for (KeyModifiers mod : modKeys) {
            const KeybindingTable table(specs, mod);
            EXPECT_TRUE(table.failures().empty()) << kind << " " << mod;
            // Only a modifier key that includes control or shift folds SUPER CTRL and
            // SUPER SHIFT onto the plain SUPER chords.
            const bool folds = mod.contains(KeyModifiers::control) || mod.contains(KeyModifiers::shift);
            // When chords fold, a later row replaces an earlier one on the same chord, so the
            // table holds fewer bindings than there are rows.
            if (!folds) EXPECT_EQ(table.count(), specs.size()) << kind << " " << mod;
            else EXPECT_LT(table.count(), specs.size()) << kind << " " << mod;
        }
    }
}

// With option as SUPER, hyprland binds SUPER Q to the default terminal and SUPER M to quit.
// omarchy uses Return for the terminal, W to close and SHIFT Q to quit, which leaves plain SUPER Q
// unbound.
TEST(KeybindingProfileChords, KeysDoWhatEachProfilePromises) {
    const MosaroConfig::Keybinds apps;
    const auto opt = KeyModifiers::option;
    const KeybindingTable hypr(KeybindingProfile::hyprlandDefaults(apps), opt);
    EXPECT_EQ(hypr.binding(opt, kQ)->command, Command::exec("x-terminal-emulator"));
    EXPECT_EQ(hypr.binding(opt, kM)->command, Command::exit());

    const KeybindingTable omarchy(KeybindingProfile::omarchyDefaults(apps), opt);
    EXPECT_EQ(omarchy.binding(opt, kReturn)->command, Command::exec("x-terminal-emulator"));
    EXPECT_EQ(omarchy.binding(opt, kW)->command, Command::killActive());
    EXPECT_EQ(omarchy.binding(opt | KeyModifiers::shift, kQ)->command, Command::exit());
    EXPECT_FALSE(omarchy.binding(opt, kQ).has_value());
}

// With control as SUPER, SUPER CTRL left (row 52, shrink width) lands on the chord of SUPER left
// (row 8, focus left), and SUPER CTRL 1 (row 41) lands on SUPER 1 (row 23). The later row wins
// both times. control | option as SUPER folds the same way, because adding control changes
// nothing.
TEST(KeybindingProfileChords, LaterSpecWinsWhenModifierKeyFoldsChords) {
    const MosaroConfig::Keybinds apps;
    for (KeyModifiers mod : {KeyModifiers::control, KeyModifiers::control | KeyModifiers::option}) {
        const KeybindingTable table(KeybindingProfile::hyprlandDefaults(apps), mod);
        EXPECT_EQ(table.binding(mod, kLeft)->command, Command::resizeActive(-60, 0)) << mod;
        EXPECT_EQ(table.binding(mod, k1)->command, Command::setLayout(LayoutKind::dwindle)) << mod;
    }
    // With shift as SUPER, SUPER SHIFT S (row 13) overrides the scratchpad toggle at row 12, and
    // SUPER SHIFT 1 (row 24) overrides switching to workspace 1 at row 23.
    const auto shift = KeyModifiers::shift;
    const KeybindingTable table(KeybindingProfile::hyprlandDefaults(apps), shift);
    EXPECT_EQ(table.binding(shift, kS)->command, Command::moveToSpecialWorkspace("magic"));
    EXPECT_EQ(table.binding(shift, k1)->command, Command::moveToWorkspace(WorkspaceTarget::index(1)));
}

}  // namespace
}  // namespace mosaro
