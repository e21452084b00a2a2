#pragma once
// The lookup mode of the key-binding cheat sheet: which key presses are looked up, and what
// the binding table holds for one. Pure; the window decides what to do with the answer.

#include <ostream>
#include <string>
#include <variant>

#include "core/keys/KeyCodeTable.hpp"
#include "core/keys/KeyModifiers.hpp"
#include "core/keys/KeybindingTable.hpp"
#include "core/keys/UnavailableChord.hpp"

namespace mosaro {

struct ShortcutLookupResult {
    // The chord is bound: the binding's row identity, the chord's label and its action text;
    // why the chord never fires when it is unavailable, else empty.
    struct Match {
        std::string id;
        std::string label;
        std::string action;
        std::string unavailable;
        bool operator==(const Match&) const = default;
    };
    // Nothing is bound to the chord.
    struct Unbound {
        std::string label;
        bool operator==(const Unbound&) const = default;
    };

    std::variant<Match, Unbound> value;

    static ShortcutLookupResult match(std::string id, std::string label, std::string action, std::string unavailable = {}) {
        return {Match{std::move(id), std::move(label), std::move(action), std::move(unavailable)}};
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
    // meaning in every window (Super+Q quit, Super+W close, Super+M minimise) are not looked up.
    static bool isLookupCandidate(KeyModifiers modifiers, KeyCode keyCode);
    // What the table holds for exactly this chord, and whether a bound chord is among the
    // unavailable ones. Does not test candidacy.
    static ShortcutLookupResult result(KeyModifiers modifiers, KeyCode keyCode, const KeybindingTable& table,
                                       const std::vector<UnavailableChord>& unavailable = {});
    // The label every key-binding view shows for a chord, e.g. "Alt+Umschalt+Q".
    static std::string label(KeyModifiers modifiers, KeyCode keyCode);
};

}  // namespace mosaro
