/*
 * Keeps the chord being edited next to the binding it started from, and works out from the two,
 * against the config and binding table passed in, whether the chord changed, which other binding
 * holds it, the bind line a save would write, the hint text and whether saving is allowed. The
 * host sets modifiers, keyCode and isRecording directly or through capture, then asks the const
 * queries again. Nothing is cached, so each answer follows the latest table and config.
 */
#include "app/keys/KeybindingEditorModel.hpp"

#include "core/config/ConfigTextEditor.hpp"
#include "core/config/KeybindingProfileKind.hpp"
#include "core/keys/KeyCodeTable.hpp"

namespace mosaro::app {

// modifiers and keyCode are declared before binding_, so they are initialised from the parameter
// before it is moved from. Reordering the members would copy from a moved-from binding.
KeybindingEditorModel::KeybindingEditorModel(ResolvedBinding binding)
    : modifiers(binding.modifiers), keyCode(binding.keyCode), binding_(std::move(binding)) {}

void KeybindingEditorModel::capture(KeyModifiers captured, KeyCode code) {
    modifiers = captured;
    keyCode = code;
    isRecording = false;
}

bool KeybindingEditorModel::isUnchanged() const {
    // A missing key counts as changed, and the check on keyCode comes first so an empty optional
    // is never dereferenced.
    return modifiers == binding_.modifiers && keyCode && *keyCode == binding_.keyCode;
}

std::optional<ResolvedBinding> KeybindingEditorModel::conflictingBinding(const KeybindingTable& table) const {
    // With no key there is nothing to look up, and the unchanged chord belongs to this binding, so
    // neither case can conflict.
    if (!keyCode || isUnchanged()) return std::nullopt;
    auto found = table.binding(modifiers, *keyCode);
    // A table entry with the same spec id is the edited binding itself.
    if (!found || found->spec.id() == binding_.spec.id()) return std::nullopt;
    return found;
}

std::string KeybindingEditorModel::previewLine(const MosaroConfig& config) const {
    if (!keyCode) return {};
    const auto name = KeyCodeTable::name(*keyCode);
    // A code with no name in KeyCodeTable cannot be written as a bind line, so the preview stays
    // empty.
    if (!name) return {};
    return ConfigTextEditor::bindLine(modifiers, *name, binding_.command, config.input.modKey);
}

std::string KeybindingEditorModel::hint(const MosaroConfig& config, const KeybindingTable& table) const {
    // The checks run in priority order: recording, conflict, missing modifiers, unchanged. A
    // conflicting chord without modifiers therefore shows only the conflict text.
    if (isRecording) return "Halten Sie die Modifier gedrückt und tippen Sie die Taste. Esc bricht ab.";
    if (const auto conflict = conflictingBinding(table))
        return "\u26A0\uFE0E Belegt durch \u201E" + conflict->spec.displayDescription() + "\u201C. Bitte ein anderes Kürzel wählen.";
    if (modifiers.isEmpty()) return "\u26A0\uFE0E Ein Kürzel ohne Modifier würde normales Tippen abfangen.";
    if (isUnchanged()) return "Unverändert. SUPER entspricht derzeit " + config.input.modKey.description() + ".";
    return "Wird als \u201E" + previewLine(config) + "\u201C gespeichert.";
}

bool KeybindingEditorModel::canSave(const KeybindingTable& table) const {
    return keyCode && !isUnchanged() && !conflictingBinding(table) && !modifiers.isEmpty();
}

std::string KeybindingEditorModel::actionText() const { return binding_.spec.displayDescription(); }

std::string KeybindingEditorModel::dispatcherText() const { return binding_.command.description(); }

std::string KeybindingEditorModel::previousChord() const { return binding_.shortcutLabel(); }

std::string KeybindingEditorModel::sourceText(const MosaroConfig& config) const {
    // Bindings that do not come from the user's file are credited to the active profile, by its
    // display name.
    if (binding_.spec.origin == KeybindingSpec::Origin::userConfig) return "eigene Konfiguration";
    return "Profil \u201E" + std::string(displayName(config.keybinds.profile)) + "\u201C";
}

bool KeybindingEditorModel::offersReset() const { return binding_.spec.origin == KeybindingSpec::Origin::userConfig; }

}  // namespace mosaro::app
