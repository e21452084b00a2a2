#pragma once
// Restarting the application: a small shell process waits until this process has ended
// and then starts the program again; meanwhile the application quits the normal way, so
// every window comes back before it goes.

#include <sys/types.h>

#include <expected>
#include <string>
#include <string_view>

namespace mosaro {
class WindowManager;
}

namespace mosaro::app {

struct AppRelauncher {
    // Shell single quoting: the text in single quotes, each single quote as '\''.
    static std::string quoted(std::string_view text);
    // The start of the program: run in the background with its output discarded.
    static std::string launchPart(std::string_view executable);
    // The whole helper script for the process `pid`.
    static std::string script(pid_t pid, std::string_view launchPart);
    // Starts the helper (/bin/sh -c script) in a session of its own without waiting for it;
    // the shell's process id, or the reason it could not start.
    static std::expected<pid_t, std::string> startHelper(const std::string& script);

    static void relaunch(WindowManager& manager);
};

}  // namespace mosaro::app
