#pragma once
// Runs the command lines of `exec`: through the user's login shell, fire and forget. The
// caller returns at once; the child runs in the background and only failures leave a trace,
// in the log. The default launcher line "open -a Spotlight" presses Command-Space instead.

#include <memory>
#include <string>
#include <string_view>

#include "platform/KeyboardService.hpp"
#include "platform/SystemServices.hpp"

namespace mosaro {

struct SpotlightLauncher {
    static constexpr std::uint16_t spaceKeyCode = 49;
    // Posts Command-Space as if typed.
    static void open(platform::KeyboardService& keyboard);
};

class CommandExecutor {
public:
    CommandExecutor(platform::ProcessService& processes, platform::KeyboardService& keyboard);
    ~CommandExecutor();
    CommandExecutor(const CommandExecutor&) = delete;
    CommandExecutor& operator=(const CommandExecutor&) = delete;

    // Trims blanks at both ends (not line breaks); a blank line does nothing. Results that
    // arrive after this executor is gone are dropped.
    void run(std::string_view commandLine);

    // $SHELL; "/bin/zsh" when it is not set (or empty); "/bin/sh" when that is not there either.
    static std::string shellPath(platform::ProcessService& processes);

private:
    platform::ProcessService* processes_;
    platform::KeyboardService* keyboard_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace mosaro
