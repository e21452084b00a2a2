#pragma once
// The lookup mode of the key-binding cheat sheet: which key presses are looked up, and what
// the binding table holds for one. Pure; the window decides what to do with the answer.

#include <ostream>
#include <string>
#include <variant>

#include "core/keys/KeyCodeTable.hpp"
#include "core/keys/KeyModifiers.hpp"
#include "core/keys/KeybindingTable.hpp"

namespace mosaro {

struct ShortcutLookupResult {
    // The chord is bound: the binding's row identity, the chord's label and its action text.
    struct Match {
        std::string id;
        std::string label;
        std::string action;
        bool operator==(const Match&) const = default;
    };
    // Nothing is bound to the chord.
    struct Unbound {
        std::string label;
        bool operator==(const Unbound&) const = default;
    };

    std::variant<Match, Unbound> value;

    static ShortcutLookupResult match(std::string id, std::string label, std::string action) {
        return {Match{std::move(id), std::move(label), std::move(action)}};
    }
    static ShortcutLookupResult unbound(std::string label) { return {Unbound{std::move(label)}}; }

    const Match* asMatch() const { return std::get_if<Match>(&value); }
    bool isUnbound() const { return std::holds_alternative<Unbound>(value); }
    const std::string& label() const;

    bool operator==(const ShortcutLookupResult&) const = default;
};

std::ostream& operator<<(std::ostream& os, const ShortcutLookupResult& result);

struct ShortcutLookup {
    // Plain typing (no modifier) and the three command chords that keep their ordinary
    // meaning in every window (⌘Q quit, ⌘W close, ⌘M minimise) are not looked up.
    static bool isLookupCandidate(KeyModifiers modifiers, KeyCode keyCode);
    // What the table holds for exactly this chord. Does not test candidacy.
    static ShortcutLookupResult result(KeyModifiers modifiers, KeyCode keyCode, const KeybindingTable& table);
    // The label every key-binding view shows for a chord: the modifier symbols followed
    // directly by the key's label, e.g. "⌥⇧Q".
    static std::string label(KeyModifiers modifiers, KeyCode keyCode);
};

}  // namespace mosaro
