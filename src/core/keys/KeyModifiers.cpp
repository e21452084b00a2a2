/*
 * Parses and prints modifier sets for configuration lines and messages. words splits a modifier
 * text into upper-cased words, and parse looks each word up in two tables built once on first use:
 * SUPER and its synonyms become the caller's superKey, and the named words become single
 * modifiers. configTokens writes a set back in configuration form, while description and
 * operator<< produce readable names through KeyLabel.
 */
#include "core/keys/KeyModifiers.hpp"

#include "core/keys/KeyLabel.hpp"
#include "core/support/Text.hpp"

namespace mosaro {

std::vector<std::string> KeyModifiers::words(std::string_view text, std::string_view separators) {
    const auto isSeparator = [separators](char c) { return separators.find(c) != std::string_view::npos; };
    std::vector<std::string> words;
    std::size_t start = 0;
    // Running to i == size treats the end of the text as a final separator, so the last piece is
    // flushed; for example "super + shift" yields "SUPER", "SHIFT", and "CTRL++ALT" drops its
    // empty middle piece.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || isSeparator(text[i])) {
            std::string word = text::uppercased(text::trimView(text.substr(start, i - start)));
            if (!word.empty()) words.push_back(std::move(word));
            // The next piece starts after the separator; at the end start passes size, but the
            // loop ends there.
            start = i + 1;
        }
    }
    return words;
}

std::vector<KeyModifiers> KeyModifiers::members() const {
    std::vector<KeyModifiers> result;
    // The fixed list sets the output order, and any raw bits outside the four modifiers never
    // appear in the result.
    for (KeyModifiers m : {shift, control, option, command}) {
        if (contains(m)) result.push_back(m);
    }
    return result;
}

const std::unordered_map<std::string, KeyModifiers>& KeyModifiers::namedTokens() {
    // Several words map to one modifier (CTRL and CONTROL, ALT, OPT and OPTION, CMD, COMMAND, WIN
    // and LOGO), so each spelling parses to the same bit.
    static const std::unordered_map<std::string, KeyModifiers> table{
        {"SHIFT", shift}, {"CTRL", control}, {"CONTROL", control}, {"ALT", option}, {"OPT", option},
        {"OPTION", option}, {"CMD", command}, {"COMMAND", command}, {"WIN", command}, {"LOGO", command},
    };
    return table;
}

const std::set<std::string, std::less<>>& KeyModifiers::superTokens() {
    static const std::set<std::string, std::less<>> table{"SUPER", "MOD", "$MAINMOD", "MAINMOD", "HYPER"};
    return table;
}

// Repeated words are harmless because each is OR-ed in; with superKey command (8), "SUPER shift"
// gives 9, and "SUPER foo" fails with "FOO".
std::expected<KeyModifiers, KeybindingError> KeyModifiers::parse(std::string_view text, KeyModifiers superKey) {
    KeyModifiers result;
    for (const std::string& word : words(text)) {
        if (superTokens().contains(word)) {
            result |= superKey;
        } else if (const auto it = namedTokens().find(word); it != namedTokens().end()) {
            result |= it->second;
        } else {
            return std::unexpected(KeybindingError::unknownModifier(word));
        }
    }
    return result;
}

std::string KeyModifiers::configTokens(KeyModifiers superKey) const {
    std::string out;
    KeyModifiers rest = *this;
    // SUPER is written only when every bit of superKey is present; with superKey control|option
    // (6) and the set control alone, the output is "CTRL", not SUPER.
    if (!superKey.isEmpty() && contains(superKey)) {
        out = "SUPER";
        // Removing the super bits keeps them from being named a second time in the loop below.
        rest -= superKey;
    }
    static constexpr std::pair<KeyModifiers, std::string_view> order[] = {
        {control, "CTRL"}, {option, "ALT"}, {shift, "SHIFT"}, {command, "LOGO"}};
    for (const auto& [m, word] : order) {
        if (!rest.contains(m)) continue;
        if (!out.empty()) out += ' ';
        out += word;
    }
    return out;
}

std::string KeyModifiers::description() const {
    std::string s = KeyLabel::modifiers(*this);
    return s.empty() ? "\u2014" : s;
}

std::ostream& operator<<(std::ostream& os, KeyModifiers modifiers) {
    // For logs and test output: the English names.
    const std::string names = KeyLabel::modifiers(modifiers, KeyLanguage::english);
    // For example control|shift prints its English names followed by " (3)".
    return os << (names.empty() ? "\u2014" : names) << " (" << modifiers.rawValue << ")";
}

}  // namespace mosaro
