/*
 * Checks how KeybindingResolver merges a layout profile's default bindings with the user's config
 * lines and unbind entries. specs() lists the profile specs first and the user lines after them in
 * file order, drops a profile spec whose id equals a user line's id, and drops every spec an
 * unbind entry resolves to the same chord as. table() resolves that list into a KeybindingTable,
 * where a later spec for one chord replaces an earlier one. The tests build configs with
 * configWith and user, then compare spec lists, chord lookups, counts and failures. In these
 * expectations the hyprland profile gives 56 specs, and SUPER resolves to option unless
 * input.modKey is changed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/config/ConfigParser.hpp"
#include "core/config/DefaultConfigTemplate.hpp"
#include "core/keys/KeybindingProfile.hpp"
#include "core/keys/KeybindingResolver.hpp"

namespace mosaro {
namespace {

// Key codes for Q and W as the table resolves them; the lookups below use them with opt.
constexpr KeyCode kQ = 12, kW = 13;
// Under the default modifier key SUPER resolves to option, so SUPER lines are looked up with this
// modifier.
const KeyModifiers opt = KeyModifiers::option;

// Builds a spec as if read from the user's config, with no note, so it differs from a profile spec
// with the same text only by origin.
KeybindingSpec user(std::string mods, std::string key, Command command) {
    return {std::move(mods), std::move(key), std::move(command), KeybindingSpec::Origin::userConfig, std::nullopt};
}

// Starts from a default-constructed MosaroConfig and sets only the profile, user lines and unbind
// entries; every other field, such as input.modKey, keeps its default.
MosaroConfig configWith(KeybindingProfileKind profile, std::vector<KeybindingSpec> bindings,
                        std::vector<UnboundKey> unbound = {}) {
    MosaroConfig config;
    config.keybinds.profile = profile;
    config.userBindings = std::move(bindings);
    config.unbound = std::move(unbound);
    return config;
}

TEST(KeybindingResolverSpecs, ProfileFirstThenUserLinesInFileOrder) {
    const auto config = configWith(KeybindingProfileKind::omarchy,
                                   {user("SUPER", "F12", Command::reload()), user("CMD", "F11", Command::exit())});
    const auto specs = KeybindingResolver::specs(config);
    // omarchyDefaults takes the keybinds section, so the expected list is rebuilt from the same
    // config instead of being written out.
    auto expected = KeybindingProfile::omarchyDefaults(config.keybinds);
    expected.push_back(config.userBindings[0]);
    expected.push_back(config.userBindings[1]);
    EXPECT_EQ(specs, expected);
}

TEST(KeybindingResolverSpecs, SameIdDropsTheProfileSpec) {
    // "super" and "q" normalize to the id SUPER|Q, which is the same id as the profile's binding.
    const auto config = configWith(KeybindingProfileKind::hyprland, {user("super", "q", Command::reload())});
    const auto specs = KeybindingResolver::specs(config);
    // The profile spec is dropped and the user line is added, so the count stays at the profile's
    // 56.
    EXPECT_EQ(specs.size(), 56u);
    EXPECT_EQ(specs.back(), config.userBindings[0]);
    // Every spec before the last must lack that id; the last is the user line itself.
    for (std::size_t i = 0; i + 1 < specs.size(); ++i) EXPECT_NE(specs[i].id(), "SUPER|Q") << specs[i];

    const auto table = KeybindingResolver::table(config);
    EXPECT_EQ(table.binding(opt, kQ)->spec, config.userBindings[0]);
    EXPECT_TRUE(table.failures().empty());
}

TEST(KeybindingResolverSpecs, SameChordWrittenDifferentlyKeepsBothAndUserWins) {
    const auto config = configWith(KeybindingProfileKind::hyprland, {user("ALT", "Q", Command::reload())});
    const auto specs = KeybindingResolver::specs(config);
    // ALT|Q and SUPER|Q are different ids, so both specs survive: 56 profile specs plus 1 user
    // spec gives 57.
    EXPECT_EQ(specs.size(), 57u);
    EXPECT_EQ(specs.front().id(), "SUPER|Q");

    const auto table = KeybindingResolver::table(config);
    // Both specs resolve to option+Q in the table, and the later user spec replaces the profile
    // one, which leaves 56 chords.
    EXPECT_EQ(table.count(), 56u);
    EXPECT_EQ(table.binding(opt, kQ)->command, Command::reload());
}

TEST(KeybindingResolverSpecs, LaterUserLineForTheSameChordWins) {
    const auto config = configWith(KeybindingProfileKind::custom,
                                   {user("SUPER", "W", Command::reload()), user("ALT", "w", Command::exit())});
    const auto table = KeybindingResolver::table(config);
    ASSERT_EQ(table.bindings().size(), 1u);
    EXPECT_EQ(table.binding(opt, kW)->command, Command::exit());
}

TEST(KeybindingResolverUnbind, RemovesEveryResolvableSpecOfTheChord) {
    struct Case { UnboundKey entry; bool removes; };
    const std::vector<Case> cases{
        {{"SUPER", "Q"}, true},
        {{"ALT", "q"}, true},          // the same chord written with the resolved modifier
        {{"SUPER", "NOPE"}, false},    // no key code: adds nothing
        {{"SUPER FOO", "Q"}, false},   // bad modifier: adds nothing
        {{"SUPER SHIFT", "Q"}, false}, // another chord
    };
    for (const auto& c : cases) {
        const auto config =
            configWith(KeybindingProfileKind::hyprland, {user("ALT", "Q", Command::reload())}, {c.entry});
        const auto specs = KeybindingResolver::specs(config);
        const auto table = KeybindingResolver::table(config);
        // A matching unbind removes both the profile SUPER Q and the user ALT Q (57 - 2 = 55). An
        // entry that can't be resolved, or that names another chord, removes nothing (57).
        EXPECT_EQ(specs.size(), c.removes ? 55u : 57u) << c.entry;
        EXPECT_EQ(table.binding(opt, kQ).has_value(), !c.removes) << c.entry;
        // An unbind entry that can't be resolved is not reported as a table failure.
        EXPECT_TRUE(table.failures().empty()) << c.entry;
    }
}

TEST(KeybindingResolverUnbind, FollowsTheConfiguredModifierKey) {
    auto config = configWith(KeybindingProfileKind::hyprland, {}, {{"CMD", "Q"}});
    // With the default modifier key, CMD Q is a different chord from SUPER Q, so the profile
    // binding stays.
    EXPECT_TRUE(KeybindingResolver::table(config).binding(opt, kQ).has_value());
    config.input.modKey = KeyModifiers::command;
    const auto table = KeybindingResolver::table(config);
    EXPECT_FALSE(table.binding(KeyModifiers::command, kQ).has_value());
    // Once SUPER also means command, only the profile's SUPER Q matches the entry: 56 - 1 = 55.
    EXPECT_EQ(table.count(), 55u);
}

TEST(KeybindingResolverUnbind, UnresolvableSpecsStayForTheTableToReport) {
    const auto broken = user("SUPER", "Entr", Command::reload());
    const auto config = configWith(KeybindingProfileKind::custom, {broken, user("SUPER", "W", Command::exit())},
                                   {{"SUPER", "W"}});
    // The unbind removes the SUPER W line, but the broken line can't be matched to any chord, so
    // it stays in the list.
    EXPECT_EQ(KeybindingResolver::specs(config), std::vector<KeybindingSpec>{broken});
    const auto table = KeybindingResolver::table(config);
    // The broken spec yields no binding, so nothing is bound at all.
    EXPECT_EQ(table.count(), 0u);
    ASSERT_EQ(table.failures().size(), 1u);
    EXPECT_EQ(table.failures()[0].spec, broken);
    EXPECT_EQ(table.failures()[0].error, KeybindingError::unknownKey("Entr"));
}

TEST(KeybindingResolverTable, CustomWithoutUserLinesIsEmpty) {
    const auto table = KeybindingResolver::table(configWith(KeybindingProfileKind::custom, {}));
    EXPECT_EQ(table.count(), 0u);
    EXPECT_TRUE(table.failures().empty());
    EXPECT_FALSE(table.binding(opt, kQ).has_value());
    EXPECT_FALSE(table.binding(KeyModifiers::none, kQ).has_value());
}

TEST(KeybindingResolverTable, DefaultConfigurationResolvesTheHyprlandProfile) {
    // The defaults select the hyprland profile with no user lines, so the count is the profile's
    // 56.
    const auto table = KeybindingResolver::table(MosaroConfig::defaults());
    EXPECT_EQ(table.count(), 56u);
    EXPECT_TRUE(table.failures().empty());
    EXPECT_EQ(table.binding(opt, kQ)->command, Command::exec("x-terminal-emulator"));
}

TEST(KeybindingResolverTable, DefaultConfigurationTextResolvesWithoutFailures) {
    const auto config = ConfigParser{}.parse(DefaultConfigTemplate::contents);
    EXPECT_TRUE(config.warnings.empty());
    const auto table = KeybindingResolver::table(config);
    EXPECT_TRUE(table.failures().empty());
    // Equal counts with no failures mean every spec from the default template got its own chord,
    // and none replaced another.
    EXPECT_EQ(table.count(), KeybindingResolver::specs(config).size());
}

}  // namespace
}  // namespace mosaro
