// Fuzzes the configuration text editor on fuzzed file texts. Every edit touches only the
// lines it is about: one line set, inserted or removed, the matching binding lines dropped,
// or a block appended after the trailing blank lines; nothing it writes spans lines; and a
// written binding is found again. Whatever the editor writes reads back: the parser takes
// the written line for the setting or binding it stands for, with exactly the value or
// command written, and every other setting of the file reads as without that line. What
// the editor refuses is only what has no such form.

#include <algorithm>
#include <iterator>

#include "core/config/ConfigParser.hpp"
#include "core/config/ConfigTextEditor.hpp"
#include "core/dispatch/CommandParser.hpp"
#include "core/support/Text.hpp"
#include "fuzz/FuzzLines.hpp"
#include "fuzz/FuzzSupport.hpp"

using namespace mosaro;
using fuzz::check;
using fuzz::Lines;

namespace {

// Settings of the parser, for the read-back checks: how each reads its value, where the
// value lands, and every field its line can change (reset before comparing the rest).
struct KnownSetting {
    enum class Reading { unquoted, asWritten, other };
    std::string_view section;
    std::string_view key;
    Reading reading;
    std::string (*field)(const MosaroConfig&);
    void (*reset)(MosaroConfig&);
};

const KnownSetting knownSettings[] = {
    {"general", "config_editor", KnownSetting::Reading::unquoted,
     [](const MosaroConfig& c) { return c.general.configEditor; },
     [](MosaroConfig& c) { c.general.configEditor.clear(); }},
    {"decoration", "master_badge_text", KnownSetting::Reading::unquoted,
     [](const MosaroConfig& c) { return c.decoration.masterBadgeText; },
     [](MosaroConfig& c) { c.decoration.masterBadgeText.clear(); }},
    {"keybinds", "terminal", KnownSetting::Reading::unquoted,
     [](const MosaroConfig& c) { return c.keybinds.terminal; }, [](MosaroConfig& c) { c.keybinds.terminal.clear(); }},
    {"Keybinds", "MUSIC", KnownSetting::Reading::unquoted, [](const MosaroConfig& c) { return c.keybinds.music; },
     [](MosaroConfig& c) { c.keybinds.music.clear(); }},
    {"decoration", "active_border_color", KnownSetting::Reading::asWritten,
     [](const MosaroConfig& c) { return c.decoration.activeBorderColor; },
     [](MosaroConfig& c) { c.decoration.activeBorderColor.clear(); }},
    {"general", "gaps_in", KnownSetting::Reading::other, nullptr, [](MosaroConfig& c) { c.general.gapsIn = 0; }},
    {"general", "ignore_apps", KnownSetting::Reading::other, nullptr,
     [](MosaroConfig& c) { c.general.ignoredApps.clear(); }},
    {"displays", "DELL U2720Q", KnownSetting::Reading::other, nullptr,
     [](MosaroConfig& c) { c.displayLayouts.clear(); }},
    {"master", "orientation", KnownSetting::Reading::other, nullptr,
     [](MosaroConfig& c) {
         c.master.onLeft = true;
         c.general.layout = LayoutKind::dwindle;
     }},
    {"input", "mod_key", KnownSetting::Reading::other, nullptr,
     [](MosaroConfig& c) { c.input.modKey = KeyModifiers::none; }},
};

// The settings of a parsed text without its warnings (their line numbers move with any
// inserted line) and with `reset` applied.
template <typename Reset>
MosaroConfig settingsOf(std::string_view text, Reset reset) {
    MosaroConfig config = ConfigParser{}.parse(text);
    config.warnings.clear();
    reset(config);
    return config;
}

std::string withoutLine(const Lines& lines, std::size_t index) {
    Lines rest = lines;
    rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(index));
    return text::joined(rest, "\n");
}

// The parser reads the line as a line of its own: not a section header or end, not a
// line it cannot use.
void checkNoSectionLine(std::string_view line, const std::string& shown) {
    const std::string_view content = text::trimView(ConfigParser::stripComment(line));
    check(!content.ends_with('{') && content != "}", "a written line opens or closes no section",
          shown + " " + fuzz::quoted(line));
    for (const ConfigWarning& warning : ConfigParser{}.parse(line).warnings) {
        check(warning.message != "Expected 'key = value'" && warning.message != "Unclosed section",
              "a written line reads as a setting", shown + " " + fuzz::quoted(line) + " " + warning.message);
    }
}

// Keys, sections and values the parser reads back as a plain setting line.
bool isPlainWord(std::string_view s) {
    if (s.empty()) return false;
    for (const char c : s) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    }
    return true;
}

