#include "core/config/ConfigTextEditor.hpp"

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

std::string ConfigTextEditor::setValue(std::string_view value, std::string_view key, std::string_view section,
                                       std::string_view text) {
    // A line break written into the file would start a line of its own that the parser reads
    // as a setting or a command: every line break in what is written becomes one blank.
    const std::string safeValue = text::singleLine(value);
    const std::string safeKey = text::singleLine(key);
    const std::string safeSection = text::singleLine(section);
    std::vector<std::string> lines = text::splitLines(text);
    const SettingSearch found = findSetting(lines, text::lowercased(safeKey), text::lowercased(safeSection));
    if (found.setting) {
        std::string& line = lines[*found.setting];
        line = std::string(indentation(line)) + safeKey + " = " + safeValue + trailingComment(line);
        return joinLines(lines);
    }
    if (found.closing) {
        const std::string indent(indentation(lines[*found.closing]));
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*found.closing),
                     indent + "    " + safeKey + " = " + safeValue);
        return joinLines(lines);
    }
    dropTrailingBlankLines(lines);
    lines.insert(lines.end(), {"", safeSection + " {", "    " + safeKey + " = " + safeValue, "}", ""});
    return joinLines(lines);
}

std::string ConfigTextEditor::removeValue(std::string_view key, std::string_view section, std::string_view text) {
    std::vector<std::string> lines = text::splitLines(text);
    const SettingSearch found = findSetting(lines, text::lowercased(key), text::lowercased(section));
    if (!found.setting) return std::string(text);
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(*found.setting));
    return joinLines(lines);
}

std::string ConfigTextEditor::bindLine(KeyModifiers modifiers, std::string_view key, const Command& command,
                                       KeyModifiers superKey, std::optional<std::string_view> note) {
    const CommandFields fields = command.configFields();
    std::string line = "bind = " + modifiers.configTokens(superKey) + ", " + canonicalKeyName(key) + ", " +
                       fields.dispatcher;
    if (fields.argument && !fields.argument->empty()) line += ", " + *fields.argument;
    if (note && !note->empty()) line += "    # " + std::string(*note);
    return text::singleLine(line);
}

std::string ConfigTextEditor::upsertBind(std::string_view text, KeyModifiers modifiers, std::string_view key,
                                         const Command& command, KeyModifiers superKey,
                                         std::optional<std::string_view> note) {
    const auto code = KeyCodeTable::code(key);
    if (!code) return std::string(text);
    return upsertLine(text, {modifiers, *code}, bindLine(modifiers, key, command, superKey, note), superKey);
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
