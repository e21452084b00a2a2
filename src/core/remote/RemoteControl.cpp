#include "core/remote/RemoteControl.hpp"

#include "core/dispatch/CommandParser.hpp"
#include "core/layout/LayoutKind.hpp"
#include "core/layout/SnapPosition.hpp"
#include "core/support/Direction.hpp"
#include "core/support/Text.hpp"

namespace mosaro {

namespace {

// The RFC 3986 unreserved set; anything outside it is escaped by percentEncoded.
bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// Works byte by byte, so a multi-byte UTF-8 character becomes one escape per byte, e.g. "é" (0xC3
// 0xA9) gives "%C3%A9", and a blank (0x20) gives "%20" from its high nibble 2 and low nibble 0.
std::string percentEncoded(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    // Only a lower bound, since each escaped byte takes three characters.
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (isUnreserved(c)) {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

// Gives -1 for any non-hex character so that the caller can reject the escape.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes %XX escapes; nullopt for a broken escape or a result that is not UTF-8.
// "+" is an ordinary character.
std::optional<std::string> percentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // An escape needs two more characters: "%4" at the end of the text, or a lone "%", yields
        // nullopt.
        if (i + 2 >= text.size()) return std::nullopt;
        const int hi = hexValue(text[i + 1]);
        const int lo = hexValue(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // The decoded byte may be the first part of a multi-byte character, so validity can only
        // be checked once the whole string is built.
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    if (!text::isValidUtf8(out)) return std::nullopt;
    return out;
}

// A query item with no "=" keeps value empty (nullopt), which is different from "name=" with an
// empty value.
struct QueryItem {
    std::string name;
    std::optional<std::string> value;
};

// host stays nullopt when the URL has no "//" authority, and query stays nullopt when there is no
// "?".
struct URLParts {
    std::string scheme;  // as written
    std::optional<std::string> host;
    std::string path;  // decoded
    std::optional<std::vector<QueryItem>> query;
};

bool isSchemeStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isSchemeChar(char c) {
    return isSchemeStart(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// Control characters never belong in a URL. Blanks and other text that a launcher may pass
// unescaped are taken as written, as long as the whole is UTF-8.
bool hasOnlyURLCharacters(std::string_view text) {
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) return false;
    }
    return text::isValidUtf8(text);
}

// The scheme as written before the first ":", when there is a well-formed one.
std::string schemeOf(std::string_view url) {
    const auto colon = url.find(':');
    // Returns an empty string for a leading ":", for a first character that is not a letter, or
    // when there is no colon at all.
    if (colon == std::string_view::npos || colon == 0 || !isSchemeStart(url[0])) return {};
    for (std::size_t i = 1; i < colon; ++i) {
        if (!isSchemeChar(url[i])) return {};
    }
    return std::string(url.substr(0, colon));
}

// Splits in a fixed order: the fragment is cut first, then the query, then the authority, so a "?"
// or "#" inside the authority never counts as part of the host.
std::optional<URLParts> split(std::string_view url) {
    if (!hasOnlyURLCharacters(url)) return std::nullopt;
    URLParts parts;
    parts.scheme = schemeOf(url);
    if (parts.scheme.empty()) return std::nullopt;
    // Skips past the ":" after the scheme.
    std::string_view rest = url.substr(parts.scheme.size() + 1);

    if (const auto hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
    std::optional<std::string_view> query;
    if (const auto mark = rest.find('?'); mark != std::string_view::npos) {
        query = rest.substr(mark + 1);
        rest = rest.substr(0, mark);
    }
    // Without "//", as in "mosaro:dispatch", no host is set and "dispatch" becomes the path.
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const auto slash = rest.find('/');
        std::string_view authority = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
        // Drops any user info: the text after the last "@" is taken as the host.
        if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
        if (const auto colon = authority.rfind(':'); colon != std::string_view::npos) {
            const auto port = authority.substr(colon + 1);
            // A port may be empty, as in "host:", but any non-digit makes the whole URL invalid.
            // The port itself is then discarded.
            if (port.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
            authority = authority.substr(0, colon);
        }
        const auto host = percentDecoded(authority);
        if (!host) return std::nullopt;
        parts.host = *host;
    }
    const auto path = percentDecoded(rest);
    if (!path) return std::nullopt;
    parts.path = *path;

    if (query) {
        std::vector<QueryItem> items;
        std::string_view q = *query;
        // Every "&"-separated piece becomes an item, empty ones included: "?a=1&&b" gives "a"="1",
        // "" without a value, and "b" without a value.
        while (true) {
            const auto amp = q.find('&');
            const std::string_view piece = q.substr(0, amp);
            QueryItem item;
            const auto eq = piece.find('=');
            const auto name = percentDecoded(piece.substr(0, eq));
            if (!name) return std::nullopt;
            item.name = *name;
            if (eq != std::string_view::npos) {
                const auto value = percentDecoded(piece.substr(eq + 1));
                if (!value) return std::nullopt;
                item.value = *value;
            }
            items.push_back(std::move(item));
            if (amp == std::string_view::npos) break;
            q.remove_prefix(amp + 1);
        }
        parts.query = std::move(items);
    }
    return parts;
}

// Changes ASCII letters only, leaving bytes outside ASCII as they are.
std::string asciiLowercased(std::string_view s) {
    std::string out(s);
    for (auto& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

}  // namespace

// The cases match the Kind enumerators one to one. The trailing return only covers a kind value
// outside the enum.
std::string RemoteControlError::description() const {
    switch (kind) {
        case Kind::unsupportedScheme: return "Unbekanntes Schema '" + text + "'. Erwartet wird 'mosaro://'.";
        case Kind::unknownEndpoint: return "Unbekannter Endpunkt '" + text + "'. Erwartet wird 'dispatch'.";
        case Kind::dispatcher: return dispatcherError.description();
        case Kind::missingDispatcher: return "Die Adresse nennt keinen Dispatcher.";
    }
    return {};
}

// Only the field relevant to the kind is compared, so text left over in a dispatcher error does
// not affect equality.
bool RemoteControlError::operator==(const RemoteControlError& other) const {
    if (kind != other.kind) return false;
    switch (kind) {
        case Kind::unsupportedScheme:
        case Kind::unknownEndpoint: return text == other.text;
        case Kind::dispatcher: return dispatcherError == other.dispatcherError;
        case Kind::missingDispatcher: return true;
    }
    return false;
}

std::ostream& operator<<(std::ostream& os, const RemoteControlError& error) { return os << error.description(); }

std::string RemoteControl::url(const Command& command, Origin origin) {
    const auto fields = command.configFields();
    std::string out = std::string(scheme) + "://" + std::string(dispatchEndpoint) + "/" +
                      percentEncoded(fields.dispatcher);
    std::vector<std::string> items;
    if (fields.argument && !fields.argument->empty()) {
        items.push_back(std::string(argumentKey) + "=" + percentEncoded(*fields.argument));
    }
    // The remoteControl origin is never written, because origin() already returns it when "via" is
    // absent.
    if (origin == Origin::mcp) items.push_back(std::string(originKey) + "=" + std::string(configToken(origin)));
    // The first item is joined with "?" and each later one with "&".
    for (std::size_t i = 0; i < items.size(); ++i) out += (i == 0 ? "?" : "&") + items[i];
    return out;
}

// Only the first "via" item decides. Its value is compared case-insensitively with the MCP token,
// and anything else, including an unparsable URL, counts as remoteControl.
RemoteControl::Origin RemoteControl::origin(std::string_view url) {
    const auto parts = split(url);
    if (!parts || !parts->query) return Origin::remoteControl;
    for (const auto& item : *parts->query) {
        if (item.name != originKey) continue;
        if (item.value && text::lowercased(*item.value) == configToken(Origin::mcp)) return Origin::mcp;
        return Origin::remoteControl;
    }
    return Origin::remoteControl;
}

std::expected<Command, RemoteControlError> RemoteControl::command(std::string_view url) {
    const auto parts = split(url);
    // A URL that split() rejects for any reason, such as a control character or a broken escape,
    // is reported as an unsupported scheme. The scheme is taken from the raw text and may be
    // empty.
    if (!parts) return std::unexpected(RemoteControlError::unsupportedScheme(schemeOf(url)));
    const std::string lowerScheme = asciiLowercased(parts->scheme);
    if (lowerScheme != scheme) return std::unexpected(RemoteControlError::unsupportedScheme(lowerScheme));
    // A missing host becomes "", which then fails as an unknown endpoint.
    const std::string host = text::lowercased(parts->host.value_or(""));
    if (host != dispatchEndpoint) return std::unexpected(RemoteControlError::unknownEndpoint(host));

    // Wraps a parser failure as a dispatcher error so that both parse paths return the same error
    // type.
    const auto parsed = [](std::expected<Command, KeybindingError> result) -> std::expected<Command, RemoteControlError> {
        if (!result) return std::unexpected(RemoteControlError::dispatcher(result.error()));
        return *result;
    };

    const std::vector<QueryItem> noItems;
    const auto& items = parts->query ? *parts->query : noItems;
    // A non-blank "command" item takes priority over the path and any "arg" items. It is parsed as
    // a whole command tail.
    for (const auto& item : items) {
        if (item.name != commandKey) continue;
        if (item.value && !text::isBlank(*item.value)) {
            return parsed(CommandParser::parseTail(*item.value));
        }
        break;  // only the first "command" item counts
    }

    std::string_view path = parts->path;
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    const std::string dispatcher = text::trim(path);
    if (dispatcher.empty()) return std::unexpected(RemoteControlError::missingDispatcher());

    std::string argument;
    bool first = true;
    // Every "arg" item that has a value is joined with one space: "?arg=a&arg=b" gives the
    // argument "a b". Items without "=" are skipped.
    for (const auto& item : items) {
        if (item.name != argumentKey || !item.value) continue;
        if (!first) argument += ' ';
        argument += *item.value;
        first = false;
    }
    return parsed(CommandParser::parse(dispatcher, argument));
}

// The fixed entries come first, then one command for each case of the Direction, LayoutKind and
// SnapPosition enums, with the special-workspace commands using the name "magic".
std::vector<Command> RemoteControl::featuredCommands() {
    std::vector<Command> list{
        Command::killActive(),
        Command::toggleFloating(),
        Command::centerWindow(),
        Command::fullscreen(FullscreenMode::full),
        Command::fullscreen(FullscreenMode::maximize),
        Command::cycleNext(false),
        Command::cycleNext(true),
        Command::swapWithMaster(),
        Command::rotateMaster(false),
        Command::rotateMaster(true),
        Command::toggleSplit(),
        Command::showDashboard(),
        Command::showWindowActions(),
        Command::showKeybindings(),
        Command::openSettings(),
        Command::markNewestWindow(),
        Command::reload(),
        Command::exit(),
    };
    for (const auto d : allCases<Direction>()) list.push_back(Command::moveFocus(d));
    for (const auto d : allCases<Direction>()) list.push_back(Command::swapWindow(d));
    for (const auto d : allCases<Direction>()) list.push_back(Command::moveToEdge(d));
    for (const auto k : allCases<LayoutKind>()) list.push_back(Command::setLayout(k));
    list.push_back(Command::toggleSpecialWorkspace("magic"));
    list.push_back(Command::moveToSpecialWorkspace("magic"));
    for (const auto p : allCases<SnapPosition>()) list.push_back(Command::snap(p));
    list.push_back(Command::moveToDisplay(false));
    list.push_back(Command::moveToDisplay(true));
    list.push_back(Command::restoreFrame());
    return list;
}

}  // namespace mosaro
