/*
 * Formats one rejected configuration line for menus and streams, and hashes it for unordered
 * containers.
 */
#include "core/config/ConfigWarning.hpp"

#include "core/support/HashCombine.hpp"

namespace mosaro {

std::string ConfigWarning::description() const {
    return "line " + std::to_string(line) + ": " + message + " \u2014 \u201C" + text + "\u201D";
}

std::ostream& operator<<(std::ostream& os, const ConfigWarning& warning) { return os << warning.description(); }

}  // namespace mosaro

// Hashes the same three fields operator== compares, so equal warnings hash equal.
std::size_t std::hash<mosaro::ConfigWarning>::operator()(const mosaro::ConfigWarning& w) const noexcept {
    return mosaro::hashing::hashOf(w.line, w.text, w.message);
}
