#pragma once
// A bound chord that never reaches Mosaro: another program holds it (the X server refused
// the grab; window managers bind chords of their own) or the keyboard has no key for it.

#include <optional>
#include <string>
#include <vector>

#include "core/keys/KeyCodeTable.hpp"
#include "core/keys/KeyModifiers.hpp"

namespace mosaro {

struct UnavailableChord {
    enum class Reason { heldByAnotherProgram, noKey };

    KeyModifiers modifiers;
    KeyCode keyCode = 0;
    Reason reason = Reason::heldByAnotherProgram;

    // Why the chord does nothing, in German, for the key-binding views.
    std::string reasonText() const;

    // The entry of exactly this chord in `chords`, or nullopt.
    static std::optional<UnavailableChord> find(const std::vector<UnavailableChord>& chords, KeyModifiers modifiers,
                                                KeyCode keyCode);

    bool operator==(const UnavailableChord&) const = default;
};

}  // namespace mosaro
