#include "core/config/ConfigWarning.hpp"

namespace mosaro {

std::string ConfigWarning::description() const {
    return "line " + std::to_string(line) + ": " + message + " \u2014 \u201C" + text + "\u201D";
}

std::ostream& operator<<(std::ostream& os, const ConfigWarning& warning) { return os << warning.description(); }

}  // namespace mosaro

std::size_t std::hash<mosaro::ConfigWarning>::operator()(const mosaro::ConfigWarning& w) const noexcept {
    std::size_t h = std::hash<std::int64_t>{}(w.line);
    h ^= std::hash<std::string>{}(w.text) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    h ^= std::hash<std::string>{}(w.message) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}
