#pragma once
// What the diagnostics report says about the program itself and the system it runs on,
// beyond what the platform services tell: the version and build, the application's
// identifier, the operating system's version.
// `LinuxSystemFacts` reads them from the build and from the system; the tests give a fake.

#include <optional>
#include <string>
#include <string_view>

namespace mosaro {

struct ApplicationBundle {
    std::optional<std::string> shortVersion;  // "0.1.0"
    std::optional<std::string> buildVersion;  // absent when the build was not numbered
    std::optional<std::string> identifier;
};

class SystemFacts {
public:
    virtual ~SystemFacts() = default;
    virtual ApplicationBundle bundle() = 0;
    virtual std::string operatingSystemVersion() = 0;
    // The desktop entry that starts Mosaro and handles its addresses, where one is installed.
    virtual std::optional<std::string> desktopEntry() { return std::nullopt; }
};

class LinuxSystemFacts final : public SystemFacts {
public:
    ApplicationBundle bundle() override;
    // The first mosaro.desktop in the applications folders of $XDG_DATA_HOME (else
    // ~/.local/share) and $XDG_DATA_DIRS (else /usr/local/share:/usr/share).
    std::optional<std::string> desktopEntry() override;
    // The build number this program was built with: the one a package build sets, else "1"
    // (every view of the build shows this one).
    static std::string buildNumber();
    // The distribution's name from /etc/os-release and the kernel release.
    std::string operatingSystemVersion() override;

    // "Debian GNU/Linux 12 (bookworm), Kernel 6.1.0-18-amd64": PRETTY_NAME (else NAME and
    // VERSION) of an os-release text, and the kernel release; "Linux" stands in for a
    // missing name, and an empty release is left out.
    static std::string operatingSystemText(std::string_view osRelease, std::string_view kernelRelease);
};

}  // namespace mosaro
