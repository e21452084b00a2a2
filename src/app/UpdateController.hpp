#pragma once
// Update checks. Debian delivers updates through its package manager; the program has no
// update feed of its own, so no updater is ever made and no update entry is offered.

namespace mosaro::app {

class UpdateController {
public:
    static UpdateController& shared();
    // Whether an update feed exists: never here.
    bool isAvailable() const { return false; }
    // Makes the updater when a feed exists; without one it does nothing.
    void start() {}
};

}  // namespace mosaro::app
