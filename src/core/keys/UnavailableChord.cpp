/*
 * Gives an unavailable chord its German explanation for the key-binding views, and finds the entry
 * for a given chord by linear search.
 */
#include "core/keys/UnavailableChord.hpp"

#include <algorithm>

namespace mosaro {

std::string UnavailableChord::reasonText() const {
    switch (reason) {
    case Reason::heldByAnotherProgram:
        return "Nicht verf\u00FCgbar: ein anderes Programm (etwa der Fenstermanager) belegt dieses K\u00FCrzel.";
    case Reason::noKey: return "Nicht verf\u00FCgbar: diese Tastatur hat keine Taste daf\u00FCr.";
    }
    // Reached only for a reason value outside the enumerators, which then yields an empty text.
    return {};
}

std::optional<UnavailableChord> UnavailableChord::find(const std::vector<UnavailableChord>& chords, KeyModifiers modifiers,
                                                       KeyCode keyCode) {
    // Both modifiers and key code must match; with duplicate entries the first one wins.
    const auto it = std::ranges::find_if(chords, [&](const UnavailableChord& c) { return c.modifiers == modifiers && c.keyCode == keyCode; });
    if (it == chords.end()) return std::nullopt;
    return *it;
}

}  // namespace mosaro
