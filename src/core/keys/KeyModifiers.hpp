#pragma once
// The modifier keys of a chord: shift 1, control 2, option 4, command 8, held in one
// signed 64-bit number. Any raw value can be stored; only these four bits mean anything.
//
// In configuration lines the word SUPER (and its synonyms) stands for the configured
// modifier key, which callers pass as `superKey`.

#include <cstdint>
#include <expected>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/keys/KeybindingError.hpp"

namespace mosaro {

struct KeyModifiers {
    std::int64_t rawValue = 0;

    constexpr KeyModifiers() = default;
    constexpr explicit KeyModifiers(std::int64_t raw) : rawValue(raw) {}

    static const KeyModifiers shift;
    static const KeyModifiers control;
    static const KeyModifiers option;
    static const KeyModifiers command;
    static const KeyModifiers none;

    constexpr bool isEmpty() const { return rawValue == 0; }
    // Every member of `other` is in this set (true for the empty `other`).
    constexpr bool contains(KeyModifiers other) const { return (rawValue & other.rawValue) == other.rawValue; }
    constexpr bool isSubset(KeyModifiers of) const { return of.contains(*this); }

    constexpr KeyModifiers operator|(KeyModifiers o) const { return KeyModifiers(rawValue | o.rawValue); }
    constexpr KeyModifiers operator&(KeyModifiers o) const { return KeyModifiers(rawValue & o.rawValue); }
    // Difference: the members of this set that are not in `o`.
    constexpr KeyModifiers operator-(KeyModifiers o) const { return KeyModifiers(rawValue & ~o.rawValue); }
    constexpr KeyModifiers& operator|=(KeyModifiers o) { rawValue |= o.rawValue; return *this; }
    constexpr KeyModifiers& operator&=(KeyModifiers o) { rawValue &= o.rawValue; return *this; }
    constexpr KeyModifiers& operator-=(KeyModifiers o) { rawValue &= ~o.rawValue; return *this; }
    constexpr bool operator==(const KeyModifiers&) const = default;

    // The meaningful members in the order shift, control, option, command.
    std::vector<KeyModifiers> members() const;

    // Modifier words of the configuration ("SHIFT", "CTRL", "CMD", …) to single modifiers.
    static const std::unordered_map<std::string, KeyModifiers>& namedTokens();
    // Words that stand for the configured modifier key ("SUPER", "MOD", "$MAINMOD", …).
    static const std::set<std::string, std::less<>>& superTokens();

    // The words of a modifier text: split at every one of the (ASCII) separators, each piece
    // trimmed of white space and upper-cased, empty pieces dropped. Key bindings separate by
    // space, "+", "_", "|" and ","; the configuration's modifier settings use "&" for "_".
    static constexpr std::string_view bindingSeparators = " +_|,";
    static std::vector<std::string> words(std::string_view text, std::string_view separators = bindingSeparators);

    // Reads modifier words separated by space, "+", "_", "|" or ","; no words is the empty
    // set. Fails with unknownModifier carrying the first unknown word, upper-cased.
    static std::expected<KeyModifiers, KeybindingError> parse(std::string_view text, KeyModifiers superKey);

    // The set as written in configuration lines: "SUPER" first when the set holds all of a
    // non-empty superKey, then CTRL, ALT, SHIFT, LOGO (the Super key, which SUPER does not
    // name: SUPER stands for the configured modifier) for the rest; joined by one space.
    std::string configTokens(KeyModifiers superKey) const;
    // The German names of the members joined by "+" (KeyLabel::modifiers), or "—" for the
    // empty set.
    std::string description() const;
};

inline constexpr KeyModifiers KeyModifiers::shift{1};
inline constexpr KeyModifiers KeyModifiers::control{2};
inline constexpr KeyModifiers KeyModifiers::option{4};
inline constexpr KeyModifiers KeyModifiers::command{8};
inline constexpr KeyModifiers KeyModifiers::none{0};

std::ostream& operator<<(std::ostream& os, KeyModifiers modifiers);

}  // namespace mosaro

template <>
struct std::hash<mosaro::KeyModifiers> {
    std::size_t operator()(mosaro::KeyModifiers m) const noexcept { return std::hash<std::int64_t>{}(m.rawValue); }
};
