#pragma once
// Builds the diagnostics report in one synchronous pass on the main thread: the running
// instances, the German rows of each section, the window inventory, the display details
// and the unmanaged applications. Nothing is cached and nothing is written; every value
// that cannot be read becomes "—" (or an empty list), so a capture never fails.

#include <string>

#include "diagnostics/ApplicationInventory.hpp"
#include "diagnostics/DiagnosticsReport.hpp"
#include "diagnostics/DisplayInspector.hpp"
#include "diagnostics/ProcessSnapshot.hpp"
#include "diagnostics/SystemFacts.hpp"

namespace mosaro {

class WindowManager;

// Where the report reads what the engine and its platform do not tell.
struct DiagnosticsSources {
    ProcessSource& processes;
    DisplayHardwareProvider& displays;
    SystemFacts& system;
    ProbeBudget probeBudget{};
};

struct DiagnosticsCollector {
    static DiagnosticsReport diagnosticsReport(WindowManager& engine, const DiagnosticsSources& sources);

    // An uptime: "42 s", "5 min 7 s", "26 h 3 min"; the fraction of a second is cut off,
    // negative time counts as none, and a time too long to count is "—".
    static std::string duration(double seconds);
    // The processor the program was built for: "Intel (x86_64)", "ARM (aarch64)", …
    static std::string architecture();
    // Whether a running copy is laid out as an installation lays it out, under any prefix:
    // a program in <prefix>/bin, or the application in <prefix>/libexec/mosaro when the
    // `mosaro` command is installed in <prefix>/bin. A copy elsewhere (a build folder) is
    // worth a warning; the "Installation" row follows the same rule.
    static bool isInstalledPath(std::string_view path);
    // The "Installation" row: "Präfix ~/.local" for an installed copy (the home folder
    // written as "~"); "Paket der Distribution (/usr)" for the prefix /usr; "nicht
    // installiert" elsewhere (a build folder); "—" for an unknown path.
    static std::string installation(std::string_view executablePath);
    // The master window's application for the "Hauptfenster" row.
    static std::string masterDescription(const WindowManager& engine);
    // The newest window's application for the "Zuletzt geöffnet" row.
    static std::string newestDescription(const WindowManager& engine);
    // A whole number: the fraction cut off toward zero; "—" for a value that is not finite
    // or does not fit an integer.
    static std::string whole(double value);
};

}  // namespace mosaro
