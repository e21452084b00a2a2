#include "core/config/ConfigTextEditor.hpp"

#include <utility>

#include "core/config/ConfigParser.hpp"
#include "core/support/Text.hpp"

namespace mosaro {

namespace {

std::string joinLines(const std::vector<std::string>& lines) { return text::joined(lines, "\n"); }

std::string_view indentation(std::string_view line) {
    std::size_t n = 0;
    while (n < line.size() && (line[n] == ' ' || line[n] == '\t')) ++n;
    return line.substr(0, n);
}

// The line without its comment, trimmed.
std::string_view content(std::string_view line) { return text::trimView(ConfigParser::stripComment(line)); }

// Follows section headers and closing braces one level deep, as the editor reads them.
class SectionTracker {
public:
    // Feeds one line's content; true when the line opened or closed a section.
    bool feed(std::string_view c) {
        if (!c.empty() && c.back() == '{') {
            current_ = text::lowercased(text::trimView(c.substr(0, c.size() - 1)));
            return true;
        }
        if (c == "}") {
            current_.reset();
            return true;
        }
        return false;
    }
    bool in(const std::string& section) const { return current_ && *current_ == section; }

private:
    std::optional<std::string> current_;
};

// True when the content is a setting of `key` (lower-cased).
bool isSettingOf(std::string_view c, const std::string& key) {
    const std::size_t eq = c.find('=');
    return eq != std::string_view::npos && text::lowercased(text::trimView(c.substr(0, eq))) == key;
}

struct SettingSearch {
    std::optional<std::size_t> setting;  // first setting line of the key in the section
    std::optional<std::size_t> closing;  // last "}" that closes the section
};

SettingSearch findSetting(const std::vector<std::string>& lines, const std::string& key, const std::string& section) {
    SettingSearch found;
    SectionTracker tracker;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view c = content(lines[i]);
        const bool wasIn = tracker.in(section);
        if (tracker.feed(c)) {
            if (wasIn && c == "}") found.closing = i;
            continue;
        }
        if (!found.setting && wasIn && isSettingOf(c, key)) found.setting = i;
    }
    return found;
}

bool isBlankLine(std::string_view line) { return text::isBlank(line); }

void dropTrailingBlankLines(std::vector<std::string>& lines) {
    while (!lines.empty() && isBlankLine(lines.back())) lines.pop_back();
}

std::string canonicalKeyName(std::string_view key) {
    if (const auto code = KeyCodeTable::code(key)) {
        if (auto name = KeyCodeTable::name(*code)) return *name;
    }
    return std::string(key);
}

// Why a line that was meant to carry a value does not read back as written; the texts of
// the editor's refusals.
std::string refusal(std::string_view what, std::string_view line, std::size_t commentLength) {
    const std::string prefix = "Cannot write " + std::string(what) + ": ";
    if (ConfigParser::stripComment(line).size() < line.size() - commentLength) {
        return prefix + "a '#' in it would start a comment and cut it short.";
    }
    const std::string_view c = content(line);
    if (!c.empty() && c.back() == '{') return prefix + "a value ending in '{' would open a section.";
    return prefix + "it would not read back as written.";
}

// Whether the parser reads `line` as the setting `key` with exactly `value`: not a section
// line, not cut by a comment, and the value as the key's reader gets it.
bool readsBackAsSetting(std::string_view line, std::string_view key, std::string_view value, bool unquoted) {
    const std::string_view c = content(line);
    if (c.empty() || c.back() == '{' || c == "}") return false;
    const std::size_t eq = c.find('=');
    if (eq == std::string_view::npos) return false;
    if (text::lowercased(text::trimView(c.substr(0, eq))) != text::lowercased(text::trimView(key))) return false;
    const std::string_view written = text::trimView(c.substr(eq + 1));
    return unquoted ? ConfigParser::unquote(written) == value : written == text::trimView(value);
}

// The setting line "key = value" after `prefix` and before `comment`, in a form the parser
// reads back as exactly that value: as passed when it does; in double quotes when the key's
// reader removes them and that helps (a value ending in "{", blanks at its ends, a value
// in quotes of its own). Otherwise there is no such form and the error says why.
std::expected<std::string, std::string> settingLine(std::string_view prefix, const std::string& key,
                                                    const std::string& value, const std::string& comment,
                                                    bool unquoted) {
    const std::string plain = std::string(prefix) + key + " = " + value + comment;
    if (readsBackAsSetting(plain, key, value, unquoted)) return plain;
    if (unquoted) {
        const std::string quoted = std::string(prefix) + key + " = \"" + value + "\"" + comment;
        if (readsBackAsSetting(quoted, key, value, true)) return quoted;
    }
    return std::unexpected(refusal("'" + text::trim(key) + "'", plain, comment.size()));
}

using Chord = std::pair<KeyModifiers, KeyCode>;

// Replaces the first line of the chord by `newLine` (with that line's indentation), or
// appends `newLine` to the managed block.
std::string upsertLine(std::string_view text, const Chord& chord, const std::string& newLine, KeyModifiers superKey) {
    std::vector<std::string> lines = text::splitLines(text);
    for (std::string& line : lines) {
        if (ConfigTextEditor::binding(line, superKey) == chord) {
            line = std::string(indentation(line)) + newLine;
            return joinLines(lines);
        }
    }
    return ConfigTextEditor::appendToManagedSection(newLine, std::move(lines));
}

}  // namespace

