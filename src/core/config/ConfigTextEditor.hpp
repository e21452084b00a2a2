#pragma once
// Edits mosaro.conf as text, keeping the user's comments, blank lines, order and
// indentation: set or remove one setting of a section, and write, replace, remove or find
// bind and unbind lines by the chord they name. Lines and comments are read exactly as
// ConfigParser reads them. Pure functions; an edit that cannot apply answers the text
// unchanged, and a value that would not read back as written is refused with the reason.
// Edited texts are joined with LF.
//
// Nothing written ever spans lines: a line break inside a value, key, section, command
// argument or note is written as a blank, so a value can never smuggle in a line of its own.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/dispatch/Command.hpp"
#include "core/keys/KeyCodeTable.hpp"
#include "core/keys/KeyModifiers.hpp"

namespace mosaro {

struct ConfigTextEditor {
    // The comment line above the bind and unbind lines this editor appends.
    static constexpr std::string_view managedSectionHeader = "# ── Eigene Tastenkürzel ──────────────────────────────────────────────────";

    // Sets "key = value" in the section: rewrites the first setting line of the key there
    // (keeping its indentation and trailing comment) unless that line already reads as the
    // value (then the text comes back unchanged), else inserts it before the section's last
    // "}", else appends the section at the end. The line written reads back as exactly
    // the value: a value the key's reader unquotes is put in double quotes when it would
    // not read back bare (it ends in "{", has blanks at its ends or quotes of its own).
    // Fails, with the reason and the text untouched, when no form reads back: a value
    // ending in "{" for a key read as it stands, or a "#" that would start a comment.
    static std::expected<std::string, std::string> setValue(std::string_view value, std::string_view key,
                                                            std::string_view section, std::string_view text);
    // Removes the first setting line of the key in the section; without one, the text
    // exactly as passed.
    static std::string removeValue(std::string_view key, std::string_view section, std::string_view text);

    // "bind = MODS, KEY, dispatcher[, argument][    # note]", with the canonical key name
    // when the key is known and SUPER standing for `superKey`.
    static std::string bindLine(KeyModifiers modifiers, std::string_view key, const Command& command,
                                KeyModifiers superKey, std::optional<std::string_view> note = std::nullopt);
    // Replaces the first binding line of the chord (any of bind, bindd, binde, bindm,
    // unbind) by the bind line, else adds it to the managed block. Unknown key: unchanged.
    // Fails, with the reason, when the parser would not read the line's command as written:
    // an argument ending in "{" (the line would open a section) or a "#" in the command
    // that would start a comment.
    static std::expected<std::string, std::string> upsertBind(std::string_view text, KeyModifiers modifiers,
                                                              std::string_view key, const Command& command,
                                                              KeyModifiers superKey,
                                                              std::optional<std::string_view> note = std::nullopt);
    // As upsertBind, with "unbind = MODS, KEY".
    static std::string upsertUnbind(std::string_view text, KeyModifiers modifiers, std::string_view key,
                                     KeyModifiers superKey);
    // Drops every binding line of the chord. Unknown key: unchanged.
    static std::string removeBind(std::string_view text, KeyModifiers modifiers, std::string_view key,
                                  KeyModifiers superKey);
    // Whether some binding line names the chord. Unknown key: false.
    static bool containsBind(std::string_view text, KeyModifiers modifiers, std::string_view key,
                             KeyModifiers superKey);
    // The chord a bind/bindd/binde/bindm/unbind line names, modifiers read with `superKey`.
    static std::optional<std::pair<KeyModifiers, KeyCode>> binding(std::string_view line, KeyModifiers superKey);

    // Helpers, public for tests.
    // Inserts the line at the end of the block under the last managed header (before the
    // first blank line after it), or opens the block at the end of the text.
    static std::string appendToManagedSection(std::string_view newLine, std::vector<std::string> lines);
    // The comment of a line with the spaces and tabs right before it; empty without one.
    static std::string trailingComment(std::string_view line);
};

}  // namespace mosaro
