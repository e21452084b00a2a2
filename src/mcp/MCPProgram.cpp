#include "mcp/MCPProgram.hpp"

#include <cerrno>
#include <unistd.h>

#include "core/config/ConfigLocation.hpp"
#include "core/config/ConfigParser.hpp"
#include "core/config/MosaroConfig.hpp"
#include "core/remote/RemoteControl.hpp"
#include "core/support/Text.hpp"
#include "mcp/URLOpener.hpp"

namespace mosaro {

bool MCPProgram::isEnabled() {
    const auto config = ConfigParser().parseContentsOf(ConfigLocation::configFile());
    if (!config) return MosaroConfig().general.mcpServerEnabled;
    return config->general.mcpServerEnabled;
}

std::optional<StatusSnapshot> MCPProgram::status() { return StatusSnapshot::read(StatusSnapshot::fileURL()); }

std::optional<std::string> MCPProgram::dispatch(const Command& command) {
    return URLOpener::open(RemoteControl::url(command, RemoteControl::Origin::mcp));
}

MCPEnvironment MCPProgram::environment() { return MCPEnvironment{&isEnabled, &status, &dispatch}; }

std::string MCPProgram::startupLine() { return "mosaro-mcp " + std::string(MCPServer::serverVersion) + " bereit\n"; }

int MCPProgram::serve(std::istream& in, const MCPServer& server,
                      const std::function<void(std::string_view)>& writeLine) {
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (text::isBlank(line)) continue;
        if (auto answer = server.handle(line)) {
            answer->push_back('\n');
            writeLine(*answer);
        }
    }
    return 0;
}

bool MCPProgram::writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace mosaro
