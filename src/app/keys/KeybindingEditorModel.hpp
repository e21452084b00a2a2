#pragma once
// The state of the key-binding editor and everything it derives from it: whether the new
// chord differs, which binding already holds it, the line that saving writes, the hint
// under the recorder and whether "Speichern" may be pressed. Free of Qt; the sheet draws it.

#include <optional>
#include <string>

#include "core/config/MosaroConfig.hpp"
#include "core/keys/KeybindingTable.hpp"
#include "core/keys/ResolvedBinding.hpp"

namespace mosaro::app {

class KeybindingEditorModel {
public:
    // Starts from the binding's own chord, not recording.
    explicit KeybindingEditorModel(ResolvedBinding binding);

    const ResolvedBinding& binding() const { return binding_; }

    // The new chord and the recording flag.
    KeyModifiers modifiers;
    std::optional<KeyCode> keyCode;
    bool isRecording = false;

    // A chord the recorder captured: it becomes the new chord and recording ends.
    void capture(KeyModifiers captured, KeyCode code);

    // The new chord is the binding's own.
    bool isUnchanged() const;
    // Another binding of `table` that holds the new chord; the edited binding itself is no
    // conflict, whatever command the other one has.
    std::optional<ResolvedBinding> conflictingBinding(const KeybindingTable& table) const;
    // The bind line for the new chord, without the note; empty when the key has no name.
    std::string previewLine(const MosaroConfig& config) const;
    // The text under the recorder; `hintIsWarning` says whether it is shown as a warning.
    std::string hint(const MosaroConfig& config, const KeybindingTable& table) const;
    bool hintIsWarning(const KeybindingTable& table) const { return conflictingBinding(table).has_value(); }
    // "Speichern": a key, a change, no conflict and at least one modifier.
    bool canSave(const KeybindingTable& table) const;

    // The summary rows.
    std::string actionText() const;
    std::string dispatcherText() const;
    std::string previousChord() const;
    std::string sourceText(const MosaroConfig& config) const;
    // "Auf Profilwert zurücksetzen" is offered for bindings of the file only.
    bool offersReset() const;

private:
    ResolvedBinding binding_;
};

}  // namespace mosaro::app
