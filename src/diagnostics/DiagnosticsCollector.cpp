/*
 * Assembles the diagnostics report. Row sections describe the application, the desktop state, the
 * configuration, the windows and the displays, followed by the window inventory, the display
 * details and the unmanaged applications. Each row helper reads the engine and its platform
 * services; the third argument of Row::make flags a row. whole and duration format numbers, and
 * the shared dash stands for any value that cannot be given. diagnosticsReport fixes the order:
 * processes come first because the own process feeds the uptime row, and the inventory is built
 * before the display details that take it.
 */
#include "diagnostics/DiagnosticsCollector.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <optional>

#include "core/config/KeybindingProfileKind.hpp"
#include "core/keys/KeyLabel.hpp"
#include "core/layout/LayoutKind.hpp"
#include "core/support/FileIO.hpp"
#include "core/support/Geometry.hpp"
#include "engine/WindowManager.hpp"

namespace mosaro {

namespace {

// Shared placeholder for every missing or unrepresentable value in the rows.
constexpr const char* dash = "—";

using Row = DiagnosticsReport::Row;

// Falls back to the id's own description when the registry no longer holds the window.
std::string applicationName(const WindowManager& engine, const WindowID& id) {
    if (const AXWindowRef window = engine.registry()[id]) return window->applicationName();
    return id.description();
}

std::vector<Row> applicationRows(WindowManager& engine, const DiagnosticsSources& sources,
                                 const std::optional<ProcessSnapshot>& self) {
    const ApplicationBundle bundle = sources.system.bundle();
    const std::string path = engine.platform().application.executablePath();
    // One rule for both rows: a copy the "Installation" row calls not installed is worth a look.
    const bool outsideInstallation = !path.empty() && !DiagnosticsCollector::isInstalledPath(path);
    const auto entry = sources.system.desktopEntry();
    std::string uptime = dash;
    // Uptime needs both the own process and its launch date. It is the wall clock minus the launch
    // date, formatted by duration; otherwise it stays the dash.
    if (self && self->launchDate) {
        const std::chrono::duration<double> running = engine.platform().clock.wallNow() - *self->launchDate;
        uptime = DiagnosticsCollector::duration(running.count());
    }
    return {
        Row::make("Version", bundle.shortVersion.value_or(dash) + " (Build " + bundle.buildVersion.value_or(dash) + ")"),
        Row::make("Ort", path.empty() ? std::string(dash) : path, outsideInstallation),
        Row::make("Installation", DiagnosticsCollector::installation(path)),
        Row::make("Desktop-Eintrag", entry.value_or("keiner")),
        Row::make("Laufzeit", uptime),
        Row::make("System", sources.system.operatingSystemVersion()),
        Row::make("Architektur", DiagnosticsCollector::architecture()),
    };
}

// What the desktop gives Mosaro, and its own switches: on X11 no permission stands between
// Mosaro and the windows, but the window manager that carries out its moves does.
std::vector<Row> stateRows(WindowManager& engine) {
    platform::Platform& platform = engine.platform();
    std::string windowManager = "läuft nicht";
    // A running window manager is known by presence alone; its name is optional and is added only
    // when readable.
    const bool running = platform.windows.windowManager().has_value();
    if (running) {
        const auto name = platform.windows.windowManagerName();
        windowManager = name ? "läuft: " + *name : std::string("läuft");
    }
    // The compositor row has three texts; the capture-only-visible note matters only when no
    // compositor runs.
    const bool compositing = platform.capture.compositingManagerRuns();
    const bool onlyVisible = platform.capture.capturesOnlyVisibleParts();
    const bool enabled = engine.isEnabled.get();
    const bool autostart = platform.loginItem.status() == platform::LoginItemStatus::enabled;
    return {
        Row::make("Fenstermanager (EWMH)", windowManager, !running),
        Row::make("Compositor", compositing   ? "läuft"
                                    : onlyVisible ? "läuft nicht (Vorschauen zeigen nur Sichtbares)"
                                                  : "läuft nicht"),
        Row::make("Kachelung", enabled ? "aktiv" : "angehalten", !enabled),
        Row::make("Autostart", autostart ? "ja" : "nein"),
    };
}

std::vector<Row> configurationRows(const WindowManager& engine) {
    const MosaroConfig& config = engine.config.get();
    const std::size_t warnings = engine.configWarnings->size();
    const KeybindingTable& bindings = engine.bindings.get();
    std::string chords = std::to_string(bindings.count()) + " belegt";
    // Failures are appended only when there are some. Example: 40 bindings and 2 failures give "40
    // belegt, 2 fehlerhaft".
    if (!bindings.failures().empty()) chords += ", " + std::to_string(bindings.failures().size()) + " fehlerhaft";
    const std::string modifier = KeyLabel::modifiers(config.input.modKey);
    return {
        Row::make("Datei", engine.configFile().string()),
        Row::make("Warnungen", warnings == 0 ? std::string("keine") : std::to_string(warnings), warnings > 0),
        Row::make("Layout", std::string(displayName(config.general.layout))),
        Row::make("Profil", std::string(displayName(config.keybinds.profile))),
        Row::make("Modifikator", modifier.empty() ? std::string(dash) : modifier),
        Row::make("Tastenkürzel", chords, !bindings.failures().empty()),
        Row::make("Abstände", "innen " + DiagnosticsCollector::whole(config.general.gapsIn) + ", außen " +
                                  DiagnosticsCollector::whole(config.general.gapsOut)),
    };
}

// Counts come from the active workspace; the floating count is derived as active minus tiled.
// Example: 5 active, 3 tiled gives 2.
std::vector<Row> windowRows(const WindowManager& engine) {
    const WorkspaceState& state = engine.state.get();
    const std::size_t active = state.activeWindows().size();
    const std::size_t tiled = state.tiledActiveWindows().size();
    return {
        Row::make("Verwaltet", std::to_string(state.allManagedWindows().size())),
        Row::make("Auf dieser Arbeitsfläche", std::to_string(active)),
        Row::make("Davon gekachelt", std::to_string(tiled)),
        // Every tiled window is an active one; the guard keeps a broken state from wrapping.
        Row::make("Schwebend", std::to_string(active >= tiled ? active - tiled : 0)),
        Row::make("Arbeitsfläche", std::to_string(state.activeWorkspace) + " von " +
                                       std::to_string(engine.config->general.workspaceCount)),
        Row::make("Hauptfenster", DiagnosticsCollector::masterDescription(engine)),
        Row::make("Zuletzt geöffnet", DiagnosticsCollector::newestDescription(engine)),
        Row::make("Letzter Befehl", engine.lastCommand->value_or(dash)),
    };
}

// One row per screen, numbered from 1, each with the width, height and backing scale of its usable
// area.
std::vector<Row> displayRows(const WindowManager& engine) {
    std::vector<Row> rows;
    const std::vector<platform::Screen> screens = engine.displayLayout().screens();
    for (std::size_t i = 0; i < screens.size(); ++i) {
        const Rect area = DisplayLayout::usableArea(screens[i]);
        rows.push_back(Row::make(std::to_string(i + 1) + " · " + screens[i].name,
                                 DiagnosticsCollector::whole(area.width) + " × " + DiagnosticsCollector::whole(area.height) +
                                     " nutzbar, Skalierung " + DiagnosticsCollector::whole(screens[i].backingScale) + "×"));
    }
    return rows;
}

}  // namespace

// Returns the dash whenever truncatedInt64 yields no value.
std::string DiagnosticsCollector::whole(double value) {
    const auto number = truncatedInt64(value);
    return number ? std::to_string(*number) : std::string(dash);
}

// Below a minute only seconds are shown, below an hour minutes and seconds, otherwise hours and
// minutes. Example: 125 gives "2 min 5 s"; 3725 gives "1 h 2 min", dropping the seconds.
std::string DiagnosticsCollector::duration(double interval) {
    // NaN and negative intervals count as no time at all.
    if (!(interval > 0)) return "0 s";
    const auto total = truncatedInt64(interval);
    // The dash is returned when truncatedInt64 yields no value for a positive interval.
    if (!total) return dash;
    const std::int64_t seconds = *total;
    if (seconds < 60) return std::to_string(seconds) + " s";
    if (seconds < 3600) return std::to_string(seconds / 60) + " min " + std::to_string(seconds % 60) + " s";
    return std::to_string(seconds / 3600) + " h " + std::to_string(seconds % 3600 / 60) + " min";
}

namespace {

// The prefix a copy at `executablePath` is installed under; none for a copy elsewhere.
std::optional<std::filesystem::path> installedPrefix(std::string_view executablePath) {
    namespace fs = std::filesystem;
    if (executablePath.empty()) return std::nullopt;
    const fs::path folder = fs::path(executablePath).parent_path();
    if (folder.filename() == "bin") return folder.parent_path();
    if (folder.filename() == "mosaro" && folder.parent_path().filename() == "libexec") {
        // The application proper lives in <prefix>/libexec/mosaro and is started by the
        // command in <prefix>/bin. A build folder lays the application out the same way, but
        // without the command beside it.
        const fs::path prefix = folder.parent_path().parent_path();
        std::error_code error;
        // The error_code overload turns a failing file check into "not installed" rather than an
        // exception.
        if (fs::is_regular_file(prefix / "bin" / "mosaro", error)) return prefix;
    }
    return std::nullopt;
}

}  // namespace

bool DiagnosticsCollector::isInstalledPath(std::string_view path) { return installedPrefix(path).has_value(); }

std::string DiagnosticsCollector::installation(std::string_view executablePath) {
    if (executablePath.empty()) return dash;
    const auto installed = installedPrefix(executablePath);
    if (!installed) return "nicht installiert";
    const std::string prefix = installed->string();
    // A /usr prefix gets its own text before the home check.
    if (prefix == "/usr") return "Paket der Distribution (/usr)";
    const std::string home = fileio::homeDirectory().string();
    // A prefix inside home is shown relative to ~. An empty or root home is excluded because every
    // path would match it, and the trailing "/" keeps /home/u2 from matching /home/u. Example:
    // /home/u/.local gives ~/.local.
    if (!home.empty() && home != "/" && (prefix == home || prefix.starts_with(home + "/")))
        return "Pr\u00E4fix ~" + prefix.substr(home.size());
    // A relative path such as bin/mosaro yields an empty prefix, which is shown as /.
    return "Pr\u00E4fix " + (prefix.empty() ? std::string("/") : prefix);
}

// Chosen at compile time from the target's predefined macros, not detected at run time.
std::string DiagnosticsCollector::architecture() {
#if defined(__x86_64__)
    return "Intel (x86_64)";
#elif defined(__aarch64__)
    return "ARM (aarch64)";
#elif defined(__i386__)
    return "Intel (i386)";
#elif defined(__arm__)
    return "ARM (arm)";
#elif defined(__riscv)
    return "RISC-V (riscv64)";
#else
    return "unbekannt";
#endif
}

std::string DiagnosticsCollector::masterDescription(const WindowManager& engine) {
    if (!hasMasterSlot(engine.config->general.layout)) return "— (Layout ohne Hauptfenster)";
    const std::vector<WindowID> tiled = engine.state->tiledActiveWindows();
    if (tiled.empty()) return dash;
    // The front of the tiled list counts as master, the same rule the window inventory uses.
    return applicationName(engine, tiled.front());
}

std::string DiagnosticsCollector::newestDescription(const WindowManager& engine) {
    const std::optional<WindowID>& newest = engine.state->newestWindow;
    if (!newest) return "— (seit dem Start keines)";
    return applicationName(engine, *newest);
}

DiagnosticsReport DiagnosticsCollector::diagnosticsReport(WindowManager& engine, const DiagnosticsSources& sources) {
    DiagnosticsReport report;
    report.processes = ProcessSnapshot::mosaroProcesses(sources.processes);
    std::optional<ProcessSnapshot> self;
    // The own process is the first snapshot marked isSelf; none leaves self empty, and the uptime
    // row then shows the dash.
    if (const auto it = std::find_if(report.processes.begin(), report.processes.end(),
                                     [](const ProcessSnapshot& p) { return p.isSelf; });
        it != report.processes.end()) {
        self = *it;
    }
    report.application = applicationRows(engine, sources, self);
    report.state = stateRows(engine);
    report.configuration = configurationRows(engine);
    report.windows = windowRows(engine);
    report.displays = displayRows(engine);
    report.inventory = ApplicationInventory::windowInventory(engine);
    report.capturedAt = engine.platform().clock.wallNow();
    // The display details take the inventory built just above, so the two must stay in this order.
    report.displayDetails = DisplayInspector::displayDetails(engine, report.inventory, sources.displays);
    // Placed last: the time-bounded probe of unmanaged applications does not delay the other
    // sections or the capture time.
    report.unmanaged = ApplicationInventory::unmanagedApplications(engine, sources.probeBudget);
    return report;
}

}  // namespace mosaro
