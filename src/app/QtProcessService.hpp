#pragma once
// Child processes on Qt's event loop, without threads: a child is started directly
// (posix_spawn, no shell of our own) in a session of its own, with its output discarded and
// its error output collected (the last `maxErrorOutput` bytes); socket notifiers on a pidfd
// and on the error pipe tell the loop when it has ended. `done` runs on the main thread once
// the child has exited and every holder of its error pipe has closed it.
//
// Children outlive the service and the application: destroying the service stops watching
// them (their `done` never runs) but never ends them.

#include <QObject>

#include <functional>
#include <map>
#include <memory>

#include "platform/SystemServices.hpp"

namespace mosaro::app {

class QtProcessService final : public QObject, public platform::ProcessService {
public:
    static constexpr std::size_t maxErrorOutput = 16 * 1024;

    QtProcessService();
    ~QtProcessService() override;

    void run(const platform::ChildSpec& spec, std::function<void(platform::ChildResult)> done) override;
    bool isExecutable(const std::string& path) override;
    std::optional<std::string> environment(const std::string& name) override;

    std::size_t runningCount() const { return children_.size(); }

private:
    struct Child;
    void readErrors(Child& child);
    void checkExit(Child& child);
    void finishIfDone(std::uint64_t id);

    std::map<std::uint64_t, std::unique_ptr<Child>> children_;
    std::uint64_t nextId_ = 1;
};

}  // namespace mosaro::app
