#pragma once
// The keyboard shortcut shown beside a layout in the status menu's layout submenu: the
// chord the binding table holds for switching to that layout, as a key-equivalent
// character and the modifiers it is pressed with.

#include <optional>
#include <ostream>
#include <string>

#include "core/keys/KeyModifiers.hpp"
#include "core/keys/KeybindingTable.hpp"
#include "core/layout/LayoutKind.hpp"

namespace mosaro {

struct LayoutMenuShortcut {
    std::string key;          // one character, lower-cased (UTF-8)
    KeyModifiers modifiers;   // shift, control, option, command; SUPER already resolved

    // The first binding in table order that switches to `layout` decides: its key as
    // written must be a single character. No value when that key is longer (a key name
    // such as "Return") or when nothing switches to the layout; a later binding is never
    // considered.
    static std::optional<LayoutMenuShortcut> make(LayoutKind layout, const KeybindingTable& table);

    bool operator==(const LayoutMenuShortcut&) const = default;
};

std::ostream& operator<<(std::ostream& os, const LayoutMenuShortcut& shortcut);

}  // namespace mosaro
