#pragma once
// This process, for a program whose main loop is a PollLoop: quitting ends the loop, and
// the program's code after the loop stops the engine (which gives every window back).

#include <string>

#include "platform/SystemServices.hpp"
#include "platform/linux/PollLoop.hpp"

namespace mosaro::platform {

class LoopApplicationService final : public ApplicationService {
public:
    explicit LoopApplicationService(PollLoop& loop) : loop_(loop) {}
    void requestTermination() override { loop_.quit(); }
    pid_t processIdentifier() override;
    // The path of the running executable (from /proc); empty when it cannot be read.
    std::string executablePath() override;

private:
    PollLoop& loop_;
};

}  // namespace mosaro::platform
