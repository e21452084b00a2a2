/*
 * Combines profile bindings, the user's bind lines and unbind entries into the list that builds
 * the chord table. Id matching works on the text as written, while unbinding compares resolved
 * chords, so both use the same superKey that the table later uses.
 */
#include "core/keys/KeybindingResolver.hpp"

#include <optional>
#include <string>
#include <unordered_set>

#include "core/keys/KeyCodeTable.hpp"
#include "core/keys/KeyModifiers.hpp"
#include "core/keys/KeybindingProfile.hpp"

namespace mosaro {

namespace {

// Resolves written modifiers and a key to the table's chord number; either part failing to parse
// gives no chord instead of an error.
std::optional<std::int64_t> chordOf(std::string_view modifiers, std::string_view key, KeyModifiers superKey) {
    auto parsed = KeyModifiers::parse(modifiers, superKey);
    if (!parsed) return std::nullopt;
    auto code = KeyCodeTable::code(key);
    if (!code) return std::nullopt;
    return KeybindingTable::chord(*parsed, *code);
}

}  // namespace

std::vector<KeybindingSpec> KeybindingResolver::specs(const MosaroConfig& config) {
    const KeyModifiers superKey = config.input.modKey;

    // The user ids are collected first so each profile spec can be checked in constant time; for
    // example a user "SHIFT SUPER, S" has the id "SHIFT+SUPER|S" and removes the profile's "SUPER
    // SHIFT, S".
    std::unordered_set<std::string> userIds;
    for (const auto& spec : config.userBindings) userIds.insert(spec.id());

    std::vector<KeybindingSpec> inForce;
    for (auto& spec : KeybindingProfile::specs(config.keybinds.profile, config.keybinds)) {
        if (!userIds.contains(spec.id())) inForce.push_back(std::move(spec));
    }
    // User lines go after the profile rows in file order, so when two of them share a chord, the
    // later one wins in the table.
    inForce.insert(inForce.end(), config.userBindings.begin(), config.userBindings.end());

    // With no unbind entries, the step below would resolve every spec for nothing.
    if (config.unbound.empty()) return inForce;

    std::unordered_set<std::int64_t> unboundChords;
    for (const auto& entry : config.unbound) {
        if (auto chord = chordOf(entry.modifiers, entry.key, superKey)) unboundChords.insert(*chord);
    }
    // A spec that does not resolve has no chord and always stays, so the table can report it.
    std::erase_if(inForce, [&](const KeybindingSpec& spec) {
        auto chord = chordOf(spec.modifiers, spec.key, superKey);
        return chord && unboundChords.contains(*chord);
    });
    return inForce;
}

KeybindingTable KeybindingResolver::table(const MosaroConfig& config) {
    return KeybindingTable(specs(config), config.input.modKey);
}

}  // namespace mosaro
