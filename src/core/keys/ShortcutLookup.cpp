/*
 * Answers the cheat sheet's lookup mode in two steps: a key press is first filtered by its
 * modifiers and key code, then looked up in the binding table by exact chord. A bound chord is
 * also searched for in the unavailable list to pick up a reason text. The result is a variant of a
 * match or an unbound label, and both alternatives carry the chord label.
 */
#include "core/keys/ShortcutLookup.hpp"

#include "core/keys/KeyLabel.hpp"

namespace mosaro {

namespace {

// The Q, W and M keys.
constexpr KeyCode keyQ = 12;
constexpr KeyCode keyW = 13;
constexpr KeyCode keyM = 46;

}  // namespace

const std::string& ShortcutLookupResult::label() const {
    // Works for either alternative: whenever the variant is not a Match it holds Unbound.
    if (const auto* m = asMatch()) return m->label;
    return std::get<Unbound>(value).label;
}

std::ostream& operator<<(std::ostream& os, const ShortcutLookupResult& result) {
    if (const auto* m = result.asMatch())
        return os << "match(" << m->id << ", " << m->label << ", " << m->action << (m->unavailable.empty() ? "" : ", ")
                  << m->unavailable << ")";
    return os << "unbound(" << result.label() << ")";
}

bool ShortcutLookup::isLookupCandidate(KeyModifiers modifiers, KeyCode keyCode) {
    if (modifiers.isEmpty()) return false;
    // Only the bare command modifier is exempt; adding shift to Q, W or M makes the chord a
    // candidate again.
    if (modifiers == KeyModifiers::command && (keyCode == keyQ || keyCode == keyW || keyCode == keyM)) return false;
    return true;
}

ShortcutLookupResult ShortcutLookup::result(KeyModifiers modifiers, KeyCode keyCode, const KeybindingTable& table,
                                            const std::vector<UnavailableChord>& unavailable) {
    // Built before the lookup because both result kinds carry the label.
    std::string text = label(modifiers, keyCode);
    if (const auto binding = table.binding(modifiers, keyCode)) {
        // Consulted only for bound chords, so an unbound chord never gets a reason.
        const auto refused = UnavailableChord::find(unavailable, modifiers, keyCode);
        return ShortcutLookupResult::match(binding->id(), std::move(text), binding->spec.displayDescription(),
                                           refused ? refused->reasonText() : std::string());
    }
    return ShortcutLookupResult::unbound(std::move(text));
}

std::string ShortcutLookup::label(KeyModifiers modifiers, KeyCode keyCode) {
    return KeyLabel::chord(modifiers, keyCode);
}

}  // namespace mosaro