std::string ConfigTextEditor::trailingComment(std::string_view line) {
    const std::size_t start = ConfigParser::stripComment(line).size();
    if (start == line.size()) return {};
    std::size_t from = start;
    while (from > 0 && (line[from - 1] == ' ' || line[from - 1] == '\t')) --from;
    return std::string(line.substr(from));
}

std::expected<std::string, std::string> ConfigTextEditor::setValue(std::string_view value, std::string_view key,
                                                                   std::string_view section, std::string_view text) {
    // A line break written into the file would start a line of its own that the parser reads
    // as a setting or a command: every line break in what is written becomes one blank.
    const std::string safeValue = text::singleLine(value);
    const std::string safeKey = text::singleLine(key);
    const std::string safeSection = text::singleLine(section);
    const bool unquoted = ConfigParser::readsUnquoted(safeSection, safeKey);
    std::vector<std::string> lines = text::splitLines(text);
    const SettingSearch found = findSetting(lines, text::lowercased(safeKey), text::lowercased(safeSection));
    if (found.setting) {
        std::string& line = lines[*found.setting];
        // A line that already holds the value stays as the user wrote it (alignment, quotes):
        // writing an unchanged value changes nothing.
        if (readsBackAsSetting(line, safeKey, safeValue, unquoted)) return std::string(text);
        auto written = settingLine(indentation(line), safeKey, safeValue, trailingComment(line), unquoted);
        if (!written) return std::unexpected(written.error());
        line = std::move(*written);
        return joinLines(lines);
    }
    if (found.closing) {
        const std::string indent = std::string(indentation(lines[*found.closing])) + "    ";
        auto written = settingLine(indent, safeKey, safeValue, "", unquoted);
        if (!written) return std::unexpected(written.error());
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*found.closing), std::move(*written));
        return joinLines(lines);
    }
    auto written = settingLine("    ", safeKey, safeValue, "", unquoted);
    if (!written) return std::unexpected(written.error());
    dropTrailingBlankLines(lines);
    lines.insert(lines.end(), {"", safeSection + " {", std::move(*written), "}", ""});
    return joinLines(lines);
}

std::string ConfigTextEditor::removeValue(std::string_view key, std::string_view section, std::string_view text) {
    std::vector<std::string> lines = text::splitLines(text);
    const SettingSearch found = findSetting(lines, text::lowercased(key), text::lowercased(section));
    if (!found.setting) return std::string(text);
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(*found.setting));
    return joinLines(lines);
}

namespace {

// The bind line without its note.
std::string bindText(KeyModifiers modifiers, std::string_view key, const Command& command, KeyModifiers superKey) {
    const CommandFields fields = command.configFields();
    std::string line = "bind = " + modifiers.configTokens(superKey) + ", " + canonicalKeyName(key) + ", " +
                       fields.dispatcher;
    if (fields.argument && !fields.argument->empty()) line += ", " + *fields.argument;
    return text::singleLine(line);
}

std::string noteText(std::optional<std::string_view> note) {
    return note && !note->empty() ? text::singleLine("    # " + std::string(*note)) : std::string();
}

}  // namespace

