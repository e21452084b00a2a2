/*
 * Maps each operation source to whether the user or the system started it, and gives the German
 * names the history shows for sources and initiators. WindowOperationRecord searches these names
 * in matches() and writes them in plainTextLine(), so rewording one changes both search hits and
 * exported text.
 */
#include "core/history/OperationSource.hpp"

namespace mosaro {

OperationInitiator initiator(OperationSource source) {
    // There is no default label, so a compiler that checks switch coverage can flag a new source
    // left out here; nine sources map to user and eight to system.
    switch (source) {
        case OperationSource::keyboard:
        case OperationSource::statusMenu:
        case OperationSource::masterBadge:
        case OperationSource::masterMenu:
        case OperationSource::windowActions:
        case OperationSource::dashboard:
        case OperationSource::remoteControl:
        case OperationSource::mcp:
        case OperationSource::settings:
            return OperationInitiator::user;
        case OperationSource::startup:
        case OperationSource::windowAppeared:
        case OperationSource::windowDisappeared:
        case OperationSource::dockChanged:
        case OperationSource::applicationActivated:
        case OperationSource::configurationFile:
        case OperationSource::permissionGranted:
        case OperationSource::displaysChanged:
            return OperationInitiator::system;
    }
    // Reached only for a value outside the enumerators, such as a cast integer, which counts as
    // system.
    return OperationInitiator::system;
}

std::string_view displayName(OperationSource source) {
    // Every enumerator returns a string literal, so the views never dangle; a value outside the
    // enumerators gets an empty view.
    switch (source) {
        case OperationSource::keyboard: return "Tastenkürzel";
        case OperationSource::statusMenu: return "Menü im Infobereich";
        case OperationSource::masterBadge: return "Master-Abzeichen";
        case OperationSource::masterMenu: return "Abzeichen-Menü";
        case OperationSource::windowActions: return "Fensteraktionen";
        case OperationSource::dashboard: return "Dashboard";
        case OperationSource::remoteControl: return "Fernsteuerung";
        case OperationSource::mcp: return "MCP-Server";
        case OperationSource::settings: return "Einstellungen";
        case OperationSource::startup: return "Start";
        case OperationSource::windowAppeared: return "Fenster erschienen";
        case OperationSource::windowDisappeared: return "Fenster geschlossen";
        case OperationSource::dockChanged: return "Taskleiste";
        case OperationSource::applicationActivated: return "App-Wechsel";
        case OperationSource::configurationFile: return "Konfigurationsdatei";
        case OperationSource::permissionGranted: return "Freigabe erteilt";
        case OperationSource::displaysChanged: return "Bildschirme geändert";
    }
    return {};
}

std::string_view displayName(OperationInitiator initiator) {
    switch (initiator) {
        case OperationInitiator::user: return "Benutzer";
        case OperationInitiator::system: return "System";
    }
    return {};
}

}  // namespace mosaro
