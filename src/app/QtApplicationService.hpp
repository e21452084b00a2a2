#pragma once
// Facts about this process and the way to quit it, for every backend: termination goes
// through Qt's event loop, so the application's normal ending (engine stop, windows
// restored) runs after the loop returns.

#include "platform/SystemServices.hpp"

namespace mosaro::app {

class QtApplicationService final : public platform::ApplicationService {
public:
    // Asks the event loop to end on its next turn (also when asked before it runs).
    void requestTermination() override;
    pid_t processIdentifier() override;
    // This program's file (the target of /proc/self/exe); empty when unknown.
    std::string executablePath() override;
};

}  // namespace mosaro::app
