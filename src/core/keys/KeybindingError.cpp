/*
 * Turns a rejected binding or command into its English message and compares errors for tests and
 * lookups.
 */
#include "core/keys/KeybindingError.hpp"

#include "core/support/Text.hpp"

namespace mosaro {

std::string KeybindingError::description() const {
    switch (kind) {
        case Kind::unknownModifier: return "Unknown modifier '" + text + "'. Use SUPER, SHIFT, CTRL, ALT or LOGO.";
        case Kind::unknownKey: return "Unknown key '" + text + "'.";
        case Kind::unknownDispatcher: return "Unknown dispatcher '" + text + "'.";
        case Kind::missingArgument: return "Dispatcher '" + text + "' requires an argument.";
        case Kind::invalidArgument:
            return "Dispatcher '" + text + "' cannot handle the argument '" + argument + "'.";
    }
    // Reached only for a kind value outside the enumerators; the message is then empty.
    return {};
}

bool KeybindingError::operator==(const KeybindingError& other) const {
    if (kind != other.kind || !text::canonicallyEqual(text, other.text)) return false;
    // The argument counts only for invalidArgument, so errors of other kinds with stray arguments
    // still compare equal.
    return kind != Kind::invalidArgument || text::canonicallyEqual(argument, other.argument);
}

std::ostream& operator<<(std::ostream& os, const KeybindingError& error) { return os << error.description(); }

}  // namespace mosaro
