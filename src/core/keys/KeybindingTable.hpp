#pragma once
// The chord table the keyboard tap consults on every key press: one binding per chord, a
// later spec replacing an earlier one, and the specs that could not be resolved.

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/keys/KeybindingError.hpp"
#include "core/keys/KeybindingSpec.hpp"
#include "core/keys/ResolvedBinding.hpp"

namespace mosaro {

class KeybindingTable {
  public:
    struct Failure {
        KeybindingSpec spec;
        KeybindingError error;
        bool operator==(const Failure&) const = default;
    };

    // The empty table (the engine's table before the first configuration is loaded).
    KeybindingTable() = default;
    // Resolves the specs in order: SUPER means `superKey`; unknown modifier words or key
    // names go to `failures`; for each chord the last spec wins. Never fails as a whole.
    KeybindingTable(const std::vector<KeybindingSpec>& specs, KeyModifiers superKey);

    // The chord number: the modifiers' raw value shifted left by 16 bits, or the key code.
    static std::int64_t chord(KeyModifiers modifiers, KeyCode keyCode);

    // The binding of exactly this chord (one hash lookup), or nullopt.
    std::optional<ResolvedBinding> binding(KeyModifiers modifiers, KeyCode keyCode) const;

    // One binding per chord, ascending by the modifiers' raw value, then by the keys' list
    // order (KeyLabel::order: digits 1…9 and 0, letters, arrows, …).
    const std::vector<ResolvedBinding>& bindings() const { return bindings_; }
    // The specs that did not resolve, in input order.
    const std::vector<Failure>& failures() const { return failures_; }
    // The number of chords.
    std::size_t count() const { return bindings_.size(); }

  private:
    std::unordered_map<std::int64_t, ResolvedBinding> storage_;
    std::vector<ResolvedBinding> bindings_;
    std::vector<Failure> failures_;
};

}  // namespace mosaro
