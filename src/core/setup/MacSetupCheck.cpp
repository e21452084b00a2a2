/*
 * Turns the setup-check vocabulary into what the checklist shows: pass and fail classes, a status
 * mark, German button titles, row labels and a stream form of a whole check for debugging. mark
 * builds on isFailed and isPassed, so notApplicable, which is neither, falls through to the dash.
 */
#include "core/setup/MacSetupCheck.hpp"

namespace mosaro {

// A hint passes: only problem fails, and notApplicable is in neither class.
bool isPassed(MacSetupStatus status) { return status == MacSetupStatus::ok || status == MacSetupStatus::hint; }

bool isFailed(MacSetupStatus status) { return status == MacSetupStatus::problem; }

std::string_view mark(MacSetupStatus status) {
    // Failure is tested first; any status that neither fails nor passes, which is only
    // notApplicable, gets the dash.
    if (isFailed(status)) return "\u274C";
    return isPassed(status) ? "\u2705" : "\u2013";
}

std::string_view buttonTitle(MacSetupRemedy remedy) {
    switch (remedy) {
        case MacSetupRemedy::desktopAndDockSettings: return "Schreibtisch & Dock öffnen";
        case MacSetupRemedy::mosaroSettings: return "Einstellungen öffnen";
        case MacSetupRemedy::configurationFile: return "Konfiguration öffnen";
        case MacSetupRemedy::restartMosaro: return "Mosaro neu starten";
    }
    // Reached only for a value outside the enumerators, such as a cast integer; the result is then
    // an empty view.
    return {};
}

std::string_view label(MacSetupCheckKind kind) {
    switch (kind) {
        case MacSetupCheckKind::windowManager: return "Fenstermanager";
        case MacSetupCheckKind::eventTap: return "Tastenkürzel";
        case MacSetupCheckKind::tilingActive: return "Tiling";
        case MacSetupCheckKind::stageManager: return "Stage Manager";
        case MacSetupCheckKind::systemTiling: return "macOS-Kacheln";
        case MacSetupCheckKind::separateSpaces: return "Spaces je Bildschirm";
        case MacSetupCheckKind::spacesOrder: return "Reihenfolge der Spaces";
        case MacSetupCheckKind::otherWindowManagers: return "Andere kachelnde Fenstermanager";
        case MacSetupCheckKind::singleInstance: return "Mosaro-Instanzen";
        case MacSetupCheckKind::configuration: return "Konfiguration";
        case MacSetupCheckKind::loginItem: return "Start bei Anmeldung";
    }
    return {};
}

std::ostream& operator<<(std::ostream& os, const MacSetupCheck& check) {
    // Title and detail are put between quotes without escaping, so a quote inside them prints as
    // is.
    os << "MacSetupCheck(" << check.kind << ", " << check.status << ", \"" << check.title << "\", \"" << check.detail
       << "\", ";
    // An absent remedy prints as none.
    if (check.remedy) {
        os << *check.remedy;
    } else {
        os << "none";
    }
    return os << ")";
}

}  // namespace mosaro
