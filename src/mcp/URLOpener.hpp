#pragma once
// Hands a URL to the system's URL opener and waits for it to end.
//
// The opener is the program named by the environment variable MOSARO_URL_OPENER (given the
// URL as its one argument), else the desktop's xdg-open URL, which hands mosaro:// to the
// application's desktop entry. Never a program named `open`: on Linux that name belongs to
// other programs (openvt on Debian). The child runs from an argument vector (never a shell),
// with standard input, output and error on the null device so that it can neither read the
// protocol stream nor write into it. An opener that has not ended after `timeLimitSeconds`
// is killed with everything it started, and the call fails: the tool call is answered
// instead of hanging with the client waiting. "Everything" includes what left the opener's
// process group or session: the calling process is made a child subreaper, so that such a
// descendant whose parent ended becomes its child instead of init's; its new children are
// killed and reaped over and over until none is left (also a descendant that keeps forking
// and leaving its session cannot outrun that), and the call says the opener was ended only
// then. What the opener leaves running when it ends
// in time (the application it started) stays, and is reaped once it ends.

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mosaro {

struct URLOpener {
    // Longer than `mosaro` takes to hand a URL over (at most 5 s) or to start the
    // application with it.
    static constexpr double timeLimitSeconds = 15.0;
    // How long, after the kill, the opener and its descendants are waited for: a process
    // the signal cannot end (another user's, or stuck in the kernel) is given up on then.
    static constexpr double stopSeconds = 2.0;

    // The argument vector that opens the URL on this machine (first element: the program).
    static std::vector<std::string> command(const std::string& url);

    // Runs the command and waits. nullopt when it exited with status 0; else the reason, in
    // German, naming the program (argv[0]): "xdg-open ließ sich nicht starten: nicht
    // gefunden", "xdg-open endete mit Status N — ist Mosaro installiert?", "xdg-open wurde
    // durch Signal N beendet — …", or, after the time limit, "Der URL-Öffner xdg-open
    // antwortete nicht innerhalb von N s und wurde beendet." (or "… und ließ sich nicht
    // beenden.").
    static std::optional<std::string> open(const std::string& url);
    // `signal` sends the kills (tests pass one that cannot kill).
    using Signal = std::function<int(pid_t pid, int signal)>;
    static std::optional<std::string> run(const std::vector<std::string>& argv, double timeLimit = timeLimitSeconds,
                                          const Signal& signal = {});
};

}  // namespace mosaro
