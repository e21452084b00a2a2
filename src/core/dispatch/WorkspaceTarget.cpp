/*
 * Turns workspace arguments into WorkspaceTarget values and writes them back as text. `parse`
 * tries the keywords first, then a signed relative step, then a positive index. Equality and
 * hashing look only at the field that matters for each kind.
 */
#include "core/dispatch/WorkspaceTarget.hpp"

#include "core/support/HashCombine.hpp"
#include "core/support/Numbers.hpp"
#include "core/support/Text.hpp"

namespace mosaro {

std::optional<WorkspaceTarget> WorkspaceTarget::parse(std::string_view raw) {
    const std::string text = text::lowercased(text::trimView(raw));
    if (text.empty()) return std::nullopt;
    if (text == "previous" || text == "prev") return previous();
    if (text.starts_with("special:")) {
        // "special:" is 8 characters; an empty name after it falls back to "magic", as bare
        // "special" does. The name keeps the lowercasing applied above.
        std::string rest = text.substr(8);
        return special(rest.empty() ? "magic" : std::move(rest));
    }
    if (text == "special") return special("magic");

    // The first sign splits the prefix from the number. "r-2" gives prefix "r" and parses "-2", so
    // the result is relative(-2). "-1" has an empty prefix and gives relative(-1). Any other
    // prefix falls through to the index parse.
    if (const auto sign = text.find_first_of("+-"); sign != std::string::npos) {
        const std::string_view prefix = std::string_view(text).substr(0, sign);
        if (prefix.empty() || prefix == "e" || prefix == "r" || prefix == "m") {
            if (const auto n = numbers::parseInt64(std::string_view(text).substr(sign))) return relative(*n);
        }
    }
    // "0" parses but is rejected, so indices start at 1.
    if (const auto n = numbers::parseInt64(text); n && *n >= 1) return index(*n);
    return std::nullopt;
}

std::string WorkspaceTarget::description() const {
    switch (kind) {
        case Kind::index: return std::to_string(number);
        // A negative number already carries its '-', so only non-negative steps get '+': -2 gives
        // "e-2" and 0 gives "e+0".
        case Kind::relative: return number >= 0 ? "e+" + std::to_string(number) : "e" + std::to_string(number);
        case Kind::previous: return "previous";
        case Kind::special: return "special:" + name;
    }
    return {};
}

// Fields that do not belong to the kind are ignored, matching the hash below, so equal targets
// hash alike.
bool WorkspaceTarget::operator==(const WorkspaceTarget& other) const {
    if (kind != other.kind) return false;
    switch (kind) {
        case Kind::index:
        case Kind::relative: return number == other.number;
        case Kind::previous: return true;
        case Kind::special: return name == other.name;
    }
    return false;
}

}  // namespace mosaro

std::size_t std::hash<mosaro::WorkspaceTarget>::operator()(const mosaro::WorkspaceTarget& t) const noexcept {
    using Kind = mosaro::WorkspaceTarget::Kind;
    switch (t.kind) {
        case Kind::index:
        case Kind::relative: return mosaro::hashing::hashOf(t.kind, t.number);
        case Kind::previous: return mosaro::hashing::hashOf(t.kind);
        case Kind::special: return mosaro::hashing::hashOf(t.kind, t.name);
    }
    return 0;
}
