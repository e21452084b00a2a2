#pragma once
// Runs the command lines of `exec`: through the user's login shell, fire and forget. The
// caller returns at once; the child runs in the background and only failures leave a trace,
// in the log.

#include <memory>
#include <string>
#include <string_view>

#include "platform/SystemServices.hpp"

namespace mosaro {

class CommandExecutor {
public:
    explicit CommandExecutor(platform::ProcessService& processes);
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
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace mosaro
