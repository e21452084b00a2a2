// The shipped user guide, docs/Anleitung.md, read with the guide window's own Markdown
// reader and checked against the program: the guide uses only the Markdown the window
// shows correctly, and every command, key binding, setting, default and name it cites is
// one the program reads the same way.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/config/ConfigParser.hpp"
#include "core/config/DefaultConfigTemplate.hpp"
#include "core/dispatch/CommandParser.hpp"
#include "core/dispatch/CommandSamples.hpp"
#include "core/guide/MarkdownDocument.hpp"
#include "core/keys/KeyCodeTable.hpp"
#include "core/keys/KeyModifiers.hpp"
#include "core/keys/KeybindingProfile.hpp"
#include "core/layout/LayoutKind.hpp"
#include "core/layout/SnapPosition.hpp"
#include "core/mcp/MCPPolicy.hpp"
#include "core/mcp/MCPServer.hpp"
#include "core/remote/RemoteControl.hpp"
#include "core/support/Direction.hpp"
#include "core/support/FileIO.hpp"
#include "core/support/Text.hpp"

namespace mosaro {
namespace {

using Block = MarkdownDocument::Block;
using Kind = Block::Kind;
using Row = std::vector<std::string>;

struct Guide {
    std::string markdown;
    MarkdownDocument document;
};

// Reads and parses the guide once per test process in a static initialiser, so every test shares
// the same text and blocks. A failed read is reported as a test failure and leaves an empty text,
// so later tests find an empty document instead of crashing.
const Guide& guide() {
    static const Guide loaded = [] {
        const auto path = std::filesystem::path(MOSARO_SOURCE_DIR) / "docs" / "Anleitung.md";
        auto text = fileio::readFile(path);
        EXPECT_TRUE(text) << path << ": " << (text ? "" : text.error());
        // The document is parsed from g.markdown after the text has been stored in it.
        Guide g{text ? *text : std::string(), {}};
        g.document = MarkdownDocument::parse(g.markdown);
        return g;
    }();
    return loaded;
}

// A table together with the heading it stands under.
struct Table {
    std::string heading;
    // Points into the static document held by guide(), which outlives every caller, so the pointer
    // stays valid.
    const Block* block;
    // Assumes the table has at least one row.
    const Row& header() const { return block->rows.front(); }
};

// Pairs each table with the nearest heading above it at any level; a table before the first
// heading gets an empty heading.
std::vector<Table> tables() {
    std::vector<Table> out;
    std::string heading;
    for (const Block& b : guide().document.blocks) {
        if (b.kind == Kind::heading) heading = b.text;
        if (b.kind == Kind::table) out.push_back({heading, &b});
    }
    return out;
}

// Matches the first row exactly, cell for cell and in order.
std::vector<Table> tablesWithHeader(const Row& header) {
    std::vector<Table> out;
    for (const Table& t : tables()) {
        if (t.header() == header) out.push_back(t);
    }
    return out;
}

// Section and profile names are taken from the end of a heading; an empty or all-blank heading
// gives "".
std::string lastWord(std::string_view heading) {
    const auto words = text::splitOnWhitespace(heading);
    return words.empty() ? std::string() : words.back();
}

// The code spans of an inline text: the pieces between pairs of backticks.
std::vector<std::string> codeSpans(std::string_view inline_) {
    std::vector<std::string> spans;
    std::size_t start = 0;
    while (true) {
        const std::size_t open = inline_.find('`', start);
        if (open == std::string_view::npos) break;
        const std::size_t close = inline_.find('`', open + 1);
        if (close == std::string_view::npos) break;
        spans.emplace_back(inline_.substr(open + 1, close - open - 1));
        start = close + 1;
    }
    return spans;
}

// The texts that the guide window renders with inline formatting.
std::vector<std::string> inlineTexts() {
    std::vector<std::string> out;
    for (const Block& b : guide().document.blocks) {
        if (b.kind == Kind::paragraph || b.kind == Kind::bullet || b.kind == Kind::numbered) out.push_back(b.text);
    }
    return out;
}

// A fenced block as written: its info word and its lines.
struct Fence {
    std::string info;
    std::vector<std::string> lines;
};

// Works on the raw text rather than the parsed code blocks so the info word survives: "```conf"
// gives info "conf". Every trimmed line that begins with three backticks toggles the state, the
// closing line's text is discarded, and the code lines are kept untrimmed.
std::vector<Fence> fences() {
    std::vector<Fence> out;
    bool inside = false;
    for (const std::string& line : text::splitLines(guide().markdown)) {
        const std::string t = text::trim(line);
        if (t.starts_with("```")) {
            if (!inside) out.push_back({t.substr(3), {}});
            inside = !inside;
        } else if (inside) {
            out.back().lines.push_back(line);
        }
    }
    return out;
}

// "dispatcher argument": the command language as a line of text, split at the first blank.
std::expected<Command, KeybindingError> parseCommand(std::string_view line) {
    const std::string t = text::trim(line);
    const std::size_t blank = t.find(' ');
    if (blank == std::string::npos) return CommandParser::parse(t, {});
    return CommandParser::parse(t.substr(0, blank), t.substr(blank + 1));
}

// A word is a dispatcher name when parsing it alone succeeds or fails for any reason other than an
// unknown dispatcher, such as a known name that needs an argument.
bool isDispatcher(std::string_view word) {
    const auto parsed = CommandParser::parse(word, {});
    return parsed || parsed.error().kind != KeybindingError::Kind::unknownDispatcher;
}

// "MODS, KEY" as the profile tables and the bind lines write a chord.
std::optional<KeybindingSpec> chordSpec(std::string_view chord) {
    const std::size_t comma = chord.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    KeybindingSpec spec;
    spec.modifiers = text::trim(chord.substr(0, comma));
    spec.key = text::trim(chord.substr(comma + 1));
    if (!KeyModifiers::parse(spec.modifiers, KeyModifiers::option)) return std::nullopt;
    if (!KeyCodeTable::code(spec.key)) return std::nullopt;
    return spec;
}

// The configuration's sections and keys as the default file lists them; a section without
// keys is listed with an empty key.
std::set<std::pair<std::string, std::string>> templateEntries() {
    std::set<std::pair<std::string, std::string>> keys;
    std::string section;
    for (const std::string& line : text::splitLines(DefaultConfigTemplate::contents)) {
        const std::string t = text::trim(ConfigParser::stripComment(line));
        if (t.empty()) continue;
        if (t.ends_with("{")) {
            section = text::trim(t.substr(0, t.size() - 1));
            keys.emplace(section, "");
        } else if (t == "}") {
            section.clear();
        } else if (!section.empty() && t.find('=') != std::string::npos) {
            // The key is the trimmed text before the first "=".
            keys.emplace(section, text::trim(t.substr(0, t.find('='))));
        }
    }
    return keys;
}

// Leaves only real (section, key) pairs; the settings tables must list exactly these.
std::set<std::pair<std::string, std::string>> templateKeys() {
    auto keys = templateEntries();
    std::erase_if(keys, [](const auto& entry) { return entry.second.empty(); });
    return keys;
}

// The lines a configuration file may hold outside any section.
bool isConfigLine(std::string_view span) {
    // "binde = x" fails the "bind" check, since "e" follows rather than "=", and is then caught by
    // the "binde" keyword, so shared prefixes do no harm.
    for (std::string_view keyword : {"bind", "bindd", "binde", "bindm", "unbind", "windowrule"}) {
        if (span.starts_with(keyword) && text::trimView(span.substr(keyword.size())).starts_with("=")) return true;
    }
    return false;
}

// One description per line, so an empty result means no warning and a failed EXPECT shows all of
// them.
std::string warningsOf(const MosaroConfig& config) {
    std::string out;
    for (const auto& w : config.warnings) out += w.description() + "\n";
    return out;
}

// The words a single-word code span may be, besides dispatcher names: the configuration's
// sections and keys, the tokens its values take, and the names of the URL's query items.
const std::set<std::string>& vocabulary() {
    // Built once; section names are added even when they have no keys.
    static const std::set<std::string> words = [] {
        std::set<std::string> w{"bind", "bindd", "binde", "bindm", "unbind", "windowrule", "true", "false", "mosaro"};
        for (const auto& [section, key] : templateEntries()) {
            w.insert(section);
            if (!key.empty()) w.insert(key);
        }
        // The config tokens of every case of each enumeration the configuration takes as a value.
        for (const auto k : allCases<LayoutKind>()) w.insert(std::string(configToken(k)));
        for (const auto k : allCases<KeybindingProfileKind>()) w.insert(std::string(configToken(k)));
        for (const auto k : allCases<MosaroConfig::HideStrategy>()) w.insert(std::string(configToken(k)));
        for (const auto k : allCases<MasterNewStatus>()) w.insert(std::string(configToken(k)));
        for (const auto k : allCases<MosaroConfig::WindowRule::Action>()) w.insert(std::string(configToken(k)));
        for (const auto p : allCases<SnapPosition>()) w.insert(std::string(configToken(p)));
        // The names of the URL's query items, which the guide cites as single words.
        for (const auto key : {RemoteControl::argumentKey, RemoteControl::commandKey, RemoteControl::originKey}) {
            w.insert(std::string(key));
        }
        return w;
    }();
    return words;
}

// The defaults the guide's settings tables give, by key.
const std::map<std::string, std::string>& documentedDefaults() {
    // On a key repeated across sections, emplace keeps the first table's default.
    static const std::map<std::string, std::string> defaults = [] {
        std::map<std::string, std::string> d;
        for (const Table& t : tablesWithHeader({"Schlüssel", "Vorgabe", "Bedeutung"})) {
            for (std::size_t i = 1; i < t.block->rows.size(); ++i) {
                // "(leer)" stands for an empty default in the table.
                d.emplace(t.block->rows[i][0], t.block->rows[i][1] == "(leer)" ? "" : t.block->rows[i][1]);
            }
        }
        return d;
    }();
    return defaults;
}

// The guide's examples of values the parser takes without a warning but not as written;
// each is checked against the parser by the test of that name.
const std::set<std::string>& quietValueExamples() {
    // Each is written so it draws no warning yet is stored other than it reads;
    // ValuesTheGuideSaysAreTakenQuietlyAreTakenSo checks each one.
    static const std::set<std::string> spans{"gaps_out = zwanzig", "mfact = 2,5", "mfact = 0.95"};
    return spans;
}

// Checks one code span of the guide's text; an empty result means it is sound.
std::string problemWithSpan(const std::string& span) {
    // The checks run in a fixed order and a span is judged only by the first kind it matches. The
    // quiet examples come first, since the setting check below would reject them.
    if (quietValueExamples().contains(span)) return {};
    if (span.starts_with("mosaro:")) {
        const auto command = RemoteControl::command(span);
        if (!command) return "URL refused: " + command.error().description();
        // A URL that parses but names a command the MCP gate never allows is still wrong in the
        // guide.
        if (!MCPPolicy::isAllowed(*command)) return "URL of a command the gate always refuses";
        return {};
    }
    if (isConfigLine(span)) {
        // The span is parsed as a whole one-line configuration, and any warning it draws is the
        // problem.
        const MosaroConfig parsed = ConfigParser{}.parse(span);
        return warningsOf(parsed);
    }
    if (const std::size_t eq = span.find('='); eq != std::string::npos) {
        // A setting. Switches and numbers with an unreadable value keep their default without
        // a warning, so their value must read as the kind of value the default is.
        const std::string key = text::trim(span.substr(0, eq));
        const std::string value = text::trim(span.substr(eq + 1));
        if (const auto found = documentedDefaults().find(key); found != documentedDefaults().end()) {
            // When the documented default reads as a switch, the cited value must read as a switch
            // too, since an unreadable one would be kept quietly as the default.
            if (ConfigParser::boolean(found->second) && !ConfigParser::boolean(value)) return "not a switch value";
            if (ConfigParser::number(found->second) && !ConfigParser::number(value)) return "not a number";
        }
        // The key may exist in several sections; the span is sound when it parses cleanly wrapped
        // in any one of them.
        for (const auto& [section, known] : templateKeys()) {
            if (known != key) continue;
            const MosaroConfig parsed = ConfigParser{}.parse(section + " {\n" + span + "\n}\n");
            if (parsed.warnings.empty()) return {};
        }
        // Reached when no section has the key or every section warns on it.
        return "not a setting of any section";
    }
    if (const std::size_t comma = span.find(','); comma != std::string::npos) {
        // A chord: when everything before the comma is modifier words, the key must exist.
        if (KeyModifiers::parse(span.substr(0, comma), KeyModifiers::option) && !chordSpec(span)) return "unknown key";
        return {};
    }
    const std::string first = text::trim(span.substr(0, span.find(' ')));
    if (span.find(' ') != std::string::npos) {
        // Multi-word spans are checked only when they start with a dispatcher name, so ordinary
        // phrases pass.
        if (!isDispatcher(first)) return {};
        const auto command = parseCommand(span);
        return command ? std::string() : command.error().description();
    }
    // Single words with anything but lowercase letters and underscores, such as key names or
    // numbers, are not checked here.
    if (span.find_first_not_of("abcdefghijklmnopqrstuvwxyz_") != std::string::npos) return {};
    if (isDispatcher(span) || vocabulary().contains(span)) return {};
    return "neither a dispatcher nor a word of the configuration";
}

TEST(UserGuide, UsesOnlyTheMarkdownTheGuideWindowShows) {
    const Guide& g = guide();
    ASSERT_FALSE(g.document.blocks.empty());
    EXPECT_TRUE(text::isValidUtf8(g.markdown));
    // The reader ends a line at CR and at LF alike, so CR LF would leave an empty line after every
    // line.
    EXPECT_EQ(g.markdown.find('\r'), std::string::npos) << "CR LF would split every paragraph and table";

    // Line by line, outside fences: nothing that the reader would take for something else.
    bool inFence = false;
    std::size_t fenceCount = 0;
    std::vector<std::string> tableGroup;
    // A run of consecutive bar lines must be header, separator and at least one row. A separator
    // further down would be dropped by the reader without splitting the table.
    const auto endTableGroup = [&] {
        if (tableGroup.empty()) return;
        ASSERT_GE(tableGroup.size(), 3u) << tableGroup.front();
        EXPECT_EQ(tableGroup[1].find_first_not_of("|-: "), std::string::npos)
            << "second line not a separator: " << tableGroup[1];
        for (std::size_t i = 2; i < tableGroup.size(); ++i) {
            EXPECT_NE(tableGroup[i].find_first_not_of("|-: "), std::string::npos) << "separator inside a table";
        }
        tableGroup.clear();
    };
    std::int64_t lineNumber = 0;
    for (const std::string& line : text::splitLines(g.markdown)) {
        ++lineNumber;
        const std::string at = "line " + std::to_string(lineNumber) + ": " + line;
        // Any trimmed line that opens with three backticks toggles, just as the reader's fences
        // do.
        if (text::trimView(line).starts_with("```")) {
            EXPECT_FALSE(text::trimView(line).starts_with("````")) << at;
            inFence = !inFence;
            ++fenceCount;
            // A fence line ends any running table, as the reader does when code follows a table.
            endTableGroup();
            continue;
        }
        if (inFence) continue;
        // Outside fences every line must carry no leading or trailing blanks.
        EXPECT_EQ(text::trimView(line), std::string_view(line)) << "indentation means nothing here: " << at;
        if (line.starts_with("|")) {
            // Without the closing bar the reader turns the line into a paragraph.
            EXPECT_TRUE(line.ends_with("|")) << at;
            tableGroup.push_back(line);
            continue;
        }
        endTableGroup();
        if (line.starts_with("#")) {
            // The reader takes "#word" as a heading, so a hash must be followed somewhere by "# ";
            // this catches lines that start with a hash by accident.
            EXPECT_NE(line.find("# "), std::string::npos) << at;
        }
        // Rules, plus-lists, quotes, HTML and underlined headings are not part of the guide's
        // Markdown.
        for (std::string_view foreign : {"---", "***", "+ ", "> ", "<", "==="}) {
            EXPECT_FALSE(line.starts_with(foreign)) << at;
        }
    }
    endTableGroup();
    EXPECT_FALSE(inFence) << "a fence is never closed";
    EXPECT_GT(fenceCount, 0u);

    // Block by block.
    EXPECT_EQ(g.document.blocks.front(), Block::heading(1, "Mosaro – Anleitung"));
    std::int64_t headings = 0;
    // Reset at every heading but not at code blocks, so a list may continue past an example inside
    // it.
    std::int64_t lastIndex = 0;  // of the numbered items since the last heading
    for (const Block& b : g.document.blocks) {
        switch (b.kind) {
            case Kind::heading:
                ++headings;
                lastIndex = 0;
                // Only levels 1 to 3 are allowed, even though the reader accepts deeper ones.
                EXPECT_TRUE(b.level >= 1 && b.level <= 3) << b;
                EXPECT_FALSE(b.text.empty()) << b;
                // Headings are shown as written: markup would stay visible.
                EXPECT_EQ(b.text.find_first_of("`*_"), std::string::npos) << b;
                break;
            case Kind::paragraph:
            case Kind::bullet:
            case Kind::numbered: {
                // Extra blanks after a bullet or number marker stay in the text and would show.
                EXPECT_FALSE(b.text.starts_with(" ")) << b;
                if (b.kind == Kind::paragraph) {
                    EXPECT_FALSE(b.text.starts_with("|")) << "a table line without its closing bar: " << b;
                    EXPECT_FALSE(b.text.starts_with("-") || b.text.starts_with("*")) << b;
                    // A leading digit with a dot before the first blank, as in "3.x" or "1.5 foo",
                    // is a numbered item that failed to parse. Without a blank, find(' ') is npos,
                    // so any dot counts.
                    EXPECT_FALSE(b.text[0] >= '0' && b.text[0] <= '9' && b.text.find('.') < b.text.find(' '))
                        << "looks like a numbered item: " << b;
                }
                if (b.kind == Kind::numbered) {
                    // A list starts at 1 and counts on, also past a code example inside it.
                    EXPECT_TRUE(b.index == 1 || b.index == lastIndex + 1) << b;
                    lastIndex = b.index;
                }
                EXPECT_EQ(std::count(b.text.begin(), b.text.end(), '`') % 2, 0) << b;
                std::string outsideCode;
                // Collects the text outside code spans; ticks counts the backticks seen so far, so
                // an odd count means inside a span.
                for (std::size_t i = 0, ticks = 0; i < b.text.size(); ++i) {
                    if (b.text[i] == '`')
                        ++ticks;
                    else if (ticks % 2 == 0)
                        outsideCode += b.text[i];
                }
                EXPECT_EQ(outsideCode.find('<'), std::string::npos) << "HTML is not part of the guide: " << b;
                std::size_t stars = 0;
                // Each "**" found moves the search two characters on, so "****" counts twice.
                for (std::size_t pos = outsideCode.find("**"); pos != std::string::npos;
                     pos = outsideCode.find("**", pos + 2)) {
                    ++stars;
                }
                // An odd count would leave a bold run unclosed.
                EXPECT_EQ(stars % 2, 0u) << b;
                break;
            }
            case Kind::table: {
                // Header plus at least one row, every row as wide as the header.
                ASSERT_GE(b.rows.size(), 2u) << b;
                for (const Row& row : b.rows) {
                    EXPECT_EQ(row.size(), b.rows.front().size()) << b;
                    for (const std::string& cell : row) {
                        EXPECT_FALSE(cell.empty()) << b;
                        // Cells are shown as written: markup would stay visible.
                        EXPECT_EQ(cell.find_first_of("`*"), std::string::npos) << b;
                    }
                }
                break;
            }
            case Kind::code:
                break;
            case Kind::rule:
                break;
        }
    }
    EXPECT_GT(headings, 10);

    // Every table is one of the kinds the tests below read, so none escapes its check.
    const std::set<Row> known{
        {"Nr.", "Name", "Wert", "Anordnung"},
        {"Wert", "Taste"},
        {"Kürzel", "Befehl", "Wirkung"},
        {"Befehl", "Auch", "Wirkung"},
        {"Wert", "Position"},
        {"Schlüssel", "Vorgabe", "Bedeutung"},
        {"Aktion", "Wirkung"},
        {"Werkzeug", "Wirkung"},
        {"Klick", "Wirkung"},
        {"Taste", "Wirkung"},
    };
    // A table with an unknown header would be read by none of the checks below.
    for (const Table& t : tables()) EXPECT_TRUE(known.contains(t.header())) << *t.block;
}

TEST(UserGuide, CommandsAndCodeSpansReadAsTheProgramReadsThem) {
    // Every code span of the running text.
    std::size_t spans = 0;
    for (const std::string& inline_ : inlineTexts()) {
        for (const std::string& span : codeSpans(inline_)) {
            ++spans;
            EXPECT_EQ(problemWithSpan(span), "") << "`" << span << "` in: " << inline_;
        }
    }
    // The lower bound catches span extraction or inlineTexts silently finding almost nothing.
    EXPECT_GT(spans, 100u);

    // URLs in the shell examples.
    for (const Fence& f : fences()) {
        for (const std::string& line : f.lines) {
            const std::size_t at = line.find("mosaro:");
            if (at == std::string::npos) continue;
            // The URL runs up to the first quote, blank or double quote; with none, end is npos
            // and substr takes the rest of the line.
            const std::size_t end = line.find_first_of("' \"", at);
            EXPECT_EQ(problemWithSpan(line.substr(at, end - at)), "") << line;
        }
    }

    // The command reference: every row parses, its aliases read the same argument the
    // same way, and together the rows cover every kind of command.
    const auto reference = tablesWithHeader({"Befehl", "Auch", "Wirkung"});
    // The reference must exist exactly once, or its checks would run on the wrong rows.
    ASSERT_EQ(reference.size(), 1u);
    std::set<Command::Kind> covered;
    // Row 0 is the header.
    for (std::size_t i = 1; i < reference[0].block->rows.size(); ++i) {
        const Row& row = reference[0].block->rows[i];
        const auto command = parseCommand(row[0]);
        ASSERT_TRUE(command) << row[0] << ": " << command.error().description();
        covered.insert(command->kind);
        // An em dash in the aliases column marks a command without aliases.
        if (row[1] == "—") continue;
        // The argument is everything after the first blank of the command cell, or none.
        const std::string argument = row[0].find(' ') == std::string::npos ? "" : row[0].substr(row[0].find(' ') + 1);
        for (const std::string& alias : text::splitOnWhitespace(row[1])) {
            // Aliases are listed with commas between them.
            const std::string name = alias.ends_with(",") ? alias.substr(0, alias.size() - 1) : alias;
            // An alias must yield the same Command as the main name with the same argument.
            EXPECT_EQ(CommandParser::parse(name, argument), *command) << name << " " << argument;
        }
    }
    // Every command kind the samples hold must have a row in the reference.
    for (const auto& sample : testing::commandSamples()) {
        EXPECT_TRUE(covered.contains(sample.command.kind)) << "no row for " << sample.description;
    }
}

TEST(UserGuide, ValuesTheGuideSaysAreTakenQuietlyAreTakenSo) {
    std::set<std::string> cited;
    for (const std::string& inline_ : inlineTexts()) {
        for (const std::string& span : codeSpans(inline_)) {
            if (quietValueExamples().contains(span)) cited.insert(span);
        }
    }
    // Fails when the guide drops one of the examples, so the list cannot go stale.
    EXPECT_EQ(cited, quietValueExamples()) << "an example the guide no longer gives";

    // "Werte, die sich nicht als Zahl lesen lassen … behält ihren bisherigen Wert, also die
    // Vorgabe oder den Wert einer früheren Zeile", without a warning.
    MosaroConfig parsed = ConfigParser{}.parse("general {\n    gaps_out = zwanzig\n}\n");
    // An unreadable number keeps the default and draws no warning.
    EXPECT_EQ(warningsOf(parsed), "");
    EXPECT_EQ(parsed.general.gapsOut, MosaroConfig::defaults().general.gapsOut);
    // A later unreadable line keeps the earlier value of 30, not the default.
    parsed = ConfigParser{}.parse("general {\n    gaps_out = 30\n    gaps_out = zwanzig\n}\n");
    EXPECT_EQ(warningsOf(parsed), "");
    EXPECT_EQ(parsed.general.gapsOut, 30);

    // "mfact = 2,5 gilt als 0.9, ebenso wie mfact = 0.95": kept as written, used up to the bound.
    for (const auto& [value, stored] : {std::pair{"2,5", 2.5}, std::pair{"0.95", 0.95}}) {
        // Both values are stored as written: 2.5 and 0.95.
        parsed = ConfigParser{}.parse(std::string("master {\n    mfact = ") + value + "\n}\n");
        EXPECT_EQ(warningsOf(parsed), "") << value;
        EXPECT_EQ(parsed.master.ratio, stored) << value;
        // The layout options limit the ratio to 0.9, so both end up as 0.9.
        EXPECT_EQ(parsed.layoutOptions().masterRatio, 0.9) << value;
    }
}

TEST(UserGuide, KeyNamesOfTheGuideExist) {
    // "KEY ist ein Buchstabe, eine Ziffer oder einer dieser Namen: F1 bis F12, Return, …"
    std::vector<std::string> names;
    for (const std::string& item : inlineTexts()) {
        // The sentence that lists the key names is found by how it begins.
        if (!item.starts_with("KEY ist")) continue;
        std::string list = item.substr(item.find(": ") + 2);
        if (list.ends_with(".")) list.pop_back();
        for (std::string word : text::splitOnWhitespace(list)) {
            // The two filler words of the list are skipped.
            if (word == "bis" || word == "und") continue;
            if (word.ends_with(",")) word.pop_back();
            names.push_back(word);
        }
    }
    // The lower bound catches the sentence no longer being found.
    EXPECT_GT(names.size(), 20u);
    for (const std::string& name : names) EXPECT_TRUE(KeyCodeTable::code(name)) << name;
}

TEST(UserGuide, ProfileTablesListTheBuiltInBindings) {
    // Placeholders in the place of the application commands: "exec (terminal)".
    MosaroConfig::Keybinds apps;
    // Placeholder commands, so the bindings that launch applications compare as fixed text.
    apps.terminal = "(terminal)";
    apps.browser = "(browser)";
    apps.fileManager = "(file_manager)";
    apps.launcher = "(launcher)";
    apps.editor = "(editor)";
    apps.music = "(music)";

    const auto profileTables = tablesWithHeader({"Kürzel", "Befehl", "Wirkung"});
    std::set<std::string> seen;
    for (const Table& t : profileTables) {
        const std::string name = lastWord(t.heading);
        // The profile's config token is the last word of the heading above the table.
        const auto kind = fromToken<KeybindingProfileKind>(name);
        ASSERT_TRUE(kind) << "heading of a profile table: " << t.heading;
        seen.insert(name);

        // The digits are described once for both profiles.
        std::vector<std::pair<std::string, std::string>> expected, digits, written;
        for (const KeybindingSpec& spec : KeybindingProfile::specs(*kind, apps)) {
            // Bindings whose key is a single digit are split off; the guide describes them once
            // for both profiles.
            const bool isDigit = spec.key.size() == 1 && spec.key[0] >= '0' && spec.key[0] <= '9';
            (isDigit ? digits : expected).emplace_back(spec.id(), spec.command.description());
        }
        std::vector<std::pair<std::string, std::string>> shared;
        for (const auto& specs : {KeybindingProfile::workspaceDigits(), KeybindingProfile::layoutDigits()}) {
            for (const KeybindingSpec& spec : specs) shared.emplace_back(spec.id(), spec.command.description());
        }
        std::sort(digits.begin(), digits.end());
        std::sort(shared.begin(), shared.end());
        // Sorted comparison: each profile's digit bindings must be exactly the shared workspace
        // and layout digits.
        EXPECT_EQ(digits, shared) << name;

        for (std::size_t i = 1; i < t.block->rows.size(); ++i) {
            const Row& row = t.block->rows[i];
            auto spec = chordSpec(row[0]);
            ASSERT_TRUE(spec) << row[0];
            const auto command = parseCommand(row[1]);
            ASSERT_TRUE(command) << row[1] << ": " << command.error().description();
            // Rows are compared by chord id and command description, so any spelling that parses
            // to the same command and chord matches.
            written.emplace_back(spec->id(), command->description());
        }
        std::sort(expected.begin(), expected.end());
        std::sort(written.begin(), written.end());
        // Row order is free, but missing, extra or duplicate rows fail.
        EXPECT_EQ(written, expected) << "profile " << name;
    }
    // Exactly the two profiles, each with its own table.
    EXPECT_EQ(seen, (std::set<std::string>{"hyprland", "omarchy"}));
}

TEST(UserGuide, SettingsTablesNameEveryKeyWithItsDefault) {
    std::set<std::pair<std::string, std::string>> documented;
    for (const Table& t : tablesWithHeader({"Schlüssel", "Vorgabe", "Bedeutung"})) {
        const std::string section = lastWord(t.heading);
        for (std::size_t i = 1; i < t.block->rows.size(); ++i) {
            const Row& row = t.block->rows[i];
            const std::string value = row[1] == "(leer)" ? "" : row[1];
            // A switch or number that cannot be read keeps the value before it without a
            // warning; so the documented default is written over other values, and must
            // replace each of them with the program's default.
            for (const std::string before : {"true", "false", "0.5", "12"}) {
                const std::string file =
                    section + " {\n    " + row[0] + " = " + before + "\n    " + row[0] + " = " + value + "\n}\n";
                MosaroConfig parsed = ConfigParser{}.parse(file);
                for (const ConfigWarning& w : parsed.warnings) EXPECT_NE(w.line, 3) << w.description();
                parsed.warnings.clear();
                // With the warnings removed, the whole configuration must equal the program's
                // defaults, so the documented default equals the real one.
                EXPECT_EQ(parsed, MosaroConfig::defaults()) << "the guide's default differs:\n" << file;
            }
            documented.emplace(section, row[0]);
        }
    }
    // The tables and the default template must list the same keys, both ways.
    EXPECT_EQ(documented, templateKeys());
}

TEST(UserGuide, ConfigurationExamplesParseWithoutWarnings) {
    std::size_t examples = 0;
    for (const Fence& f : fences()) {
        // Only fences marked "conf" are configuration examples.
        if (f.info != "conf") continue;
        ++examples;
        const std::string file = text::joined(f.lines, "\n");
        const MosaroConfig parsed = ConfigParser{}.parse(file);
        EXPECT_EQ(warningsOf(parsed), "") << file;
    }
    // The lower bound catches fences losing their info word.
    EXPECT_GE(examples, 4u);
}

TEST(UserGuide, NameTablesMatchTheProgram) {
    const auto layouts = tablesWithHeader({"Nr.", "Name", "Wert", "Anordnung"});
    ASSERT_EQ(layouts.size(), 1u);
    // Header plus one row per layout.
    ASSERT_EQ(layouts[0].block->rows.size(), allCases<LayoutKind>().size() + 1);
    for (const LayoutKind kind : allCases<LayoutKind>()) {
        const Row expected{std::to_string(menuNumber(kind)), std::string(displayName(kind)),
                           std::string(configToken(kind)), std::string(summary(kind))};
        // Rows are indexed by menu number, so the numbers must run from 1 in table order.
        EXPECT_EQ(layouts[0].block->rows[static_cast<std::size_t>(menuNumber(kind))], expected);
    }

    const auto snaps = tablesWithHeader({"Wert", "Position"});
    ASSERT_EQ(snaps.size(), 1u);
    std::vector<Row> expectedSnaps{{"Wert", "Position"}};
    for (const SnapPosition p : allCases<SnapPosition>()) {
        expectedSnaps.push_back({std::string(configToken(p)), std::string(title(p))});
    }
    // The whole table, header included, must follow the order of the enumeration.
    EXPECT_EQ(snaps[0].block->rows, expectedSnaps);

    const auto tools = tablesWithHeader({"Werkzeug", "Wirkung"});
    ASSERT_EQ(tools.size(), 1u);
    std::vector<std::string> toolNames, writtenTools;
    for (const MCPTool& tool : MCPServer::tools()) toolNames.push_back(tool.name);
    for (std::size_t i = 1; i < tools[0].block->rows.size(); ++i) writtenTools.push_back(tools[0].block->rows[i][0]);
    // Tool names must appear in the server's own order.
    EXPECT_EQ(writtenTools, toolNames);

    const auto actions = tablesWithHeader({"Aktion", "Wirkung"});
    ASSERT_EQ(actions.size(), 1u);
    std::vector<std::string> actionTokens, writtenActions;
    for (const auto a : allCases<MosaroConfig::WindowRule::Action>()) actionTokens.emplace_back(configToken(a));
    for (std::size_t i = 1; i < actions[0].block->rows.size(); ++i)
        writtenActions.push_back(actions[0].block->rows[i][0]);
    // Action tokens must appear in the order of the enumeration.
    EXPECT_EQ(writtenActions, actionTokens);

    const auto modifiers = tablesWithHeader({"Wert", "Taste"});
    ASSERT_EQ(modifiers.size(), 1u);
    for (std::size_t i = 1; i < modifiers[0].block->rows.size(); ++i) {
        const std::string& value = modifiers[0].block->rows[i][0];
        const MosaroConfig parsed = ConfigParser{}.parse("input {\n    mod_key = " + value + "\n}\n");
        // Each listed modifier value must be accepted as mod_key without a warning.
        EXPECT_EQ(warningsOf(parsed), "") << value;
    }
}

}  // namespace
}  // namespace mosaro
