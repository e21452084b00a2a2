// Fuzzes the command language reader. Whatever the text, parsing gives a command or one of the
// parser's three errors; a parsed command holds only values in range, and its canonical
// fields read back to an equal command (a master ratio to the same written ratio).

#include <functional>

#include "core/dispatch/CommandParser.hpp"
#include "core/support/Text.hpp"
#include "fuzz/FuzzSupport.hpp"

using namespace mosaro;
using fuzz::check;
using fuzz::quoted;

namespace {

// Called by checkRoundTrip on every parsed command; each listed kind has its own range rule, and
// the default case lets every other kind pass unchecked.
void checkInvariants(const Command& c, const std::string& shown) {
    switch (c.kind) {
        case Command::Kind::setMasterRatio:
            check(c.ratio >= 0.1 && c.ratio <= 0.9, "master ratio within 0.1…0.9", shown);
            break;
        case Command::Kind::exec:
        case Command::Kind::toggleSpecialWorkspace:
        case Command::Kind::moveToSpecialWorkspace:
            // trimView returning the text unchanged means it had no surrounding whitespace, so "
            // ls" or "ls " fails here, as does an empty text.
            check(!c.text.empty() && text::trimView(c.text) == c.text, "text non-empty and trimmed", shown);
            break;
        case Command::Kind::workspace:
        case Command::Kind::moveToWorkspace:
        case Command::Kind::moveToWorkspaceSilent:
            // Only index and special targets are checked: an index counts from 1, and a special
            // target must carry a name.
            if (c.target.kind == WorkspaceTarget::Kind::index) check(c.target.number >= 1, "index at least 1", shown);
            if (c.target.kind == WorkspaceTarget::Kind::special) check(!c.target.name.empty(), "special name", shown);
            break;
        default: break;
    }
}

// The expected dispatcher is trimmed first, then lower-cased, so " Exec " must come back as
// "exec". The argument is compared only for an invalid argument, trimmed but with its case kept.
void checkError(const KeybindingError& e, std::string_view dispatcher, std::string_view argument) {
    const std::string d = text::lowercased(text::trimView(dispatcher));
    const std::string shown = quoted(dispatcher) + " / " + quoted(argument) + " -> " + e.description();
    check(e.kind == KeybindingError::Kind::unknownDispatcher || e.kind == KeybindingError::Kind::missingArgument ||
              e.kind == KeybindingError::Kind::invalidArgument,
          "only the parser's three errors", shown);
    check(e.text == d, "error carries the trimmed, lower-cased dispatcher", shown);
    if (e.kind == KeybindingError::Kind::invalidArgument)
        check(e.argument == text::trimView(argument), "error carries the trimmed argument", shown);
}

// Writes the command out as canonical fields and parses them back two ways: as separate dispatcher
// and argument, and as one "dispatcher, argument" line. Each way must give the same fields again.
// An absent argument is passed on as "".
void checkRoundTrip(const Command& c, std::string_view dispatcher, std::string_view argument) {
    const CommandFields fields = c.configFields();
    const std::string arg = fields.argument.value_or("");
    const std::string shown =
        quoted(dispatcher) + " / " + quoted(argument) + " -> " + quoted(fields.dispatcher) + " " + quoted(arg);
    checkInvariants(c, shown);
    // With no argument the description is the dispatcher alone, otherwise dispatcher, one space,
    // argument.
    check(c.description() == (fields.argument ? fields.dispatcher + " " + arg : fields.dispatcher),
          "description is dispatcher and argument", shown);
    (void)c.summary();

    const auto again = CommandParser::parse(fields.dispatcher, arg);
    // again.error() is evaluated only when parsing failed, and check aborts before the next line
    // dereferences an empty result.
    check(again.has_value(), "canonical fields parse back", shown + (again ? "" : " : " + again.error().description()));
    check(again->configFields() == fields, "canonical fields are a fixed point", shown);
    // A ratio is written to hundredths, so only the written form survives; all else is exact.
    if (c.kind != Command::Kind::setMasterRatio) {
        // A ratio is excluded because the parsed value may differ below hundredths from the one
        // written back.
        check(*again == c, "parsed back to an equal command", shown);
        check(std::hash<Command>{}(*again) == std::hash<Command>{}(c), "equal commands hash alike", shown);
    }
    // The tail form joins dispatcher and argument with a comma and a space, for example
    // "workspace, 3".
    const auto tail = CommandParser::parseTail(fields.argument ? fields.dispatcher + ", " + arg : fields.dispatcher);
    check(tail.has_value() && tail->configFields() == fields, "\"dispatcher, argument\" parses back", shown);
}

}  // namespace

// The low bit of the selector byte picks the path. Odd: the rest of the input is one tail line,
// split at its first comma only to build the expected error fields. Even: a dispatcher up to the
// first NUL, then the rest as the argument.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const std::uint8_t mode = in.byte();
    if (mode & 1) {
        const std::string_view line = in.rest();
        const auto comma = line.find(',');
        const std::string_view d = line.substr(0, comma);
        // No comma gives an empty argument. For example "exec,ls" gives dispatcher "exec" and
        // argument "ls", and "exec" gives dispatcher "exec" and argument "".
        const std::string_view a = comma == std::string_view::npos ? std::string_view{} : line.substr(comma + 1);
        const auto parsed = CommandParser::parseTail(line);
        if (parsed) checkRoundTrip(*parsed, d, a);
        else checkError(parsed.error(), d, a);
    } else {
        const std::string_view d = in.text();
        const std::string_view a = in.rest();
        const auto parsed = CommandParser::parse(d, a);
        if (parsed) checkRoundTrip(*parsed, d, a);
        else checkError(parsed.error(), d, a);
    }
    // Always 0: a failed property aborts inside check instead of returning.
    return 0;
}
