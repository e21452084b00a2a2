/*
 * Gives a resolved binding its row identity, its chord label and a stream form, and hashes it over
 * all four fields so it can key hashed containers.
 */
#include "core/keys/ResolvedBinding.hpp"

#include "core/keys/KeyLabel.hpp"

namespace mosaro {

// Built from the chord alone, so command and spec do not enter the id; raw modifiers 2 with key
// code 12 give "2-12".
std::string ResolvedBinding::id() const { return std::to_string(modifiers.rawValue) + "-" + std::to_string(keyCode); }

std::string ResolvedBinding::shortcutLabel() const { return KeyLabel::chord(modifiers, keyCode); }

std::ostream& operator<<(std::ostream& os, const ResolvedBinding& binding) {
    return os << binding.shortcutLabel() << " [" << binding.id() << "] → " << binding.command;
}

}  // namespace mosaro

std::size_t std::hash<mosaro::ResolvedBinding>::operator()(const mosaro::ResolvedBinding& b) const noexcept {
    std::size_t h = std::hash<mosaro::KeyModifiers>{}(b.modifiers);
    // Each later hash is folded into h together with shifted copies of h, so the order in which
    // fields are combined changes the result.
    const auto combine = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    combine(b.keyCode);
    combine(std::hash<mosaro::Command>{}(b.command));
    combine(std::hash<mosaro::KeybindingSpec>{}(b.spec));
    return h;
}
