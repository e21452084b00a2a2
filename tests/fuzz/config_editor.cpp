// Fuzzes the configuration text editor on fuzzed file texts. Every edit touches only the
// lines it is about: one line set, inserted or removed, the matching binding lines dropped,
// or a block appended after the trailing blank lines; nothing it writes spans lines; and a
// written binding is found again.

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

// Keys, sections and values the parser reads back as a plain setting line.
bool isPlainWord(std::string_view s) {
    if (s.empty()) return false;
    for (const char c : s) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    }
    return true;
}

void checkSetValue(std::string_view value, std::string_view key, std::string_view section, std::string_view text,
                   const std::string& shown) {
    const Lines before = text::splitLines(text);
    const std::string result = ConfigTextEditor::setValue(value, key, section, text);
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
    }
    // A plain setting written once is found the second time: nothing more changes.
    if (isPlainWord(key) && isPlainWord(section) && isPlainWord(value)) {
        check(ConfigTextEditor::setValue(value, key, section, result) == result, "setValue is idempotent", shown);
        const std::string removed = ConfigTextEditor::removeValue(key, section, result);
        check(fuzz::oneLineRemoved(after, text::splitLines(removed)), "a set value can be removed", shown);
    }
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
        case 0: checkSetValue(a, b, c, text, shown); break;
        case 1: checkRemoveValue(a, b, text, shown); break;
        case 2: {
            // The command from "dispatcher, argument", or the raw text as an exec line.
            const auto parsed = CommandParser::parseTail(b);
            const Command command = parsed ? *parsed : Command::exec(std::string(b));
            const std::optional<std::string_view> note = (op & 4) ? std::optional(c) : std::nullopt;
            const std::string line = ConfigTextEditor::bindLine(mods, a, command, superKey, note);
            checkUpsert(text, mods, a, line, superKey,
                        ConfigTextEditor::upsertBind(text, mods, a, command, superKey, note), shown);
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
