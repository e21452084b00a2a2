/*
 * Decides which configured rule governs a newly appeared window and whether it floats centred, and
 * computes that centred frame. resolve walks the rules once in file order and uses matches (a
 * folded substring test on the application name). It remembers the first matching non-center rule
 * and the first matching center rule, then chooses between them. centeredFrame clamps a requested
 * size into the area and centres it there.
 */
#include "core/workspace/SecondaryWindowPlacement.hpp"

#include <algorithm>

#include "core/support/Text.hpp"

namespace mosaro {

namespace {

using Action = MosaroConfig::WindowRule::Action;

// Clamps into 0…limit; NaN becomes 0, and a limit below 0 (or NaN) gives 0.
double clampedExtent(double value, double limit) {
    // The negated comparisons make NaN fail just like zero or a negative value.
    if (!(limit > 0)) return 0;
    if (!(value > 0)) return 0;
    return std::min(value, limit);
}

}  // namespace

bool SecondaryWindowPlacement::matches(const WindowRule& rule, std::string_view applicationName) {
    if (text::isBlank(rule.appPattern)) return false;
    return text::containsFolded(applicationName, rule.appPattern);
}

SecondaryWindowPlacement::Resolution SecondaryWindowPlacement::resolve(std::string_view applicationName,
                                                                       bool applicationAlreadyHasWindow,
                                                                       std::span<const WindowRule> rules) {
    // Only the first match of each kind counts; later matches are ignored.
    const WindowRule* governing = nullptr;  // first matching rule that is not `center`
    const WindowRule* centering = nullptr;  // first matching `center` rule
    for (const WindowRule& rule : rules) {
        if (!matches(rule, applicationName)) continue;
        if (rule.action == Action::center) {
            if (!centering) centering = &rule;
        } else if (!governing) {
            governing = &rule;
        }
    }
    const std::optional<WindowRule> ordinaryRule = governing ? std::optional<WindowRule>(*governing) : std::nullopt;
    // A governing ignore rule wins even when a center rule matches and the application already has
    // a window.
    if (governing && governing->action == Action::ignore) return Resolution::ordinary(ordinaryRule);
    // Take rules [center "mail", some other rule "mail"]. If the application already has a window,
    // the result is centered with the center rule. Otherwise it is ordinary with the other rule.
    if (applicationAlreadyHasWindow && centering) return Resolution::centered(*centering);
    return Resolution::ordinary(ordinaryRule);
}

Rect SecondaryWindowPlacement::centeredFrame(Size size, const Rect& area) {
    const double width = clampedExtent(size.width, area.width);
    const double height = clampedExtent(size.height, area.height);
    // If midX is 500 and the clamped width is 301, the x origin is 349.5, which rounds to 350. The
    // width stays 301.
    return {roundHalfAwayFromZero(area.midX() - width * 0.5), roundHalfAwayFromZero(area.midY() - height * 0.5), width,
            height};
}

std::ostream& operator<<(std::ostream& os, const SecondaryWindowPlacement::Resolution& resolution) {
    os << (resolution.kind == SecondaryWindowPlacement::Resolution::Kind::centered ? "centered(" : "ordinary(");
    if (resolution.rule) {
        os << configToken(resolution.rule->action) << ", " << resolution.rule->appPattern;
        // The argument is printed only when the rule has one.
        if (resolution.rule->argument) os << ", " << *resolution.rule->argument;
    } else {
        os << "no rule";
    }
    return os << ")";
}

}  // namespace mosaro
