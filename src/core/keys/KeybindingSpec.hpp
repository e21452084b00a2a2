#pragma once
// A key binding as written: modifier words, a key name and a command, from a built-in
// profile or from a bind line of the configuration file. Nothing is resolved yet.

#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "core/dispatch/Command.hpp"
#include "core/support/EnumTokens.hpp"

namespace mosaro {

struct KeybindingSpec {
    enum class Origin { profile, userConfig };

    std::string modifiers;  // as written, e.g. "SUPER SHIFT"; SUPER not yet resolved
    std::string key;        // as written, e.g. "Return", "q"
    Command command;
    Origin origin = Origin::userConfig;
    std::optional<std::string> note;  // replaces the command's summary in lists

    // The modifier words split at space, "+", "_", "|", ",", trimmed, upper-cased, sorted by
    // code point and joined by "+". Words are neither resolved nor checked.
    std::string normalizedModifiers() const;
    // normalizedModifiers, "|", the key upper-cased: the chord's identity as written.
    std::string id() const;
    // The note when present (even empty), else the command's summary.
    std::string displayDescription() const;

    // All five fields equal; texts exactly, the command by its own equality.
    bool operator==(const KeybindingSpec& other) const;
};

template <>
struct EnumTokens<KeybindingSpec::Origin> {
    static constexpr std::array<std::pair<KeybindingSpec::Origin, std::string_view>, 2> table{{
        {KeybindingSpec::Origin::profile, "profile"},
        {KeybindingSpec::Origin::userConfig, "userConfig"},
    }};
};

std::ostream& operator<<(std::ostream& os, const KeybindingSpec& spec);

}  // namespace mosaro

template <>
struct std::hash<mosaro::KeybindingSpec> {
    std::size_t operator()(const mosaro::KeybindingSpec& spec) const noexcept;
};
