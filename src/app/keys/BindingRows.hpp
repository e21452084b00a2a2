#pragma once
// The texts of one row of the binding list and the search over them. Shared by the
// settings' key-bindings tab and the cheat sheet; free of Qt so that the rules are tested
// on plain values.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/keys/ResolvedBinding.hpp"

namespace mosaro::app {

struct BindingRows {
    // "Kürzel": the modifier symbols followed directly by the key's label.
    static std::string shortcut(const ResolvedBinding& binding);
    // "Aktion": the note of the binding when it has one, else its command's summary.
    static std::string action(const ResolvedBinding& binding);
    // "Dispatcher": the command as written in a bind line.
    static std::string dispatcher(const ResolvedBinding& binding);
    // "Quelle": "eigene" for a bind line of the file, "Profil" for the built-in profile.
    static std::string source(const ResolvedBinding& binding);
    // The action is shown dimmed for the one dispatcher that does nothing on this system.
    static bool isDimmed(const ResolvedBinding& binding);

    // Which texts a search looks at: the settings tab also searches the dispatcher, the
    // cheat sheet only the shortcut and the action.
    enum class Scope { shortcutActionAndDispatcher, shortcutAndAction };
    // The rows, in their order, of which one of the scope's texts contains `search` (case-
    // and diacritic-insensitive, taken as typed: blanks are characters); every row for the
    // empty search.
    static std::vector<ResolvedBinding> filtered(const std::vector<ResolvedBinding>& bindings, std::string_view search,
                                                 Scope scope);
    // The first row whose identity is `selection`; none when there is no selection or the
    // row is not among the rows.
    static std::optional<ResolvedBinding> selected(const std::vector<ResolvedBinding>& rows,
                                                   const std::optional<std::string>& selection);
};

}  // namespace mosaro::app
