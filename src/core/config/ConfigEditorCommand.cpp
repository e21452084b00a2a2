/*
 * Builds the shell command that opens a file in the editor setting, or in xdg-open when the
 * setting is blank, with the path single-quoted.
 */
#include "core/config/ConfigEditorCommand.hpp"

#include "core/support/Text.hpp"

namespace mosaro {

std::string ConfigEditorCommand::command(std::string_view editor, std::string_view path) {
    const std::string_view trimmed = text::trimView(editor);
    const std::string quoted = shellQuoted(path);
    if (trimmed.empty()) return "xdg-open " + quoted;
    return std::string(trimmed) + " " + quoted;
}

std::string ConfigEditorCommand::shellQuoted(std::string_view text) {
    std::string out = "'";
    for (const char c : text) {
        if (c == '\'') {
            // Closes the quote, writes an escaped quote and reopens, so it's becomes 'it'\''s'.
            out += "'\\''";
        } else {
            out += c;
        }
    }
    out += '\'';
    return out;
}

}  // namespace mosaro
