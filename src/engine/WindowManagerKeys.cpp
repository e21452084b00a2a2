// The keyboard tap's callbacks, key-binding edits and shortcut capture.
#include <fmt/format.h>

#include "core/config/ConfigTextEditor.hpp"
#include "core/keys/KeyCodeTable.hpp"
#include "core/keys/KeyLabel.hpp"
#include "core/keys/KeybindingProfile.hpp"
#include "core/support/MosaroLog.hpp"
#include "engine/ConfigFileEditor.hpp"
#include "engine/WindowManager.hpp"

namespace mosaro {

void WindowManager::startEventTap() {
    std::weak_ptr<WindowManager*> weak = self_;
    eventTap_.modifiersChanged = [weak](KeyModifiers modifiers) {
        if (auto self = weak.lock(); self && *self) (*self)->handleModifiers(modifiers);
    };
    eventTap_.refusalsChanged = [weak](const std::vector<UnavailableChord>& chords) {
        if (auto self = weak.lock(); self && *self) (*self)->unavailableChords.set(chords);
    };
    eventTap_.handler = [weak](KeyModifiers modifiers, std::uint16_t keyCode) {
        auto self = weak.lock();
        return self && *self && (*self)->handleKey(modifiers, keyCode);
    };
    if (keyInterestObservers_.empty()) {
        keyInterestObservers_.push_back(bindings.observe([this](const KeybindingTable&) { updateKeyInterest(); }));
        keyInterestObservers_.push_back(isEnabled.observe([this](bool) { updateKeyInterest(); }));
        keyInterestObservers_.push_back(isCapturingShortcut.observe([this](bool) { updateKeyInterest(); }));
    }
    // The whole keyboard is taken while a menu is open, and given back when it closes.
    auto overlayChanged = [weak] {
        if (auto self = weak.lock(); self && *self) (*self)->updateKeyInterest();
    };
    masterMenu_.onVisibilityChange = overlayChanged;
    actionOverlay_.onVisibilityChange = overlayChanged;
    updateKeyInterest();
    if (auto started = eventTap_.start(); !started) {
        MosaroLog::hotkeys.error("Could not install the event tap: " + EventTapMonitor::description(started.error()));
    }
}

bool WindowManager::handleKey(KeyModifiers modifiers, std::uint16_t keyCode) {
    if (!*isEnabled || *isCapturingShortcut) return false;
    if (handleOverlayKey(modifiers, keyCode)) return true;
    auto binding = bindings->binding(modifiers, keyCode);
    if (!binding) return false;
    // Swallowed whatever the command then does.
    perform(binding->command, OperationSource::keyboard);
    return true;
}

void WindowManager::handleModifiers(KeyModifiers modifiers) {
    if (!*isEnabled) return;
    const bool held = modifiers.contains(config->input.modKey);
    isModifierHeld.set(held);
    if (held == isFocusRingVisible_) return;
    if (held) {
        if (auto origin = focusOrigin()) showFocusRing(*origin);
    } else {
        hideFocusRing();
    }
}

// A backend that grabs chords instead of seeing every key grabs what the key callback
// wants: the bound chords and, while an overlay is open, every key (the open overlay
// consumes what it uses, and what reaches it through the grab reaches no other program);
// nothing while tiling is off or a shortcut is being recorded.
void WindowManager::updateKeyInterest() {
    platform::KeyInterest interest;
    interest.capturing = *isCapturingShortcut;
    if (*isEnabled && !interest.capturing) {
        for (const auto& binding : bindings->bindings()) interest.chords.push_back({binding.modifiers, binding.keyCode});
        interest.overlayKeys = dashboard_.isVisible() || masterMenu_.isVisible() || actionOverlay_.isVisible();
    }
    eventTap_.setInterest(interest);
}

void WindowManager::saveBinding(const ResolvedBinding& binding, KeyModifiers modifiers, std::uint16_t keyCode) {
    const auto newName = KeyCodeTable::name(keyCode);
    if (!newName) {
        MosaroLog::config.error(fmt::format("Cannot save binding: unknown key code {}", keyCode));
        return;
    }
    const KeyModifiers superKey = config->input.modKey;
    const std::string oldName = KeyCodeTable::name(binding.keyCode).value_or("");
    std::optional<std::string> refusal;
    ConfigFileEditor::transform(configFile(), [&](std::string_view text) {
        std::string edited = ConfigTextEditor::removeBind(text, binding.modifiers, oldName, superKey);
        // A profile binding stays in the profile: only an unbind line switches it off.
        if (binding.spec.origin == KeybindingSpec::Origin::profile)
            edited = ConfigTextEditor::upsertUnbind(edited, binding.modifiers, oldName, superKey);
        const auto note = binding.spec.note ? std::optional<std::string_view>(*binding.spec.note) : std::nullopt;
        auto written = ConfigTextEditor::upsertBind(edited, modifiers, *newName, binding.command, superKey, note);
        if (written) return std::move(*written);
        // A line that would not read back as this binding is not written, and the old
        // chord is not given up for it either.
        refusal = written.error();
        return std::string(text);
    });
    if (refusal) {
        MosaroLog::config.error("Cannot save binding: " + *refusal);
        return;
    }
    MosaroLog::config.info(fmt::format("rebound {} to {}", binding.command.description(),
                                       KeyLabel::chord(modifiers, keyCode, KeyLanguage::english)));
    reload(OperationSource::settings);
}

void WindowManager::resetBinding(const ResolvedBinding& binding) {
    const KeyModifiers superKey = config->input.modKey;
    const std::string oldName = KeyCodeTable::name(binding.keyCode).value_or("");
    std::optional<KeybindingSpec> profileDefault;
    for (auto& spec : KeybindingProfile::specs(config->keybinds.profile, config->keybinds)) {
        if (spec.command == binding.command) {
            profileDefault = std::move(spec);
            break;
        }
    }
    ConfigFileEditor::transform(configFile(), [&](std::string_view text) {
        std::string edited = ConfigTextEditor::removeBind(text, binding.modifiers, oldName, superKey);
        if (!profileDefault) return edited;
        auto defaultModifiers = KeyModifiers::parse(profileDefault->modifiers, superKey);
        if (!defaultModifiers) return edited;
        // Also drops a former unbind of the default chord, so the profile's binding applies again.
        return ConfigTextEditor::removeBind(edited, *defaultModifiers, profileDefault->key, superKey);
    });
    MosaroLog::config.info(fmt::format("reset binding {} to the profile default", binding.spec.id()));
    reload(OperationSource::settings);
}

void WindowManager::setCapturingShortcut(bool capturing) {
    isCapturingShortcut.set(capturing);
    MosaroLog::hotkeys.info(fmt::format("shortcut capture {}", capturing ? "started" : "stopped"));
}

}  // namespace mosaro
