/*
 * Pins down the default configuration template in three ways: its shape as text (UTF-8, a final
 * line feed, an exact line count, no tabs or trailing blanks, rule and heading lines at fixed
 * places), the exact wording of every line that carries a setting, and the value it parses to.
 * lfLines gives each test the same 1-based view of the lines, and the tests reach them through
 * lines[n - 1]. The parse test ties the template to MosaroConfig::defaults(), so a default changed
 * in only one of the two places fails here.
 */
#include <gtest/gtest.h>

#include <map>

#include "core/config/ConfigParser.hpp"
#include "core/config/DefaultConfigTemplate.hpp"
#include "core/support/Text.hpp"

namespace mosaro {
namespace {

// Splits only at '\n' and keeps every piece, including the empty one after a trailing line feed;
// e.g. "a\nb\n" gives {"a", "b", ""}, and "" gives {""}, so the result is never an empty vector.
std::vector<std::string> lfLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t lf = text.find('\n', start);
        // With no further line feed, npos as the length takes the rest of the text.
        lines.emplace_back(text.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start));
        if (lf == std::string_view::npos) return lines;
        start = lf + 1;
    }
}

TEST(DefaultConfigTemplate, SizeAndLineShape) {
    const std::string_view text = DefaultConfigTemplate::contents;
    EXPECT_TRUE(text::isValidUtf8(text));
    // The last line ends like every other: `echo 'bind = …' >> mosaro.conf` starts a line.
    ASSERT_EQ(text.back(), '\n');
    // The character before the final line feed must not be another line feed, so the template does
    // not end with an empty line.
    EXPECT_NE(text[text.size() - 2], '\n');
    std::vector<std::string> lines = lfLines(text);
    // Because the text ends with '\n', lfLines yields one trailing empty piece; dropping it leaves
    // exactly one entry per real line.
    ASSERT_EQ(lines.back(), "");
    lines.pop_back();
    ASSERT_EQ(lines.size(), 235u);
    EXPECT_EQ(text::splitLines(text.substr(0, text.size() - 1)).size(), 235u);  // no other line break hides in it
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // Messages report 1-based line numbers, the way an editor counts them.
        EXPECT_EQ(line.find('\t'), std::string::npos) << "tab on line " << i + 1;
        EXPECT_TRUE(line.empty() || line.back() != ' ') << "blank at the end of line " << i + 1;
    }
    // A rule line is "# " followed by 73 box-drawing characters, 75 graphemes in all but far more
    // bytes, since each ─ takes several bytes in UTF-8.
    std::string rule = "# ";
    for (int i = 0; i < 73; ++i) rule += "─";
    // The numbers are 1-based line numbers; n - 1 turns each into an index.
    for (const int n : {1, 8, 190, 216, 223, 226}) EXPECT_EQ(lines[n - 1], rule) << n;
    EXPECT_EQ(text::graphemeCount(lines[59]), 74u);
    EXPECT_TRUE(lines[59].starts_with("# ── Layout je Bildschirm ─"));
    EXPECT_EQ(text::graphemeCount(lines[70]), 74u);
    EXPECT_TRUE(lines[70].starts_with("# ── Layout-spezifische Optionen ─"));
}

