#pragma once
// Smaller services of the desktop: opening URLs and files, child processes, the login item,
// sounds and facts about this application's own process.

#include <sys/types.h>

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mosaro::platform {

class Opener {
public:
    virtual ~Opener() = default;
    // Hands a URL to the system's handler for its scheme; false when none could be started.
    virtual bool openURL(const std::string& url) = 0;
    // Opens a file or folder with its default application.
    virtual bool openPath(const std::string& path) = 0;
    // Shows the file selected in the user's file manager (or opens its folder).
    virtual bool revealPath(const std::string& path) = 0;
};

struct ChildResult {
    int exitStatus = 0;          // the exit status, or the signal number when killed
    bool killedBySignal = false;
    bool spawnFailed = false;    // the program could not be started at all
    std::string errorOutput;     // the tail of its standard error (bounded); when the
                                 // program could not be started, the reason
};

struct ChildSpec {
    std::string program;             // absolute path
    std::vector<std::string> arguments;  // without the program name
    std::string workingDirectory;    // empty: inherit
    bool captureErrorOutput = true;  // standard output always goes to /dev/null
};

class ProcessService {
public:
    virtual ~ProcessService() = default;
    // Starts a child without a shell of our own; `done` runs on the main thread when it has
    // ended (not at all when the engine stops first and the runner is shut down).
    virtual void run(const ChildSpec& spec, std::function<void(ChildResult)> done) = 0;
    // Stops watching every child started so far: their `done` is never called and nothing
    // of the service keeps waiting for them; the children themselves run on. Later runs are
    // watched as usual. Called when the engine stops.
    virtual void stopWatching() {}
    // Whether a file exists and is executable (for choosing a shell).
    virtual bool isExecutable(const std::string& path) = 0;
    virtual std::optional<std::string> environment(const std::string& name) = 0;
};

enum class LoginItemStatus { enabled, notRegistered, requiresApproval, notFound };

class LoginItemService {
public:
    virtual ~LoginItemService() = default;
    virtual LoginItemStatus status() = 0;
    // Registers or unregisters the application to start at login; the error is a text for
    // the log.
    virtual std::expected<void, std::string> setEnabled(bool enabled) = 0;
};

class SoundService {
public:
    virtual ~SoundService() = default;
    // Plays a short system sound by name ("Tink"); unknown names are silent.
    virtual void play(const std::string& name) = 0;
};

class ApplicationService {
public:
    virtual ~ApplicationService() = default;
    // Asks the application to quit through its normal termination path.
    virtual void requestTermination() = 0;
    virtual pid_t processIdentifier() = 0;
    virtual std::string executablePath() = 0;
};

}  // namespace mosaro::platform
