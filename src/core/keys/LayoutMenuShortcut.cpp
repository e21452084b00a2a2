/*
 * Turns the binding table's chord for switching to a layout into a menu key equivalent, and prints
 * one as its English modifier label, a plus sign when any modifier is set, then the key.
 */
#include "core/keys/LayoutMenuShortcut.hpp"

#include "core/keys/KeyLabel.hpp"
#include "core/support/Text.hpp"

namespace mosaro {

std::optional<LayoutMenuShortcut> LayoutMenuShortcut::make(LayoutKind layout, const KeybindingTable& table) {
    const Command wanted = Command::setLayout(layout);
    for (const auto& binding : table.bindings()) {
        if (!(binding.command == wanted)) continue;
        const std::string& key = binding.spec.key;
        // Returning here, rather than going on to the next binding, means a later single-character
        // binding for the same layout is never tried.
        if (text::graphemeCount(key) != 1) return std::nullopt;
        const std::string lowered = text::lowercased(key);
        // Any other modifier bits the binding carries are masked off, so the shortcut holds at
        // most these four.
        const KeyModifiers meaningful = KeyModifiers::shift | KeyModifiers::control | KeyModifiers::option | KeyModifiers::command;
        return LayoutMenuShortcut{std::string(text::graphemePrefix(lowered, 1)), binding.modifiers & meaningful};
    }
    return std::nullopt;
}

std::ostream& operator<<(std::ostream& os, const LayoutMenuShortcut& shortcut) {
    const std::string modifiers = KeyLabel::modifiers(shortcut.modifiers, KeyLanguage::english);
    return os << modifiers << (modifiers.empty() ? "" : "+") << shortcut.key;
}

}  // namespace mosaro
