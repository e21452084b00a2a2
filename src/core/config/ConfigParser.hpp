#pragma once
// The one reader of mosaro.conf. It never fails: a line it cannot use becomes a
// ConfigWarning and the rest of the file still applies.
//
// Format: lines; "#" comments that spare colour literals; sections "name {" … "}" that may
// nest (the innermost decides); "key = value" settings; and the line commands bind, bindd,
// binde, bindm, unbind, windowrule and windowrulev2, accepted in any section.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/config/MosaroConfig.hpp"
#include "core/keys/KeyModifiers.hpp"

namespace mosaro {

struct ConfigParser {
    // Reads the whole text; the result's warnings hold every rejected line.
    MosaroConfig parse(std::string_view text) const;
    // Reads the file as UTF-8 and parses it. Fails only when the file cannot be read (also
    // when it is no regular file or too large, see fileio::readFile) or is not valid UTF-8,
    // with the reason.
    std::expected<MosaroConfig, std::string> parseContentsOf(const std::filesystem::path& file) const;

    // The line cut before its first comment: "#" starts a comment unless it is followed by
    // exactly 3, 4, 6 or 8 hexadecimal digits and then the line end, a blank or a tab (a
    // colour literal). Nothing is trimmed. The configuration editor uses this same rule.
    static std::string_view stripComment(std::string_view line);

    // Value readers, each given the trimmed value.
    // A floating-point number in the C locale, "," read as "."; non-finite values
    // (inf, nan) are refused: no gap, ratio or width can use them.
    static std::optional<double> number(std::string_view value);
    // true/yes/on/1 and false/no/off/0, any case; quotes are not removed.
    static std::optional<bool> boolean(std::string_view value);
    // Trimmed, and one pair of matching double or single quotes removed.
    static std::string unquote(std::string_view value);
    // Whether the setting's value is read with `unquote` (the free texts config_editor,
    // master_badge_text and the keybinds commands; the tokens of new_status, orientation
    // and the displays section). Every other setting reads the trimmed value as it stands.
    // Section and key in any case.
    static bool readsUnquoted(std::string_view section, std::string_view key);
    // Comma-separated, each piece unquoted, empty pieces dropped.
    static std::vector<std::string> list(std::string_view value);
    // Modifier words (SHIFT, CTRL, ALT, CMD and synonyms, not SUPER) separated by blanks
    // (U+0020), "+", "&", "|" or ","; no word or an unknown word gives no value.
    static std::optional<KeyModifiers> modifiers(std::string_view value);

    // The end (one past the last digit) of the colour literal whose "#" is at `hashIndex`
    // of `line`, or nullopt when that "#" starts a comment.
    static std::optional<std::size_t> hexColourEnd(std::size_t hashIndex, std::string_view line);
};

}  // namespace mosaro
