/*
 * Reports this process's own id and executable path on Linux.
 */
#include "platform/linux/LoopApplicationService.hpp"

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace mosaro::platform {

pid_t LoopApplicationService::processIdentifier() { return getpid(); }

std::string LoopApplicationService::executablePath() {
    std::error_code error;
    // /proc/self/exe links to the running binary; any read error gives the empty text.
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

}  // namespace mosaro::platform
