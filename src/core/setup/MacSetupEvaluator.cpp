/*
 * Builds each row of the setup checklist from MacSetupFacts: check switches on the kind and picks
 * the status, German title, detail and optional remedy button, using Defaults wherever a system
 * setting could not be read. Where macOSSettingsExist is false, the four kinds about macOS's
 * desktop features give notApplicable in check, and checks leaves them out, so that list has seven
 * rows instead of eleven. overallStatus takes the maximum by enum order, and headline counts only
 * the problems.
 */
#include "core/setup/MacSetupEvaluator.hpp"

#include <algorithm>

#include "core/support/EnumTokens.hpp"
#include "core/support/Text.hpp"

namespace mosaro::MacSetupEvaluator {

namespace {

using Kind = MacSetupCheckKind;
using Status = MacSetupStatus;
using Remedy = MacSetupRemedy;

MacSetupCheck make(Kind kind, Status status, std::string title, std::string detail,
                   std::optional<Remedy> remedy = std::nullopt) {
    // The fields go in MacSetupCheck's declaration order: kind, status, title, detail, remedy.
    return {kind, status, std::move(title), std::move(detail), remedy};
}

// The checks about macOS's own desktop features, which a system without them cannot fail.
bool isAboutMacOSSettings(Kind kind) {
    // These four kinds are the ones that both check and checks gate on macOSSettingsExist; a new
    // macOS-only kind has to be added here so that both places skip it.
    return kind == Kind::stageManager || kind == Kind::systemTiling || kind == Kind::separateSpaces ||
           kind == Kind::spacesOrder;
}

}  // namespace

MacSetupCheck check(Kind kind, const MacSetupFacts& facts) {
    // This guard comes before the switch, so check called directly for such a kind on Linux still
    // returns a row, with the kind's label as its title.
    if (!facts.macOSSettingsExist && isAboutMacOSSettings(kind)) {
        return make(kind, Status::notApplicable, std::string(label(kind)), "Gibt es unter Linux nicht");
    }
    switch (kind) {
        case Kind::windowManager:
            // Mosaro asks; the window manager moves. Without one nothing moves at all.
            if (facts.windowManager) {
                // An empty name still passes; only the title changes to the generic one.
                return make(kind, Status::ok,
                            facts.windowManager->empty() ? std::string("Ein Fenstermanager läuft")
                                                         : "Fenstermanager läuft: " + *facts.windowManager,
                            "Mosaro kann deine Fenster bewegen.");
            }
            return make(kind, Status::problem, "Kein Fenstermanager läuft",
                        "Ohne EWMH-Fenstermanager kann Mosaro kein Fenster bewegen. Starte den Fenstermanager deiner "
                        "Arbeitsumgebung (oder starte ihn neu); sobald er läuft, ordnet Mosaro die Fenster wieder an.");
        case Kind::eventTap:
            if (facts.eventTapRunning) {
                return make(kind, Status::ok, "Tastenkürzel kommen an", "Der Tastatur-Abgriff läuft.");
            }
            // The remedy is a restart because the tap is only set up at start.
            return make(kind, Status::problem, "Tastenkürzel kommen nicht an",
                        "Der Tastatur-Abgriff fehlt. Er wird nur beim Start angelegt.", Remedy::restartMosaro);
        case Kind::tilingActive:
            if (facts.tilingEnabled) {
                return make(kind, Status::ok, "Tiling ist eingeschaltet", "Neue Fenster werden automatisch angeordnet.");
            }
            return make(kind, Status::hint, "Tiling ist ausgeschaltet",
                        "Im Menü unter „Tiling aktiv“ wieder einschalten.");
        case Kind::stageManager:
            // An unreadable setting counts as off, so it never raises a problem.
            if (facts.stageManagerEnabled.value_or(Defaults::stageManagerEnabled)) {
                return make(kind, Status::problem, "Stage Manager ist an",
                            "Stage Manager verkleinert und stapelt Fenster — das Layout wird ständig überschrieben.",
                            Remedy::desktopAndDockSettings);
            }
            return make(kind, Status::ok, "Stage Manager ist aus", "Fenster behalten ihre volle Größe.");
        case Kind::systemTiling: {
            // Both default to on, so when both are unreadable the row is a hint.
            const bool edge = facts.systemEdgeTilingEnabled.value_or(Defaults::systemEdgeTilingEnabled);
            const bool top = facts.systemTopTilingEnabled.value_or(Defaults::systemTopTilingEnabled);
            if (!edge && !top) {
                return make(kind, Status::ok, "macOS-Kacheln ist aus", "Nur Mosaro ordnet Fenster beim Ziehen an.");
            }
            // Trace: edge on and top off gives "an den linken oder rechten Rand"; edge off and top
            // on gives the menu bar; both on name both.
            const std::string where = edge && top ? "an den Rand und an die Menüleiste"
                                      : edge      ? "an den linken oder rechten Rand"
                                                  : "an die Menüleiste";
            return make(kind, Status::hint, "macOS-Kacheln ist an",
                        "Ein Fenster, das du " + where +
                            " ziehst, ordnet macOS selbst an und Mosaro setzt es danach zurück.",
                        Remedy::desktopAndDockSettings);
        }
        case Kind::separateSpaces:
            // Unreadable counts as separate Spaces, which passes.
            if (facts.spacesSpanDisplays.value_or(Defaults::spacesSpanDisplays)) {
                return make(kind, Status::problem, "Bildschirme teilen sich einen Space",
                            "„Bildschirme verwenden verschiedene Spaces“ ist aus — Fenster und Menüleiste wandern "
                            "zwischen den Bildschirmen.",
                            Remedy::desktopAndDockSettings);
            }
            return make(kind, Status::ok, "Bildschirme haben eigene Spaces", "Jeder Bildschirm wird für sich gekachelt.");
        case Kind::spacesOrder:
            // Unreadable counts as reordering, which gives a hint.
            if (facts.spacesReorderByUse.value_or(Defaults::spacesReorderByUse)) {
                return make(kind, Status::hint, "Spaces werden umsortiert",
                            "macOS ordnet Spaces nach der letzten Verwendung — ihre Reihenfolge ist dann nicht stabil.",
                            Remedy::desktopAndDockSettings);
            }
            return make(kind, Status::ok, "Spaces bleiben in Reihenfolge", "macOS sortiert deine Spaces nicht um.");
        case Kind::otherWindowManagers:
            if (!facts.otherWindowManagers.empty()) {
                // The names are joined in the order given; detect delivers them sorted.
                return make(kind, Status::problem,
                            "Anderer kachelnder Fenstermanager läuft: " + text::joined(facts.otherWindowManagers, ", "),
                            "Zwei kachelnde Fenstermanager machen sich gegenseitig rückgängig — Fenster springen. "
                            "Einen davon beenden.");
            }
            // Only tiling programs count: the desktop's own window manager is the one Mosaro
            // works through (the first check).
            return make(kind, Status::ok, "Kein anderer kachelnder Fenstermanager läuft",
                        "Nur Mosaro ordnet deine Fenster an.");
        case Kind::singleInstance:
            // Zero and one instance both pass; e.g. 3 gives "Mosaro läuft 3-mal".
            if (facts.mosaroInstances > 1) {
                return make(kind, Status::problem, "Mosaro läuft " + std::to_string(facts.mosaroInstances) + "-mal",
                            "Mehrere Instanzen streiten sich um dieselben Fenster. Alle bis auf eine beenden.");
            }
            return make(kind, Status::ok, "Mosaro läuft genau einmal", "Keine zweite Instanz streitet um die Fenster.");
        case Kind::configuration: {
            // Shared by the singular and the plural warning rows.
            const std::string detail = "Fehlerhafte Zeilen werden übergangen; der Rest gilt.";
            if (facts.configurationWarnings == 0) {
                return make(kind, Status::ok, "Konfiguration ist fehlerfrei", "mosaro.conf wurde ohne Warnung geladen.");
            }
            // Warnings only ever give a hint, never a problem: 1 gives "1 Konfigurationswarnung",
            // 4 gives "4 Konfigurationswarnungen".
            if (facts.configurationWarnings == 1) {
                return make(kind, Status::hint, "1 Konfigurationswarnung", detail, Remedy::configurationFile);
            }
            return make(kind, Status::hint, std::to_string(facts.configurationWarnings) + " Konfigurationswarnungen",
                        detail, Remedy::configurationFile);
        }
        case Kind::loginItem:
            // Off is a hint whose button opens Mosaro's own settings.
            if (facts.startsAtLogin) {
                return make(kind, Status::ok, "Startet bei der Anmeldung", "Nach einem Neustart wird sofort gekachelt.");
            }
            return make(kind, Status::hint, "Startet nicht bei der Anmeldung",
                        "„Bei Anmeldung starten“ in Einstellungen › Allgemein einschalten, damit nach einem Neustart "
                        "sofort gekachelt wird.",
                        Remedy::mosaroSettings);
    }
    // Reached only for a kind outside the enumerators; it returns ok with empty texts.
    return make(kind, Status::ok, "", "");
}

std::vector<MacSetupCheck> checks(const MacSetupFacts& facts) {
    std::vector<MacSetupCheck> result;
    // Rows follow allCases order, which the header gives as kind order.
    for (Kind kind : allCases<Kind>()) {
        // A check of a feature the system does not have is no row of the list.
        if (!facts.macOSSettingsExist && isAboutMacOSSettings(kind)) continue;
        result.push_back(check(kind, facts));
    }
    return result;
}

MacSetupStatus overallStatus(std::span<const MacSetupCheck> checks) {
    // Starting at ok, not notApplicable, makes an empty list or one of only notApplicable rows
    // report ok; max uses declaration order, so ok, hint, ok gives hint.
    Status worst = Status::ok;
    for (const MacSetupCheck& c : checks) worst = std::max(worst, c.status);
    return worst;
}

std::string headline(std::span<const MacSetupCheck> checks) {
    // Only problems are counted; hints leave the headline at ready.
    const auto problems =
        std::count_if(checks.begin(), checks.end(), [](const MacSetupCheck& c) { return c.status == Status::problem; });
    if (problems == 0) return "Dein System ist bereit";
    if (problems == 1) return "1 Punkt braucht Aufmerksamkeit";
    // E.g. two problems give "2 Punkte brauchen Aufmerksamkeit".
    return std::to_string(problems) + " Punkte brauchen Aufmerksamkeit";
}

}  // namespace mosaro::MacSetupEvaluator
