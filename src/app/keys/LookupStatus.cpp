/*
 * Turns the lookup mode and the last lookup result into an icon name, icon tone, message, message
 * tone and background tone. The icon and message come from a chain: inactive window, no lookup
 * yet, a match with an unavailable reason, a plain match, then an unbound combination. The message
 * tone and background are set afterwards from the lookup alone. So an inactive window with a
 * stored lookup still gets primary text and a green or orange background.
 */
#include "app/keys/LookupStatus.hpp"

namespace mosaro::app {

LookupStatus LookupStatus::of(bool isActive, const std::optional<ShortcutLookupResult>& lookup) {
    LookupStatus status;
    if (!isActive) {
        status.symbol = "moon.zzz";
        status.symbolTone = Tone::secondary;
        status.message = "Fenster nach vorn holen, um Kürzel nachzuschlagen. Im Hintergrund lösen Kürzel wieder normal aus.";
    } else if (!lookup) {
        status.symbol = "keyboard";
        status.symbolTone = Tone::accent;
        status.message = "Drücken Sie ein Tastenkürzel \u2014 die passende Zeile wird markiert. Solange dieses Fenster vorn ist, "
                         "lösen Kürzel nichts aus.";
    } else if (const auto* match = lookup->asMatch(); match && !match->unavailable.empty()) {
        status.symbol = "exclamationmark.triangle";
        status.symbolTone = Tone::orange;
        status.message = match->label + " \u2192 " + match->action + "   \u00B7   " + match->unavailable;
    } else if (match) {
        status.symbol = "checkmark.circle.fill";
        status.symbolTone = Tone::green;
        status.message = match->label + " \u2192 " + match->action +
                         "   \u00B7   Zeile ist markiert, \u201EBearbeiten \u2026\u201C legt sie um.";
    } else {
        status.symbol = "questionmark.circle";
        status.symbolTone = Tone::orange;
        status.message = lookup->label() + " ist nicht belegt.";
    }
    if (!lookup) {
        status.messageTone = Tone::secondary;
        status.background = Tone::grey;
    } else {
        status.messageTone = Tone::primary;
        const auto* match = lookup->asMatch();
        // Green only for a usable match; an unavailable match and an unbound combination both get
        // orange.
        status.background = match && match->unavailable.empty() ? Tone::green : Tone::orange;
    }
    return status;
}

}  // namespace mosaro::app
