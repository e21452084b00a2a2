#include "core/keys/ShortcutLookup.hpp"

namespace mosaro {

namespace {

// The Q, W and M keys.
constexpr KeyCode keyQ = 12;
constexpr KeyCode keyW = 13;
constexpr KeyCode keyM = 46;

}  // namespace

const std::string& ShortcutLookupResult::label() const {
    if (const auto* m = asMatch()) return m->label;
    return std::get<Unbound>(value).label;
}

std::ostream& operator<<(std::ostream& os, const ShortcutLookupResult& result) {
    if (const auto* m = result.asMatch()) return os << "match(" << m->id << ", " << m->label << ", " << m->action << ")";
    return os << "unbound(" << result.label() << ")";
}

bool ShortcutLookup::isLookupCandidate(KeyModifiers modifiers, KeyCode keyCode) {
    if (modifiers.isEmpty()) return false;
    if (modifiers == KeyModifiers::command && (keyCode == keyQ || keyCode == keyW || keyCode == keyM)) return false;
    return true;
}

ShortcutLookupResult ShortcutLookup::result(KeyModifiers modifiers, KeyCode keyCode, const KeybindingTable& table) {
    std::string text = label(modifiers, keyCode);
    if (const auto binding = table.binding(modifiers, keyCode))
        return ShortcutLookupResult::match(binding->id(), std::move(text), binding->spec.displayDescription());
    return ShortcutLookupResult::unbound(std::move(text));
}

std::string ShortcutLookup::label(KeyModifiers modifiers, KeyCode keyCode) {
    return modifiers.symbolic() + KeyCodeTable::displayName(keyCode);
}

}  // namespace mosaro
