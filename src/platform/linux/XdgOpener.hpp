#pragma once
// Opens URLs, files and folders with the desktop's default handlers through `xdg-open`,
// started directly with an argument vector (no shell, so no text is ever interpreted).
// The finished openers are reaped on the main loop.

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include "platform/SystemServices.hpp"
#include "platform/linux/PollLoop.hpp"

namespace mosaro::platform {

class XdgOpener final : public Opener {
public:
    // `program` is looked up on PATH when it holds no slash (tests pass a stand-in).
    explicit XdgOpener(PollLoop& loop, std::string program = "xdg-open");
    ~XdgOpener() override;

    bool openURL(const std::string& url) override;
    bool openPath(const std::string& path) override;
    // Opens the folder that holds `path`: selecting the file itself needs the file manager's
    // own interface, which the application speaks.
    bool revealPath(const std::string& path) override;

    // Openers started and not yet reaped.
    std::size_t runningCount() const { return running_.size(); }

private:
    bool start(const std::string& argument);
    void reap(pid_t pid);

    PollLoop& loop_;
    std::string program_;
    struct Child {
        int pidfd = -1;
        Subscription watch;
    };
    std::map<pid_t, Child> running_;
};

}  // namespace mosaro::platform
