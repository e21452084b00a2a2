#pragma once
// The mosaro:// URLs that hand the running application one command: writing a Command into
// a URL, reading one back, and the sender a URL claims to come from.
//
// Writing percent-encodes every character outside the unreserved set (letters, digits,
// "-", ".", "_", "~") in the path and in query values, so that no argument can add query
// items of its own (an "&via=..." inside an argument stays part of the argument).

#include <expected>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/dispatch/Command.hpp"
#include "core/keys/KeybindingError.hpp"
#include "core/support/EnumTokens.hpp"

namespace mosaro {

struct RemoteControlError {
    enum class Kind { unsupportedScheme, unknownEndpoint, dispatcher, missingDispatcher };

    Kind kind = Kind::missingDispatcher;
    std::string text;            // unsupportedScheme: the scheme; unknownEndpoint: the host
    KeybindingError dispatcherError;  // dispatcher only

    static RemoteControlError unsupportedScheme(std::string scheme) { return {Kind::unsupportedScheme, std::move(scheme), {}}; }
    static RemoteControlError unknownEndpoint(std::string host) { return {Kind::unknownEndpoint, std::move(host), {}}; }
    static RemoteControlError dispatcher(KeybindingError error) { return {Kind::dispatcher, {}, std::move(error)}; }
    static RemoteControlError missingDispatcher() { return {Kind::missingDispatcher, {}, {}}; }

    // The text the URL gate logs (German; a parser error passes through unchanged).
    std::string description() const;

    bool operator==(const RemoteControlError& other) const;
};

std::ostream& operator<<(std::ostream& os, const RemoteControlError& error);

struct RemoteControl {
    static constexpr std::string_view scheme = "mosaro";
    static constexpr std::string_view dispatchEndpoint = "dispatch";
    static constexpr std::string_view argumentKey = "arg";
    static constexpr std::string_view commandKey = "command";
    static constexpr std::string_view originKey = "via";

    enum class Origin { remoteControl, mcp };

    // The URL carrying the command, as absolute text.
    static std::string url(const Command& command, Origin origin);
    static std::string urlString(const Command& command) { return url(command, Origin::remoteControl); }

    // The origin a URL claims; never fails.
    static Origin origin(std::string_view url);
    // The command a URL carries, or why it is refused.
    static std::expected<Command, RemoteControlError> command(std::string_view url);

    // The commands offered to MCP clients before the policy filters them (57).
    static std::vector<Command> featuredCommands();
};

template <>
struct EnumTokens<RemoteControl::Origin> {
    static constexpr std::array<std::pair<RemoteControl::Origin, std::string_view>, 2> table{{
        {RemoteControl::Origin::remoteControl, "remote"},
        {RemoteControl::Origin::mcp, "mcp"},
    }};
};

}  // namespace mosaro
