#pragma once
// An engine over the in-memory desktop (EngineFixture) plus fakes of the diagnostics'
// own sources: the process list, the display hardware and the facts about the build.

#include <optional>
#include <string>
#include <vector>

#include "diagnostics/DisplayInspector.hpp"
#include "diagnostics/ProcessSnapshot.hpp"
#include "diagnostics/SystemFacts.hpp"
#include "engine/EngineFixture.hpp"

namespace mosaro::testing {

class FakeProcessSource final : public ProcessSource {
public:
    pid_t own = 1;
    std::optional<std::string> ownExecutable = "/usr/bin/mosaro";
    std::vector<ProcessInfo> processes;

    pid_t ownProcessIdentifier() override { return own; }
    std::optional<std::string> ownExecutablePath() override { return ownExecutable; }
    std::vector<ProcessInfo> userProcesses() override { return processes; }
};

class FakeDisplayHardware final : public DisplayHardwareProvider {
public:
    std::vector<DisplayDetails> online;
    std::optional<ColourDepth> depth;

    std::vector<DisplayDetails> onlineDisplays() override { return online; }
    std::optional<ColourDepth> colourDepth() override { return depth; }
};

class FakeSystemFacts final : public SystemFacts {
public:
    ApplicationBundle application{"0.1.0", "42", "app.mosaro.Mosaro"};
    std::string operatingSystem = "Debian GNU/Linux 12 (bookworm), Kernel 6.1.0";
    std::optional<std::string> entry = "/usr/share/applications/mosaro.desktop";

    ApplicationBundle bundle() override { return application; }
    std::string operatingSystemVersion() override { return operatingSystem; }
    std::optional<std::string> desktopEntry() override { return entry; }
};

class DiagnosticsFixture : public EngineFixture {
protected:
    // Registers every manageable window of the desktop with the engine's registry.
    void refreshRegistry() { engine->registry().refresh(); }

    // A workspace state holding `windows` on the active workspace 1, in order.
    static WorkspaceState stateWith(const std::vector<WindowID>& windows) {
        WorkspaceState state(10);
        for (const auto& id : windows) state.insert(id, 1, false, WorkspaceState::InsertPosition::back);
        return state;
    }

    void setConfig(const std::function<void(MosaroConfig&)>& change) {
        MosaroConfig config = engine->config.get();
        change(config);
        engine->config.set(std::move(config));
    }
};

}  // namespace mosaro::testing
