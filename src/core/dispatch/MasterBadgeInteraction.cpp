/*
 * Decides what a gesture on the master badge yields, and gives both value types equality, hashing
 * and printing. Equality and the std::hash specialisations look at a payload only for the kind
 * that uses it. So two values equal under == always hash alike and can share unordered containers.
 */
#include "core/dispatch/MasterBadgeInteraction.hpp"

#include "core/support/HashCombine.hpp"

namespace mosaro {

bool MasterBadgeGesture::operator==(const MasterBadgeGesture& other) const {
    // Modifiers count only for primary clicks; any two secondary clicks are equal.
    return kind == other.kind && (kind != Kind::primaryClick || modifiers == other.modifiers);
}

bool MasterBadgeOutcome::operator==(const MasterBadgeOutcome& other) const {
    return kind == other.kind && (kind != Kind::command || command == other.command);
}

MasterBadgeOutcome MasterBadgeInteraction::outcome(const MasterBadgeGesture& gesture, LayoutKind layout,
                                                   std::int64_t tiledCount) {
    // The order matters. A layout without a master slot ignores even a secondary click, while the
    // menu still opens with fewer than two tiled windows. A plain click with one tiled window
    // gives none.
    if (!hasMasterSlot(layout)) return MasterBadgeOutcome::none();
    if (gesture.kind == MasterBadgeGesture::Kind::secondaryClick) return MasterBadgeOutcome::openMenu();
    if (tiledCount < 2) return MasterBadgeOutcome::none();
    // The exact set decides: an extra modifier (command, or option with shift) means nothing.
    const KeyModifiers held = gesture.modifiers;
    if (held == KeyModifiers::none) return MasterBadgeOutcome::openDashboard();
    if (held == KeyModifiers::shift) return MasterBadgeOutcome::promoteLastFocused();
    // Option alone rotates the master backwards, the same command that the rollprev dispatcher
    // builds.
    if (held == KeyModifiers::option) return MasterBadgeOutcome::withCommand(Command::rotateMaster(true));
    return MasterBadgeOutcome::none();
}

std::ostream& operator<<(std::ostream& os, const MasterBadgeGesture& gesture) {
    if (gesture.kind == MasterBadgeGesture::Kind::secondaryClick) return os << "secondaryClick";
    return os << "primaryClick(" << gesture.modifiers << ")";
}

std::ostream& operator<<(std::ostream& os, const MasterBadgeOutcome& outcome) {
    switch (outcome.kind) {
        case MasterBadgeOutcome::Kind::command: return os << "command(" << outcome.command << ")";
        case MasterBadgeOutcome::Kind::promoteLastFocused: return os << "promoteLastFocused";
        case MasterBadgeOutcome::Kind::openMenu: return os << "openMenu";
        case MasterBadgeOutcome::Kind::openDashboard: return os << "openDashboard";
        case MasterBadgeOutcome::Kind::none: return os << "none";
    }
    return os;
}

}  // namespace mosaro

std::size_t std::hash<mosaro::MasterBadgeGesture>::operator()(const mosaro::MasterBadgeGesture& g) const noexcept {
    // Hashes the modifiers only where == compares them.
    if (g.kind != mosaro::MasterBadgeGesture::Kind::primaryClick) return mosaro::hashing::hashOf(g.kind);
    return mosaro::hashing::hashOf(g.kind, g.modifiers);
}

std::size_t std::hash<mosaro::MasterBadgeOutcome>::operator()(const mosaro::MasterBadgeOutcome& o) const noexcept {
    if (o.kind != mosaro::MasterBadgeOutcome::Kind::command) return mosaro::hashing::hashOf(o.kind);
    return mosaro::hashing::hashOf(o.kind, o.command);
}
