/*
 * Maps each layout kind to its menu label, a one-line description and its most typical
 * configuration key, tells which kinds have a master slot, and converts between a kind and its
 * 1-based menu number using the order of allCases. Each switch lists every enumerator, so the
 * empty string_view after it is reached only for a value outside the enumeration, such as one cast
 * from an integer.
 */
#include "core/layout/LayoutKind.hpp"

namespace mosaro {

std::string_view displayName(LayoutKind kind) {
    switch (kind) {
        case LayoutKind::dwindle: return "Dwindle";
        case LayoutKind::master: return "Master";
        case LayoutKind::masterLeft: return "Master Links";
        case LayoutKind::masterRight: return "Master Rechts";
        case LayoutKind::centered: return "Centered Master";
        case LayoutKind::scrolling: return "Scrolling";
        case LayoutKind::grid: return "Grid";
    }
    return {};
}

std::string_view summary(LayoutKind kind) {
    switch (kind) {
        case LayoutKind::dwindle:
            return "Jedes neue Fenster halbiert den aktuellen Bereich abwechselnd waagerecht und senkrecht.";
        case LayoutKind::master: return "Ein großes Hauptfenster, alle weiteren als Stapel daneben.";
        case LayoutKind::masterLeft:
            return "Das Hauptfenster groß auf der linken Seite, alle anderen rechts übereinander.";
        case LayoutKind::masterRight:
            return "Das Hauptfenster groß auf der rechten Seite, alle anderen links übereinander.";
        case LayoutKind::centered: return "Ein großes Fenster in der Mitte, alle anderen rechts und links davon.";
        case LayoutKind::scrolling: return "Endloses waagerechtes Band von Spalten, durch das gescrollt wird.";
        case LayoutKind::grid: return "Gleich große Zellen, zeilenweise gefüllt.";
    }
    return {};
}

std::string_view signatureOption(LayoutKind kind) {
    switch (kind) {
        case LayoutKind::dwindle: return "preserve_split";
        case LayoutKind::master: return "new_status";
        case LayoutKind::masterLeft:
        case LayoutKind::masterRight: return "mfact";
        case LayoutKind::centered: return "always_center_master";
        case LayoutKind::scrolling: return "fullscreen_on_one_column";
        case LayoutKind::grid: return "\u2014";
    }
    return {};
}

bool hasMasterSlot(LayoutKind kind) {
    return kind == LayoutKind::master || kind == LayoutKind::masterLeft || kind == LayoutKind::masterRight ||
           kind == LayoutKind::centered;
}

int menuNumber(LayoutKind kind) {
    const auto cases = allCases<LayoutKind>();
    // The number is the kind's position in allCases plus one, found by a linear search, so the
    // third case gives 3.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (cases[i] == kind) return static_cast<int>(i) + 1;
    }
    // Reached only for a kind absent from allCases; 0 is never a valid menu number.
    return 0;
}

std::optional<LayoutKind> layoutKindFromMenuNumber(long long number) {
    const auto cases = allCases<LayoutKind>();
    // Rejects 0, negatives and anything past the case count before indexing, so number − 1 is
    // always a valid index; with seven cases, 8 gives nullopt and 1 gives the first case.
    if (number < 1 || number > static_cast<long long>(cases.size())) return std::nullopt;
    return cases[static_cast<std::size_t>(number - 1)];
}

std::string_view displayName(MasterNewStatus status) {
    switch (status) {
        case MasterNewStatus::master: return "Neues Fenster wird Master";
        case MasterNewStatus::slave: return "Neues Fenster in den Stapel";
        case MasterNewStatus::inherit: return "Rolle des fokussierten Fensters erben";
    }
    return {};
}

}  // namespace mosaro
