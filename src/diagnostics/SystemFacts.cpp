/*
 * Collects the application and system facts for the diagnostics report on Linux. The version and
 * build number come from build-time macros, the installed desktop entry from the XDG data folders,
 * and the operating-system line from os-release and the kernel release. operatingSystemVersion
 * only gathers its inputs, and operatingSystemText does the parsing and formatting.
 */
#include "diagnostics/SystemFacts.hpp"

#include <sys/utsname.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <vector>

#include "core/support/FileIO.hpp"
#include "core/support/MosaroLog.hpp"
#include "core/support/Text.hpp"

#ifndef MOSARO_VERSION
// These defaults let the file compile when the build defines no version or build number.
#define MOSARO_VERSION ""
#endif
#ifndef MOSARO_BUILD_NUMBER
#define MOSARO_BUILD_NUMBER ""
#endif

namespace mosaro {

namespace {

std::optional<std::string> nonEmpty(std::string_view s) {
    if (s.empty()) return std::nullopt;
    return std::string(s);
}

// The value of an os-release line: unquoted, or in single quotes (taken literally), or in
// double quotes (with backslash escapes).
std::string unquoted(std::string_view value) {
    // Example: 'a\b' stays a\b, while the double-quoted "a\"b" becomes a"b. A lone trailing
    // backslash inside double quotes is kept, and a value whose first and last characters are not
    // a matching pair of quotes is returned unchanged.
    if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'') return std::string(value.substr(1, value.size() - 2));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        std::string out;
        const std::string_view inner = value.substr(1, value.size() - 2);
        for (std::size_t i = 0; i < inner.size(); ++i) {
            if (inner[i] == '\\' && i + 1 < inner.size()) ++i;
            out += inner[i];
        }
        return out;
    }
    return std::string(value);
}

}  // namespace

ApplicationBundle LinuxSystemFacts::bundle() {
    ApplicationBundle b;
    b.shortVersion = nonEmpty(MOSARO_VERSION);
    b.buildVersion = buildNumber();
    b.identifier = std::string(MosaroLog::subsystem);
    return b;
}

// An empty build number falls back to "1".
std::string LinuxSystemFacts::buildNumber() { return nonEmpty(MOSARO_BUILD_NUMBER).value_or("1"); }

std::optional<std::string> LinuxSystemFacts::desktopEntry() {
    namespace fs = std::filesystem;
    const auto variable = [](const char* name) -> std::string {
        const char* value = std::getenv(name);
        return value ? std::string(value) : std::string();
    };
    std::vector<fs::path> folders;
    const std::string dataHome = variable("XDG_DATA_HOME");
    // The user's data folder is searched first, and it defaults to ~/.local/share under the home
    // directory.
    folders.push_back(dataHome.empty() ? fileio::homeDirectory() / ".local" / "share" : fs::path(dataHome));
    std::string dataDirs = variable("XDG_DATA_DIRS");
    if (text::isBlank(dataDirs)) dataDirs = "/usr/local/share:/usr/share";
    // Splits on colons and skips empty pieces, so "a::b:" yields a and b. colon is capped at the
    // size so the last piece is taken, and start then moves past the end.
    for (std::size_t start = 0; start <= dataDirs.size();) {
        const std::size_t colon = std::min(dataDirs.find(':', start), dataDirs.size());
        if (colon > start) folders.emplace_back(dataDirs.substr(start, colon - start));
        start = colon + 1;
    }
    for (const fs::path& folder : folders) {
        const fs::path entry = folder / "applications" / "mosaro.desktop";
        std::error_code ec;
        // The error_code overload makes an unreadable path count as absent instead of throwing;
        // the first folder that holds the entry wins.
        if (fs::is_regular_file(entry, ec)) return entry.string();
    }
    return std::nullopt;
}

std::string LinuxSystemFacts::operatingSystemVersion() {
    struct utsname names {};
    // If uname fails, the kernel release stays empty and the result gets no kernel suffix.
    const std::string release = ::uname(&names) == 0 ? std::string(names.release) : std::string();
    auto osRelease = fileio::readFile("/etc/os-release");
    if (!osRelease) osRelease = fileio::readFile("/usr/lib/os-release");
    return operatingSystemText(osRelease.value_or(""), release);
}

std::string LinuxSystemFacts::operatingSystemText(std::string_view osRelease, std::string_view kernelRelease) {
    std::map<std::string, std::string> values;
    for (const std::string& line : text::splitLines(osRelease)) {
        const std::string_view trimmedLine = text::trimView(line);
        if (trimmedLine.empty() || trimmedLine.front() == '#') continue;
        const auto equals = trimmedLine.find('=');
        if (equals == std::string_view::npos) continue;
        // emplace keeps the first value of a key that appears twice, and keys are taken exactly as
        // written before the equals sign.
        values.emplace(std::string(trimmedLine.substr(0, equals)), unquoted(trimmedLine.substr(equals + 1)));
    }
    // Example: NAME="Foo" and VERSION="2" without PRETTY_NAME, with kernel release 6.1.0, give
    // "Foo 2, Kernel 6.1.0"; with no usable name at all, the name is "Linux".
    std::string name;
    if (const auto it = values.find("PRETTY_NAME"); it != values.end() && !text::isBlank(it->second)) {
        name = it->second;
    } else if (const auto n = values.find("NAME"); n != values.end() && !text::isBlank(n->second)) {
        name = n->second;
        if (const auto v = values.find("VERSION"); v != values.end() && !text::isBlank(v->second)) name += " " + v->second;
    } else {
        name = "Linux";
    }
    name = text::singleLine(name);
    if (kernelRelease.empty()) return name;
    return name + ", Kernel " + text::singleLine(kernelRelease);
}

}  // namespace mosaro