bool contains(std::string_view s, char c) { return s.find(c) != std::string_view::npos; }

void checkSetValue(std::string_view value, std::string_view key, std::string_view section, std::string_view text,
                   const KnownSetting* known, const std::string& shown) {
    const Lines before = text::splitLines(text);
    const auto edited = ConfigTextEditor::setValue(value, key, section, text);
    const std::string written = text::singleLine(value);
    const bool unquoted = ConfigParser::readsUnquoted(text::singleLine(section), text::singleLine(key));
    if (!edited) {
        // Only a value no line can carry: a comment sign, a final "{" that quotes cannot
        // hide, or a key that does not read as itself.
        const std::string safeKey = text::singleLine(key);
        check(contains(written, '#') || contains(safeKey, '#') || contains(safeKey, '=') ||
                  (!unquoted && text::trimView(written).ends_with('{')),
              "setValue refuses only what cannot read back", shown + " " + edited.error());
        return;
    }
    const std::string& result = *edited;
    const Lines after = text::splitLines(result);
    std::size_t at = 0;
    // A line break smuggled in through the value, key or section would add lines and fail
    // all three shapes.
    if (!fuzz::oneLineReplaced(before, after, at) && !fuzz::oneLineInserted(before, after, at)) {
        check(after.size() >= 5 && fuzz::trailingBlanksReplacedBy(before, after,
                                                                  Lines(after.end() - 5, after.end())),
              "setValue changes one line or appends a section", shown);
        check(after[after.size() - 5].empty() && after.back().empty() && after[after.size() - 2] == "}",
              "an appended section is framed by empty lines", shown);
        at = after.size() - 3;
    }
    // A plain setting written once is found the second time: nothing more changes.
    if (isPlainWord(key) && isPlainWord(section) && isPlainWord(value)) {
        check(ConfigTextEditor::setValue(value, key, section, result) == result, "setValue is idempotent", shown);
        const std::string removed = ConfigTextEditor::removeValue(key, section, result);
        check(fuzz::oneLineRemoved(after, text::splitLines(removed)), "a set value can be removed", shown);
    }
    // An edit that changes nothing found its line already written so; nothing to read back.
    if (before == after) return;
    checkNoSectionLine(after[at], shown);
    if (known == nullptr) return;

    // The line reads back as exactly the value written...
    const std::string line = after[at];
    if (known->field != nullptr) {
        const MosaroConfig alone = ConfigParser{}.parse(std::string(known->section) + " {\n" + line + "\n}");
        const std::string expected =
            known->reading == KnownSetting::Reading::unquoted ? written : text::trim(written);
        check(known->field(alone) == expected, "a written value reads back exactly",
              shown + " " + fuzz::quoted(line) + " read " + fuzz::quoted(known->field(alone)));
    }
    // ...and every other setting of the file reads as it would without that line.
    check(settingsOf(result, known->reset) == settingsOf(withoutLine(after, at), known->reset),
          "a written value leaves every other setting as it was", shown + " " + fuzz::quoted(line));
}

void checkRemoveValue(std::string_view key, std::string_view section, std::string_view text, const std::string& shown) {
    const std::string result = ConfigTextEditor::removeValue(key, section, text);
    if (result == text) return;
    check(fuzz::oneLineRemoved(text::splitLines(text), text::splitLines(result)), "removeValue removes one line", shown);
}

