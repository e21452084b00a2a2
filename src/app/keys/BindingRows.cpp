/*
 * Derives the four column texts of a binding row from the binding's own fields, and filters and
 * looks up rows without Qt types. filtered keeps rows, in their given order, whose texts contain
 * the search under text::containsFolded. selected returns a copy of the first row with a given id.
 */
#include "app/keys/BindingRows.hpp"

#include "core/support/Text.hpp"

namespace mosaro::app {

std::string BindingRows::shortcut(const ResolvedBinding& binding) { return binding.shortcutLabel(); }

std::string BindingRows::action(const ResolvedBinding& binding) { return binding.spec.displayDescription(); }

std::string BindingRows::dispatcher(const ResolvedBinding& binding) { return binding.command.description(); }

std::string BindingRows::source(const ResolvedBinding& binding) {
    // Any origin other than userConfig is shown as "Profil".
    return binding.spec.origin == KeybindingSpec::Origin::userConfig ? "eigene" : "Profil";
}

bool BindingRows::isDimmed(const ResolvedBinding& binding) { return !binding.command.isSupportedOnMacOS(); }

std::vector<ResolvedBinding> BindingRows::filtered(const std::vector<ResolvedBinding>& bindings, std::string_view search,
                                                   Scope scope) {
    // An empty search returns a copy of every row without calling containsFolded.
    if (search.empty()) return bindings;
    std::vector<ResolvedBinding> out;
    for (const auto& binding : bindings) {
        // Shortcut and action are searched in both scopes; the dispatcher text only under
        // shortcutActionAndDispatcher, so the shortcutAndAction scope never matches on it alone.
        const bool hit = text::containsFolded(shortcut(binding), search) || text::containsFolded(action(binding), search) ||
                         (scope == Scope::shortcutActionAndDispatcher && text::containsFolded(dispatcher(binding), search));
        if (hit) out.push_back(binding);
    }
    return out;
}

std::optional<ResolvedBinding> BindingRows::selected(const std::vector<ResolvedBinding>& rows,
                                                     const std::optional<std::string>& selection) {
    if (!selection) return std::nullopt;
    for (const auto& row : rows)
        if (row.id() == *selection) return row;
    return std::nullopt;
}

}  // namespace mosaro::app
