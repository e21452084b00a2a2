#pragma once
// Why a key binding or a command was rejected. The description is the English message
// shown to the user and written to the log.

#include <ostream>
#include <string>

namespace mosaro {

struct KeybindingError {
    enum class Kind { unknownModifier, unknownKey, unknownDispatcher, missingArgument, invalidArgument };

    Kind kind = Kind::unknownDispatcher;
    // The offending modifier word, key name or dispatcher name (for the argument errors:
    // the dispatcher).
    std::string text;
    // The rejected argument; used by invalidArgument only.
    std::string argument;

    static KeybindingError unknownModifier(std::string modifier) { return {Kind::unknownModifier, std::move(modifier), {}}; }
    static KeybindingError unknownKey(std::string key) { return {Kind::unknownKey, std::move(key), {}}; }
    static KeybindingError unknownDispatcher(std::string dispatcher) {
        return {Kind::unknownDispatcher, std::move(dispatcher), {}};
    }
    static KeybindingError missingArgument(std::string dispatcher) {
        return {Kind::missingArgument, std::move(dispatcher), {}};
    }
    static KeybindingError invalidArgument(std::string dispatcher, std::string argument) {
        return {Kind::invalidArgument, std::move(dispatcher), std::move(argument)};
    }

    std::string description() const;

    // Same kind and canonically equivalent texts.
    bool operator==(const KeybindingError& other) const;
};

std::ostream& operator<<(std::ostream& os, const KeybindingError& error);

}  // namespace mosaro
