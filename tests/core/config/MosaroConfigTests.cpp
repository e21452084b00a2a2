/*
 * Checks MosaroConfig's default values field by field, the per-display layout lookup, how
 * layoutOptions copies section fields into LayoutOptions and clamps two of them, the text of a
 * ConfigWarning, and the helpers that turn enumerations into tokens and names. Each test reads the
 * shared defaults() or builds its own MosaroConfig, and the one that changes a value first copies
 * the defaults, so no test depends on another's state.
 */
#include <gtest/gtest.h>

#include "core/config/MosaroConfig.hpp"

namespace mosaro {
namespace {

TEST(MosaroConfig, DefaultsCarryTheDocumentedValues) {
    using C = MosaroConfig;
    // d is a reference to the shared defaults; the warning check at the end copies it before
    // changing anything.
    const MosaroConfig& d = MosaroConfig::defaults();
    // Every field written out, so that a changed default shows here.
    EXPECT_EQ(d.general, (C::General{.gapsIn = 6,
                                     .gapsOut = 12,
                                     .borderSize = 2,
                                     .layout = LayoutKind::dwindle,
                                     .workspaceCount = 10,
                                     .focusFollowsMouse = false,
                                     .singleWindowFullscreen = false,
                                     .remoteControlEnabled = true,
                                     .mcpServerEnabled = false,
                                     .hideStrategy = C::HideStrategy::offscreen,
                                     .ignoredApps = {},
                                     .configEditor = ""}));
    EXPECT_EQ(d.dwindle, (C::Dwindle{.preserveSplit = false, .splitBias = 1.0}));
    // onLeft = true is the value the template's orientation = left parses to, and ratio is the
    // value behind its mfact line.
    EXPECT_EQ(d.master, (C::Master{.newStatus = MasterNewStatus::slave,
                                   .ratio = 0.55,
                                   .onLeft = true,
                                   .alwaysCenterMaster = false,
                                   .pinned = false}));
    EXPECT_EQ(d.scrolling, (C::Scrolling{.columnWidth = 0.5, .fullscreenOnOneColumn = true}));
    EXPECT_EQ(d.decoration, (C::Decoration{.activeBorderColor = "#8AADF4",
                                           .inactiveBorderColor = "#494D64",
                                           .rounding = 10,
                                           .showFocusRing = true,
                                           .showMasterBadge = true,
                                           .masterBadgeText = "★ Master",
                                           .interactiveMasterBadge = true,
                                           .newestBorderColor = "#A6DA95"}));
    EXPECT_EQ(d.animations, (C::Animations{.enabled = true, .duration = 0.16}));
    // The template's mod_key = alt and mouse_mod_key = alt parse to KeyModifiers::option.
    EXPECT_EQ(d.input, (C::Input{.modKey = KeyModifiers::option, .mouseModKey = KeyModifiers::option}));
    EXPECT_EQ(d.keybinds, (C::Keybinds{.profile = KeybindingProfileKind::hyprland,
                                       .terminal = "x-terminal-emulator",
                                       .browser = "x-www-browser",
                                       .fileManager = "xdg-open ~",
                                       .launcher = "rofi -show drun",
                                       .editor = "gtk-launch \"$(xdg-mime query default text/plain)\"",
                                       .music = "rhythmbox"}));
    // Every collection the config file fills (window rules, per-display layouts, user bindings,
    // unbound keys), and the warnings, start empty.
    EXPECT_TRUE(d.rules.empty() && d.displayLayouts.empty() && d.userBindings.empty() && d.unbound.empty() &&
                d.warnings.empty());

    MosaroConfig withWarning = d;
    withWarning.warnings.push_back({1, "x", "m"});
    EXPECT_NE(withWarning, d);  // warnings take part in equality
}

// layout() matches the display key case-sensitively and falls back to general.layout for a key
// differing only in case, for an unknown key, and for no display at all (std::nullopt).
TEST(MosaroConfig, LayoutForDisplayMatchesKeysExactly) {
    // A default-constructed config is used; only the fields set below matter to the lookup.
    MosaroConfig c;
    c.general.layout = LayoutKind::grid;
    c.displayLayouts["dell-u2720q"] = LayoutKind::masterLeft;
    EXPECT_EQ(c.layout("dell-u2720q"), LayoutKind::masterLeft);
    EXPECT_EQ(c.layout("Dell-U2720Q"), LayoutKind::grid);
    EXPECT_EQ(c.layout(std::nullopt), LayoutKind::grid);
    EXPECT_EQ(c.layout("other"), LayoutKind::grid);
}

// The argument of layoutOptions becomes focusedIndex; called without one, focusedIndex tests
// false.
TEST(MosaroConfig, LayoutOptionsFromTheDefaults) {
    const LayoutOptions o = MosaroConfig::defaults().layoutOptions(3);
    EXPECT_EQ(o.gapsIn, 6);
    EXPECT_EQ(o.gapsOut, 12);
    EXPECT_EQ(o.focusedIndex, 3);
    EXPECT_EQ(o.masterRatio, 0.55);
    EXPECT_EQ(o.columnWidth, 0.5);
    EXPECT_EQ(o.splitBias, 1.0);
    EXPECT_TRUE(o.masterOnLeft);
    EXPECT_TRUE(o.fullscreenOnOneColumn);
    // With the defaults every switch that is off in its section arrives off in the options.
    EXPECT_FALSE(o.singleWindowFillsArea || o.preserveSplit || o.alwaysCenterMaster);
    EXPECT_FALSE(o.forcedFirstSplit || o.centeredRightCount);
    EXPECT_FALSE(MosaroConfig::defaults().layoutOptions().focusedIndex);
}

// Each field is set away from its default, so a field that layoutOptions reads from the wrong
// place, or not at all, fails; singleWindowFullscreen arrives as singleWindowFillsArea and
// master.onLeft as masterOnLeft.
TEST(MosaroConfig, LayoutOptionsCarryEverySectionField) {
    MosaroConfig c;
    c.general.gapsIn = 1;
    c.general.gapsOut = 2;
    c.general.singleWindowFullscreen = true;
    c.dwindle.preserveSplit = true;
    c.dwindle.splitBias = 1.5;
    c.master.onLeft = false;
    c.master.alwaysCenterMaster = true;
    c.scrolling.fullscreenOnOneColumn = false;
    const LayoutOptions o = c.layoutOptions();
    EXPECT_EQ(o.gapsIn, 1);
    EXPECT_EQ(o.gapsOut, 2);
    EXPECT_TRUE(o.singleWindowFillsArea);
    EXPECT_TRUE(o.preserveSplit);
    EXPECT_EQ(o.splitBias, 1.5);
    EXPECT_FALSE(o.masterOnLeft);
    EXPECT_TRUE(o.alwaysCenterMaster);
    EXPECT_FALSE(o.fullscreenOnOneColumn);
}

// layoutOptions clamps the master ratio to [0.1, 0.9] and the column width to [0.2, 1.0], while
// the config keeps the raw value; e.g. ratio 0.05 gives 0.1, ratio 1.0 gives 0.9, width 0.1 gives
// 0.2, width 1.5 gives 1.0.
TEST(MosaroConfig, RatioAndColumnWidthAreClampedOnlyInTheOptions) {
    struct Case {
        double ratio, width, expectedRatio, expectedWidth;
    };
    // The third case lies inside both ranges and must come back unchanged.
    for (const Case& k : {Case{0.05, 0.1, 0.1, 0.2}, Case{1.0, 1.5, 0.9, 1.0}, Case{0.7, 0.3, 0.7, 0.3}}) {
        MosaroConfig c;
        c.master.ratio = k.ratio;
        c.scrolling.columnWidth = k.width;
        EXPECT_EQ(c.layoutOptions().masterRatio, k.expectedRatio) << k.ratio;
        EXPECT_EQ(c.layoutOptions().columnWidth, k.expectedWidth) << k.width;
        EXPECT_EQ(c.master.ratio, k.ratio);
    }
}

TEST(MosaroConfig, WarningDescription) {
    EXPECT_EQ((ConfigWarning{0, "x", "m"}).description(), "line 0: m — “x”");
    EXPECT_EQ((ConfigWarning{12, "bind = SUPER, Foo, killactive", "Unknown key 'Foo'."}).description(),
              "line 12: Unknown key 'Foo'. — “bind = SUPER, Foo, killactive”");
}

// Tokens match case-sensitively: fromToken rejects "Hyprland" and "Float" while the lower-case
// forms parse. allCases returns three profiles in a fixed order, and the display names of the
// first and last are pinned.
TEST(MosaroConfig, EnumerationTokens) {
    EXPECT_FALSE(fromToken<KeybindingProfileKind>("Hyprland"));
    EXPECT_EQ(fromToken<KeybindingProfileKind>("omarchy"), KeybindingProfileKind::omarchy);
    const auto profiles = allCases<KeybindingProfileKind>();
    ASSERT_EQ(profiles.size(), 3u);
    EXPECT_EQ(displayName(profiles[0]), "Hyprland (original)");
    EXPECT_EQ(displayName(profiles[2]), "Custom only");
    EXPECT_EQ(summary(KeybindingProfileKind::custom),
              "Start from an empty table; every binding comes from your config file.");
    // float is a C++ keyword, so the enumerator is float_, but its config token is the bare word.
    EXPECT_EQ(configToken(MosaroConfig::WindowRule::Action::float_), "float");
    EXPECT_FALSE(fromToken<MosaroConfig::WindowRule::Action>("Float"));
    EXPECT_EQ(fromToken<MosaroConfig::HideStrategy>("minimize"), MosaroConfig::HideStrategy::minimize);
}

}  // namespace
}  // namespace mosaro
