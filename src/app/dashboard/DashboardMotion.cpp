/*
 * Evaluates a damped spring's progress from 0 to 1 in closed form for the underdamped, critical
 * and overdamped cases. settlingTime samples value to find when the spring settles. rotationDelay
 * staggers the tiles' start times after a rotation.
 */
#include "app/dashboard/DashboardMotion.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mosaro::app {

double DampedSpring::value(double t) const {
    // Written as !(t > 0) so that a NaN time also gives 0, like any time at or before the start.
    if (!(t > 0)) return 0;
    if (!(response > 0) || !std::isfinite(response) || !std::isfinite(t)) return 1;
    const double omega = 2 * std::numbers::pi / response;
    // A non-finite damping counts as critical, and any damping is held to 0..10.
    const double zeta = std::clamp(std::isfinite(dampingFraction) ? dampingFraction : 1.0, 0.0, 10.0);
    if (zeta < 1) {
        const double omegaD = omega * std::sqrt(1 - zeta * zeta);
        const double envelope = std::exp(-zeta * omega * t);
        return 1 - envelope * (std::cos(omegaD * t) + zeta * omega / omegaD * std::sin(omegaD * t));
    }
    if (zeta == 1) return 1 - std::exp(-omega * t) * (1 + omega * t);
    // Overdamped: two real roots.
    const double root = std::sqrt(zeta * zeta - 1);
    const double r1 = -omega * (zeta - root), r2 = -omega * (zeta + root);
    return 1 - (r2 * std::exp(r1 * t) - r1 * std::exp(r2 * t)) / (r2 - r1);
}

double DampedSpring::settlingTime() const {
    // The envelope bounds the distance to 1; step until it is below the tolerance.
    constexpr double tolerance = 0.001;
    constexpr double step = 1.0 / 240;
    double lastOutside = 0;
    // Scans 2400 samples over ten seconds and remembers the last one outside the tolerance; a
    // spring still moving at ten seconds gives about 10.
    for (double t = 0; t < 10; t += step)
        if (std::abs(1 - value(t)) > tolerance) lastOutside = t;
    return lastOutside + step;
}

double rotationDelay(std::size_t slot, std::size_t count, bool reverse) {
    std::size_t k = slot;
    // In reverse the last slot counts as 0; a slot at or past the count also gives 0.
    if (reverse) k = count > slot ? count - 1 - slot : 0;
    if (k == 0) return 0;
    // Forward slot 3 gives 3 × 0.035 = 0.105 s; slot 9 is capped at 6 × 0.035 = 0.21 s.
    return static_cast<double>(std::min<std::size_t>(k, 6)) * 0.035;
}

}  // namespace mosaro::app