// Compares the template against a map from 1-based line number to exact text, so moving, adding or
// reformatting a setting fails with the line it happened on.
TEST(DefaultConfigTemplate, EverySettingLineStandsWhereItBelongs) {
    const std::map<int, std::string_view> expected{
        {10, "general {"},
        {12, "    gaps_in  = 6"},
        {13, "    gaps_out = 12"},
        {16, "    border_size = 2"},
        {19, "    layout = dwindle"},
        {22, "    workspace_count = 10"},
        {25, "    focus_follows_mouse = false"},
        {32, "    single_window_fullscreen = false"},
        {37, "    remote_control = true"},
        {42, "    mcp_server = false"},
        {47, "    hide_strategy = offscreen"},
        {51, "    ignore_apps ="},
        {57, "    config_editor ="},
        {58, "}"},
        {68, "displays {"},
        {69, "}"},
        {73, "dwindle {"},
        {77, "    preserve_split = false"},
        {81, "    split_bias = 1.0"},
        {82, "}"},
        {84, "master {"},
        {89, "    new_status = slave"},
        {92, "    mfact = 0.55"},
        {97, "    orientation = left"},
        {102, "    always_center_master = false"},
        {107, "    pinned = false"},
        {108, "}"},
        {110, "scrolling {"},
        {112, "    column_width = 0.5"},
        {115, "    fullscreen_on_one_column = true"},
        {116, "}"},
        {118, "decoration {"},
        {119, "    active_border_color   = #8AADF4"},
        {122, "    inactive_border_color = #494D64"},
        {123, "    rounding              = 10"},
        {127, "    show_focus_ring       = true"},
        {133, "    master_badge          = true"},
        {134, "    master_badge_text     = ★ Master"},
        {144, "    master_badge_interactive = true"},
        {149, "    newest_border_color   = #A6DA95"},
        {150, "}"},
        {152, "animations {"},
        {154, "    enabled = true"},
        {156, "    duration = 0.16"},
        {157, "}"},
        {159, "input {"},
        {166, "    mod_key = alt"},
        {170, "    mouse_mod_key = alt"},
        {171, "}"},
        {173, "keybinds {"},
        {177, "    profile = hyprland"},
        {182, "    terminal     = x-terminal-emulator"},
        {183, "    browser      = x-www-browser"},
        {184, "    file_manager = xdg-open ~"},
        {185, "    launcher     = rofi -show drun"},
        {186, "    editor       = gtk-launch \"$(xdg-mime query default text/plain)\""},
        {187, "    music        = rhythmbox"},
        {188, "}"},
        {228, "windowrule = float, gnome-calculator"},
        {229, "windowrule = float, Pavucontrol"},
        {230, "windowrule = float, XCalc"},
        {235, "windowrule = center, thunderbird"},
    };
    std::vector<std::string> lines = lfLines(DefaultConfigTemplate::contents);
    lines.pop_back();  // after the final line feed
    // Guards every fixed index used below, up to lines[230].
    ASSERT_EQ(lines.size(), 235u);
    // Exactly these lines carry content once comments are stripped; all others are
    // empty or comments.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        const auto it = expected.find(n);
        if (it != expected.end()) {
            // Listed lines must match byte for byte, including indentation and the column
            // alignment of the '=' signs.
            EXPECT_EQ(lines[i], it->second) << "line " << n;
        } else {
            EXPECT_TRUE(text::isBlank(ConfigParser::stripComment(lines[i]))) << "line " << n << ": " << lines[i];
        }
    }
    // These lines must also contain a '#', so each is a comment rather than a blank line; the
    // strip check above alone would accept either.
    for (const int n : {11, 15, 18, 21, 24, 91, 111, 114, 155, 179, 192, 200, 218, 221, 224, 231}) {
        EXPECT_TRUE(lines[n - 1].find('#') != std::string::npos) << "comment expected on line " << n;
    }
    EXPECT_EQ(lines[17], "    # dwindle | master | master-left | master-right | centered | scrolling | grid");
    EXPECT_EQ(lines[230], "# windowrule = workspace, thunderbird, 4");
    EXPECT_EQ(lines[2], "#  ~/.config/mosaro/mosaro.conf");
}

// Parsing must give no warnings and exactly the defaults plus the template's four window rules;
// streaming parsed into the message prints the whole config when the check fails.
TEST(DefaultConfigTemplate, ParsesToTheDefaultsPlusItsNamedDifferences) {
    const MosaroConfig parsed = ConfigParser{}.parse(DefaultConfigTemplate::contents);
    EXPECT_TRUE(parsed.warnings.empty()) << parsed;
    MosaroConfig expected = MosaroConfig::defaults();
    using Action = MosaroConfig::WindowRule::Action;
    expected.rules = {{Action::float_, "gnome-calculator", std::nullopt},
                      {Action::float_, "Pavucontrol", std::nullopt},
                      {Action::float_, "XCalc", std::nullopt},
                      {Action::center, "thunderbird", std::nullopt}};
    EXPECT_EQ(parsed, expected);
}

}  // namespace
}  // namespace mosaro