void checkUpsert(std::string_view text, KeyModifiers mods, std::string_view key, const std::string& newLine,
                 KeyModifiers superKey, const std::string& result, const std::string& shown) {
    const auto code = KeyCodeTable::code(key);
    if (!code) {
        check(result == text, "unknown key leaves the text alone", shown);
        return;
    }
    check(!fuzz::hasLineBreak(newLine), "a written binding is one line", shown + " " + fuzz::quoted(newLine));
    checkNoSectionLine(newLine, shown);
    const auto chord = ConfigTextEditor::binding(newLine, superKey);
    check(chord && chord->first == mods && chord->second == *code, "a written binding names its chord",
          shown + " " + fuzz::quoted(newLine));
    const Lines before = text::splitLines(text);
    const Lines after = text::splitLines(result);
    std::size_t at = 0;
    if (before == after) {
        // The chord's first line was already exactly the new line.
    } else if (fuzz::oneLineReplaced(before, after, at)) {
        check(after[at].ends_with(newLine), "the chord's line is replaced by the new line", shown);
    } else if (fuzz::oneLineInserted(before, after, at)) {
        check(after[at] == newLine, "the new line joins the managed block", shown);
    } else {
        check(fuzz::trailingBlanksReplacedBy(
                  before, after, {"", std::string(ConfigTextEditor::managedSectionHeader), newLine, ""}),
              "the new line opens the managed block at the end", shown);
    }
    check(ConfigTextEditor::containsBind(result, mods, key, superKey), "a written binding is found", shown);
    // The written line is the chord's first; every other setting reads as it would without it.
    const auto line = std::find_if(after.begin(), after.end(),
                                   [&](const std::string& l) { return ConfigTextEditor::binding(l, superKey) == chord; });
    check(line != after.end() && line->ends_with(newLine), "the chord's first line is the written one", shown);
    const auto noBindings = [](MosaroConfig& c) {
        c.userBindings.clear();
        c.unbound.clear();
    };
    check(settingsOf(result, noBindings) ==
              settingsOf(withoutLine(after, static_cast<std::size_t>(line - after.begin())), noBindings),
          "a written binding leaves every other setting as it was", shown + " " + fuzz::quoted(newLine));

    const std::string removed = ConfigTextEditor::removeBind(result, mods, key, superKey);
    std::string expected;
    bool first = true;
    for (const std::string& line : after) {
        if (ConfigTextEditor::binding(line, superKey) == chord) continue;
        if (!first) expected += '\n';
        expected += line;
        first = false;
    }
    check(removed == expected, "removeBind drops exactly the chord's lines", shown);
    check(!ConfigTextEditor::containsBind(removed, mods, key, superKey), "a removed binding is gone", shown);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const std::uint8_t op = in.byte();
    const KeyModifiers mods(in.byte() & 15);
    const KeyModifiers superKey(in.byte() & 15);
    const std::string_view a = in.text();
    const std::string_view b = in.text();
    const std::string_view c = in.text();
    const std::string_view text = in.rest();
    const std::string shown = fuzz::quoted(a) + " " + fuzz::quoted(b) + " " + fuzz::quoted(c) + " in " +
                              fuzz::quoted(text.substr(0, 300));

    switch (op % 4) {
        case 0: {
            // Bit 3: one of the parser's own settings (bits 4 to 7 pick it) instead of the
            // fuzzed key and section.
            const KnownSetting* known =
                (op & 8) ? &knownSettings[(op >> 4) % std::size(knownSettings)] : nullptr;
            if (known != nullptr) {
                checkSetValue(a, known->key, known->section, text, known, shown);
            } else {
                checkSetValue(a, b, c, text, nullptr, shown);
            }
            break;
        }
        case 1: checkRemoveValue(a, b, text, shown); break;
        case 2: {
            // The command from "dispatcher, argument", or the raw text as an exec line.
            const auto parsed = CommandParser::parseTail(b);
            const Command command = parsed ? *parsed : Command::exec(std::string(b));
            const std::optional<std::string_view> note = (op & 4) ? std::optional(c) : std::nullopt;
            const std::string line = ConfigTextEditor::bindLine(mods, a, command, superKey, note);
            const auto edited = ConfigTextEditor::upsertBind(text, mods, a, command, superKey, note);
            if (!edited) {
                const std::string bind = ConfigTextEditor::bindLine(mods, a, command, superKey);
                check(contains(bind, '#') || text::trimView(bind).ends_with('{'),
                      "upsertBind refuses only a command that cannot read back", shown + " " + edited.error());
                break;
            }
            checkUpsert(text, mods, a, line, superKey, *edited, shown);
            // The line reads back as a binding with the command written, when that is one.
            const CommandFields fields = command.configFields();
            const auto expected = CommandParser::parse(text::singleLine(fields.dispatcher),
                                                       text::singleLine(fields.argument.value_or("")));
            if (expected && KeyCodeTable::code(a)) {
                const MosaroConfig alone = ConfigParser{}.parse(line);
                check(alone.userBindings.size() == 1 && alone.userBindings[0].command == *expected,
                      "a written binding reads back with its command", shown + " " + fuzz::quoted(line));
            }
            break;
        }
        case 3: {
            const auto code = KeyCodeTable::code(a);
            const std::string line = "unbind = " + mods.configTokens(superKey) + ", " +
                                     (code ? KeyCodeTable::name(*code).value_or(std::string(a)) : std::string(a));
            checkUpsert(text, mods, a, line, superKey, ConfigTextEditor::upsertUnbind(text, mods, a, superKey), shown);
            break;
        }
    }
    return 0;
}
