/*
 * Gives a written binding an identity, text, equality and a hash. id normalizes only the text
 * (word order and letter case), so two spellings of the same chord share an id, while == and the
 * hash compare every field exactly as written and stay consistent with each other.
 */
#include "core/keys/KeybindingSpec.hpp"

#include <algorithm>
#include <vector>

#include "core/keys/KeyModifiers.hpp"
#include "core/support/Text.hpp"

namespace mosaro {

namespace {

// Mixes value into seed with shifts of the seed, so the result depends on the order of the fields.
std::size_t combine(std::size_t seed, std::size_t value) {
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

}  // namespace

std::string KeybindingSpec::normalizedModifiers() const {
    std::vector<std::string> words = KeyModifiers::words(modifiers);
    // UTF-8 byte order is code point order.
    std::sort(words.begin(), words.end());
    std::string out;
    for (const std::string& w : words) {
        if (!out.empty()) out += '+';
        out += w;
    }
    return out;
}

// For example "SUPER, return" gives "SUPER|RETURN".
std::string KeybindingSpec::id() const { return normalizedModifiers() + "|" + text::uppercased(key); }

// An empty note is still shown as empty rather than falling back to the summary.
std::string KeybindingSpec::displayDescription() const { return note ? *note : command.summary(); }

bool KeybindingSpec::operator==(const KeybindingSpec& other) const {
    // Unlike id, texts compare exactly, so "SUPER" and "super" are different specs here even
    // though they share an id.
    return modifiers == other.modifiers && key == other.key && command == other.command && origin == other.origin &&
           note == other.note;
}

std::ostream& operator<<(std::ostream& os, const KeybindingSpec& spec) {
    os << spec.id() << " → " << spec.command << " (" << spec.origin;
    if (spec.note) os << ", note \"" << *spec.note << "\"";
    return os << ")";
}

}  // namespace mosaro

std::size_t std::hash<mosaro::KeybindingSpec>::operator()(const mosaro::KeybindingSpec& spec) const noexcept {
    using mosaro::combine;
    std::size_t h = std::hash<std::string>{}(spec.modifiers);
    h = combine(h, std::hash<std::string>{}(spec.key));
    h = combine(h, std::hash<mosaro::Command>{}(spec.command));
    h = combine(h, static_cast<std::size_t>(spec.origin));
    // An absent note adds 0 and a present one adds its hash plus one, so an empty note usually
    // hashes apart from no note.
    h = combine(h, spec.note ? std::hash<std::string>{}(*spec.note) + 1 : 0);
    return h;
}
