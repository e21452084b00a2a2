/*
 * Implements the naming, equality and hashing of WindowOperation, and decides which executed
 * commands are worth a history record. Equality and the hash look only at the kind and the one
 * payload field that kind uses, so operations made through the factories compare and hash alike
 * even when unused fields differ.
 */
#include "core/history/WindowOperation.hpp"

#include "core/support/HashCombine.hpp"

namespace mosaro {

bool WindowOperation::isRecorded(const Command& command) {
    using K = Command::Kind;
    // Eight command kinds are skipped; through the default, any other kind of Command::Kind,
    // including a new one, is recorded unless listed here.
    switch (command.kind) {
        case K::exec:
        case K::exit:
        case K::reload:
        case K::showKeybindings:
        case K::openSettings:
        case K::showWindowActions:
        case K::showDashboard:
        case K::markNewestWindow:
            return false;
        default:
            return true;
    }
}

std::string WindowOperation::displayName() const {
    switch (kind) {
        // Only commands get a computed name, built from Command::description; framesChanged and
        // tilingEnabled choose between two fixed texts by their flag.
        case Kind::command: return "Befehl " + executedCommand.description();
        case Kind::framesChanged: return stabilised ? "Neu angeordnet (stabilisiert)" : "Neu angeordnet";
        case Kind::tilingEnabled: return enabled ? "Tiling eingeschaltet" : "Tiling ausgeschaltet";
        case Kind::adopted: return "Aufgenommen";
        case Kind::removed: return "Entfernt";
        case Kind::masterChanged: return "Hauptfenster gewechselt";
        case Kind::parked: return "Weggeräumt";
        case Kind::unparked: return "Zurückgeholt";
        case Kind::focusFollowed: return "Fokus gefolgt";
        case Kind::promoted: return "Auf Hauptplatz geholt";
        case Kind::reordered: return "Anordnung übernommen";
    }
    return {};
}

std::string_view WindowOperation::symbolName() const {
    // Returns views of literals, so they stay valid after the operation is gone.
    switch (kind) {
        case Kind::command: return "command";
        case Kind::framesChanged: return "rectangle.3.group";
        case Kind::tilingEnabled: return "power";
        case Kind::adopted: return "plus.rectangle.on.rectangle";
        case Kind::removed: return "xmark.rectangle";
        case Kind::masterChanged: return "crown";
        case Kind::parked: return "tray.and.arrow.down";
        case Kind::unparked: return "tray.and.arrow.up";
        case Kind::focusFollowed: return "scope";
        case Kind::promoted: return "arrow.up.to.line";
        case Kind::reordered: return "square.grid.3x2";
    }
    return {};
}

bool WindowOperation::operator==(const WindowOperation& other) const {
    if (kind != other.kind) return false;
    // Payload fields are compared only for the kind that uses them; the eight other kinds are
    // equal on kind alone.
    switch (kind) {
        case Kind::command: return executedCommand == other.executedCommand;
        case Kind::framesChanged: return stabilised == other.stabilised;
        case Kind::tilingEnabled: return enabled == other.enabled;
        default: return true;
    }
}

std::ostream& operator<<(std::ostream& os, const WindowOperation& operation) { return os << operation.displayName(); }

}  // namespace mosaro

std::size_t std::hash<mosaro::WindowOperation>::operator()(const mosaro::WindowOperation& op) const noexcept {
    using K = mosaro::WindowOperation::Kind;
    // Hashes exactly the fields operator== compares, so equal operations get equal hashes, as
    // unordered containers require.
    switch (op.kind) {
        case K::command: return mosaro::hashing::hashOf(op.kind, op.executedCommand);
        case K::framesChanged: return mosaro::hashing::hashOf(op.kind, op.stabilised);
        case K::tilingEnabled: return mosaro::hashing::hashOf(op.kind, op.enabled);
        default: return mosaro::hashing::hashOf(op.kind);
    }
}
