#pragma once
// The reader of the command language: a dispatcher name and its argument text become a
// Command, or a KeybindingError says why not. Every input gives one of the two; no value
// inside a parsed Command is ever NaN or out of its range.

#include <expected>
#include <string_view>

#include "core/dispatch/Command.hpp"
#include "core/keys/KeybindingError.hpp"

namespace mosaro {

struct CommandParser {
    // Both texts are trimmed of white space; the dispatcher is lower-cased and matched
    // exactly against the known names and aliases. Pass the empty text for no argument.
    // Errors: unknownDispatcher, missingArgument, invalidArgument, carrying the trimmed,
    // lower-cased dispatcher and the trimmed argument.
    static std::expected<Command, KeybindingError> parse(std::string_view dispatcher, std::string_view argument);

    // "dispatcher, argument": the text before the first "," is the dispatcher, the rest the
    // argument (later commas stay in it); without a comma the whole text is the dispatcher.
    static std::expected<Command, KeybindingError> parseTail(std::string_view text);
};

}  // namespace mosaro
