#include "core/keys/KeybindingTable.hpp"

#include <algorithm>

#include "core/keys/KeyLabel.hpp"

namespace mosaro {

std::int64_t KeybindingTable::chord(KeyModifiers modifiers, KeyCode keyCode) {
    // Shift in unsigned arithmetic: any raw value may be stored in a modifier set, and a
    // signed shift of a negative or large value would overflow.
    const std::uint64_t bits = (static_cast<std::uint64_t>(modifiers.rawValue) << 16) | keyCode;
    return static_cast<std::int64_t>(bits);
}

KeybindingTable::KeybindingTable(const std::vector<KeybindingSpec>& specs, KeyModifiers superKey) {
    for (const KeybindingSpec& spec : specs) {
        const auto modifiers = KeyModifiers::parse(spec.modifiers, superKey);
        if (!modifiers) {
            failures_.push_back({spec, modifiers.error()});
            continue;
        }
        const auto keyCode = KeyCodeTable::code(spec.key);
        if (!keyCode) {
            failures_.push_back({spec, KeybindingError::unknownKey(spec.key)});
            continue;
        }
        // A later spec for the same chord replaces the earlier one.
        storage_.insert_or_assign(chord(*modifiers, *keyCode), ResolvedBinding{*modifiers, *keyCode, spec.command, spec});
    }
    // The map holds exactly one binding per chord, so its values sorted by chord are the list.
    bindings_.reserve(storage_.size());
    for (const auto& [_, binding] : storage_) bindings_.push_back(binding);
    std::sort(bindings_.begin(), bindings_.end(), [](const ResolvedBinding& a, const ResolvedBinding& b) {
        if (a.modifiers.rawValue != b.modifiers.rawValue) return a.modifiers.rawValue < b.modifiers.rawValue;
        return KeyLabel::order(a.keyCode) < KeyLabel::order(b.keyCode);
    });
}

std::optional<ResolvedBinding> KeybindingTable::binding(KeyModifiers modifiers, KeyCode keyCode) const {
    const auto it = storage_.find(chord(modifiers, keyCode));
    if (it == storage_.end()) return std::nullopt;
    // Raw values with bits above the 48th wrap around in the chord number; only the exact
    // modifier set may match.
    if (it->second.modifiers != modifiers) return std::nullopt;
    return it->second;
}

}  // namespace mosaro
