#pragma once
// A key binding resolved to a modifier set and a virtual key code.

#include <functional>
#include <ostream>
#include <string>

#include "core/dispatch/Command.hpp"
#include "core/keys/KeyCodeTable.hpp"
#include "core/keys/KeyModifiers.hpp"
#include "core/keys/KeybindingSpec.hpp"

namespace mosaro {

struct ResolvedBinding {
    KeyModifiers modifiers;  // SUPER already replaced by the configured modifier key
    KeyCode keyCode = 0;
    Command command;
    KeybindingSpec spec;  // what the binding was resolved from

    // Row identity: the modifiers' raw value and the key code in decimal, joined by "-".
    std::string id() const;
    // The chord as the key-binding views show it, e.g. "Alt+Umschalt+Q" (KeyLabel::chord).
    std::string shortcutLabel() const;

    bool operator==(const ResolvedBinding&) const = default;
};

std::ostream& operator<<(std::ostream& os, const ResolvedBinding& binding);

}  // namespace mosaro

template <>
struct std::hash<mosaro::ResolvedBinding> {
    std::size_t operator()(const mosaro::ResolvedBinding& binding) const noexcept;
};
