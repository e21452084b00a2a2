// Fuzzes the configuration file reader. Any text gives a configuration: warnings point at
// real lines and quote them, numbers stay finite, every binding's command reads back from
// its canonical fields, and cutting every comment away changes nothing but the quoted lines.

#include <cmath>

#include "core/config/ConfigParser.hpp"
#include "core/dispatch/CommandParser.hpp"
#include "core/support/Text.hpp"
#include "fuzz/FuzzSupport.hpp"

using namespace mosaro;
using fuzz::check;

namespace {

// shown is only the failure detail. lines must be the same split of the same text the
// configuration was parsed from, since warning numbers index into it.
void checkConfig(const MosaroConfig& c, const std::vector<std::string>& lines, const std::string& shown) {
    for (const double v : {c.general.gapsIn, c.general.gapsOut, c.general.borderSize, c.dwindle.splitBias,
                           c.master.ratio, c.scrolling.columnWidth, c.decoration.rounding, c.animations.duration}) {
        check(std::isfinite(v), "numbers stay finite", shown);
    }
    check(c.general.workspaceCount >= 1 && c.general.workspaceCount <= 20, "workspace count 1…20", shown);
    for (const ConfigWarning& w : c.warnings) {
        check(w.line >= 1 && w.line <= static_cast<std::int64_t>(lines.size()), "warning on a line of the file",
              shown + " line " + std::to_string(w.line));
        // An unclosed section is the one warning exempt from quoting its line.
        if (w.message != "Unclosed section") {
            check(w.text == lines[static_cast<std::size_t>(w.line - 1)], "warning quotes its line", shown);
        }
        (void)w.description();
    }
    for (const KeybindingSpec& b : c.userBindings) {
        const CommandFields f = b.command.configFields();
        const auto again = CommandParser::parse(f.dispatcher, f.argument.value_or(""));
        check(again && again->configFields() == f, "a bound command reads back", shown);
        (void)b.displayDescription();
        (void)b.id();
    }
}

// Taken by value and returned with every quoted line emptied, so two configurations compare equal
// when only their quoted comment text differs.
MosaroConfig withoutQuotedLines(MosaroConfig c) {
    for (ConfigWarning& w : c.warnings) w.text.clear();
    return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string shown = fuzz::quoted(input.substr(0, 400));
    const ConfigParser parser;
    const MosaroConfig config = parser.parse(input);
    const std::vector<std::string> lines = text::splitLines(input);
    checkConfig(config, lines, shown);

    std::string stripped;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view cut = ConfigParser::stripComment(lines[i]);
        // The cut must be a prefix of its line, and cutting it again must change nothing.
        check(std::string_view(lines[i]).starts_with(cut), "a stripped line is a prefix", shown);
        check(ConfigParser::stripComment(cut) == cut, "stripping a comment twice changes nothing", shown);
        // Joined with one '\n' per line, so the stripped text keeps every line at its number and
        // both parses give warnings on the same lines.
        if (i > 0) stripped += '\n';
        stripped += cut;
    }
    check(withoutQuotedLines(parser.parse(stripped)) == withoutQuotedLines(config),
          "comments carry no meaning", shown);
    return 0;
}
