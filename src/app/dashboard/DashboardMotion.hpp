#pragma once
// How dashboard tiles move: a damped spring of our own (a mass on a spring
// with a damper, started at rest at 0 and pulled to 1), described as the animation
// frameworks describe it: the response (the period of the undamped oscillation, in seconds)
// and the damping fraction (1 is critical damping; below 1 it overshoots a little).

#include <cstddef>

namespace mosaro::app {

struct DampedSpring {
    double response = 0.26;
    double dampingFraction = 0.82;

    // Tiles moving after a key press, a click, a swap, and a picked-up tile settling.
    static constexpr DampedSpring standard() { return {0.26, 0.82}; }
    // Tiles moving one after another after a rotation.
    static constexpr DampedSpring rotation() { return {0.34, 0.86}; }

    // The progress from 0 to 1 at `t` seconds after the start (0 before it); it may pass 1
    // a little on the way.
    double value(double t) const;
    // When the progress stays within 0.1 % of 1 from then on.
    double settlingTime() const;
};

// The delay of a tile after a rotation: 35 ms per place after the first tile to move (slot
// 0 forward, the last slot in reverse), from the seventh tile on 0.21 s.
double rotationDelay(std::size_t slot, std::size_t count, bool reverse);

}  // namespace mosaro::app
