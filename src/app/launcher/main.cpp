// The `mosaro` command: hands URLs to the instance running on this display without loading
// any of Qt (a fraction of the time the application needs just to load), and starts the
// application only when no instance runs. It links nothing of the user interface.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/InstanceSelection.hpp"
#include "app/StandardDescriptors.hpp"
#include "app/URLIntake.hpp"

namespace {

// The application program, found from where this command lies (the build tree and an
// installation lay them out alike).
std::filesystem::path applicationProgram() {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return (self.parent_path() / MOSARO_APPLICATION_RELATIVE).lexically_normal();
}

}  // namespace

int main(int argc, char** argv) {
    mosaro::app::openClosedStandardDescriptors();
    using mosaro::app::InstanceSelection;
    using mosaro::app::URLIntake;
    const auto line = URLIntake::parseCommandLine(argc, argv);
    switch (line.action) {
        case URLIntake::CommandLine::Action::help:
            std::fputs(URLIntake::usage().c_str(), stdout);
            return 0;
        case URLIntake::CommandLine::Action::version:
            if (std::string_view(MOSARO_BUILD).empty()) std::printf("Mosaro %s\n", MOSARO_VERSION);
            else std::printf("Mosaro %s (Build %s)\n", MOSARO_VERSION, MOSARO_BUILD);
            return 0;
        case URLIntake::CommandLine::Action::usageError:
            std::fprintf(stderr, "mosaro: %s\n%s", line.unknownOption.c_str(), URLIntake::usage().c_str());
            return 2;
        case URLIntake::CommandLine::Action::run:
            break;
    }
    {
        auto start = URLIntake::start(line.urls);
        if (const auto* finished = std::get_if<URLIntake::Finished>(&start)) {
            if (!finished->message.empty()) std::fprintf(stderr, "mosaro: %s\n", finished->message.c_str());
            return finished->status;
        }
        // None runs in this environment. One started in another environment still owns
        // the display's selection: then nothing is started.
        if (auto refused = InstanceSelection::verdict(start, line.urls, InstanceSelection::probe())) {
            std::fprintf(stderr, "mosaro: %s\n", refused->message.c_str());
            return refused->status;
        }
        // No instance runs (or none can be told apart without the intake, which the
        // application reports itself). The lock is let go here and taken again by the
        // application, which makes the same checks and takes the selection: of two commands
        // racing here, one application becomes the instance and the other hands its URLs to
        // it or ends.
    }
    const auto program = applicationProgram();
    std::vector<char*> arguments(argv, argv + argc);
    arguments.push_back(nullptr);
    ::execv(program.c_str(), arguments.data());
    std::fprintf(stderr, "mosaro: cannot start the application %s: %s\n", program.c_str(), std::strerror(errno));
    return 1;
}