std::string ConfigTextEditor::bindLine(KeyModifiers modifiers, std::string_view key, const Command& command,
                                       KeyModifiers superKey, std::optional<std::string_view> note) {
    return bindText(modifiers, key, command, superKey) + noteText(note);
}

std::expected<std::string, std::string> ConfigTextEditor::upsertBind(std::string_view text, KeyModifiers modifiers,
                                                                     std::string_view key, const Command& command,
                                                                     KeyModifiers superKey,
                                                                     std::optional<std::string_view> note) {
    const auto code = KeyCodeTable::code(key);
    if (!code) return std::string(text);
    // The parser must see the whole bind text (no comment starting inside the command) and
    // must not take the line for a section header (an argument ending in "{").
    const std::string bind = bindText(modifiers, key, command, superKey);
    const std::string comment = noteText(note);
    const std::string line = bind + comment;
    const std::string_view c = content(line);
    if (c != text::trimView(bind) || c.ends_with('{')) {
        return std::unexpected(refusal("the binding", line, comment.size()));
    }
    return upsertLine(text, {modifiers, *code}, line, superKey);
}

std::string ConfigTextEditor::upsertUnbind(std::string_view text, KeyModifiers modifiers, std::string_view key,
                                           KeyModifiers superKey) {
    const auto code = KeyCodeTable::code(key);
    if (!code) return std::string(text);
    const std::string line = "unbind = " + modifiers.configTokens(superKey) + ", " + canonicalKeyName(key);
    return upsertLine(text, {modifiers, *code}, line, superKey);
}

std::string ConfigTextEditor::removeBind(std::string_view text, KeyModifiers modifiers, std::string_view key,
                                         KeyModifiers superKey) {
    const auto code = KeyCodeTable::code(key);
    if (!code) return std::string(text);
    const Chord chord{modifiers, *code};
    std::vector<std::string> kept;
    for (std::string& line : text::splitLines(text)) {
        if (binding(line, superKey) != chord) kept.push_back(std::move(line));
    }
    return joinLines(kept);
}

bool ConfigTextEditor::containsBind(std::string_view text, KeyModifiers modifiers, std::string_view key,
                                    KeyModifiers superKey) {
    const auto code = KeyCodeTable::code(key);
    if (!code) return false;
    const Chord chord{modifiers, *code};
    for (const std::string& line : text::splitLines(text)) {
        if (binding(line, superKey) == chord) return true;
    }
    return false;
}

std::optional<std::pair<KeyModifiers, KeyCode>> ConfigTextEditor::binding(std::string_view line,
                                                                         KeyModifiers superKey) {
    const std::string_view c = content(line);
    const std::size_t eq = c.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    const std::string keyword = text::lowercased(text::trimView(c.substr(0, eq)));
    if (keyword != "bind" && keyword != "bindd" && keyword != "binde" && keyword != "bindm" && keyword != "unbind") {
        return std::nullopt;
    }
    // Only the first two fields matter: modifiers and key (also in a bindd line).
    const std::string_view rest = c.substr(eq + 1);
    const std::size_t firstComma = rest.find(',');
    if (firstComma == std::string_view::npos) return std::nullopt;
    const std::string_view mods = rest.substr(0, firstComma);
    std::string_view key = rest.substr(firstComma + 1);
    if (const std::size_t secondComma = key.find(','); secondComma != std::string_view::npos) {
        key = key.substr(0, secondComma);
    }
    const auto modifiers = KeyModifiers::parse(text::trimView(mods), superKey);
    if (!modifiers) return std::nullopt;
    const auto code = KeyCodeTable::code(key);
    if (!code) return std::nullopt;
    return std::make_pair(*modifiers, *code);
}

std::string ConfigTextEditor::appendToManagedSection(std::string_view newLine, std::vector<std::string> lines) {
    std::optional<std::size_t> header;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].starts_with(managedSectionHeader)) header = i;
    }
    const std::string line = text::singleLine(newLine);
    if (header) {
        std::size_t end = *header + 1;
        while (end < lines.size() && !isBlankLine(lines[end])) ++end;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(end), line);
        return joinLines(lines);
    }
    dropTrailingBlankLines(lines);
    lines.insert(lines.end(), {"", std::string(managedSectionHeader), line, ""});
    return joinLines(lines);
}

}  // namespace mosaro
