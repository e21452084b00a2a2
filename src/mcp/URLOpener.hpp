#pragma once
// Hands a URL to the system's URL opener and waits for it to end.
//
// The opener is the program named by the environment variable MOSARO_URL_OPENER (given the
// URL as its one argument), else the desktop's xdg-open URL, which hands mosaro:// to the
// application's desktop entry. Never a program named `open`: on Linux that name belongs to
// other programs (openvt on Debian). The child runs from an argument vector (never a shell),
// with standard input, output and error on the null device so that it can neither read the
// protocol stream nor write into it. An opener that has not ended after `timeLimitSeconds`
// is killed with everything it started in its process group, and the call fails: the tool
// call is answered instead of hanging with the client waiting.

#include <optional>
#include <string>
#include <vector>

namespace mosaro {

struct URLOpener {
    // Longer than `mosaro` takes to hand a URL over (at most 5 s) or to start the
    // application with it.
    static constexpr double timeLimitSeconds = 15.0;

    // The argument vector that opens the URL on this machine (first element: the program).
    static std::vector<std::string> command(const std::string& url);

    // Runs the command and waits. nullopt when it exited with status 0; else the reason:
    // the system's description when it could not be started, or
    // "open endete mit Status N — ist Mosaro installiert?", or, after the time limit,
    // "Der URL-Öffner antwortete nicht innerhalb von N s und wurde beendet.".
    static std::optional<std::string> open(const std::string& url);
    static std::optional<std::string> run(const std::vector<std::string>& argv, double timeLimit = timeLimitSeconds);
};

}  // namespace mosaro
