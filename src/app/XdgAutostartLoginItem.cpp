#include "app/XdgAutostartLoginItem.hpp"

#include <cstdlib>

#include "core/support/FileIO.hpp"
#include "core/support/MosaroLog.hpp"
#include "core/support/Text.hpp"

namespace mosaro::app {

XdgAutostartLoginItem::XdgAutostartLoginItem(std::filesystem::path directory, std::string executablePath)
    : directory_(std::move(directory)), executablePath_(std::move(executablePath)) {}

std::filesystem::path XdgAutostartLoginItem::defaultDirectory() {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    if (configHome != nullptr && configHome[0] == '/') return std::filesystem::path(configHome) / "autostart";
    return fileio::homeDirectory() / ".config" / "autostart";
}

std::string XdgAutostartLoginItem::execArgument(std::string_view path) {
    // Quoted only when the path holds a character the key reserves: simple launchers (the
    // generic xdg-open among them) split the key at blanks and take quotes literally.
    constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";
    std::string out;
    if (path.find_first_of(reserved) == std::string_view::npos) {
        for (const char c : path) out += c == '%' ? std::string("%%") : std::string(1, c);
        return out;
    }
    // Two levels: the key's quoting (a backslash before " ` $ \ inside double quotes), then
    // the escaping of every string value (each backslash doubled).
    out = "\"";
    for (const char c : path) {
        switch (c) {
            case '"': case '`': case '$': out += "\\\\"; out += c; break;
            case '\\': out += "\\\\\\\\"; break;
            case '%': out += "%%"; break;
            default: out += c;
        }
    }
    return out + "\"";
}

std::string XdgAutostartLoginItem::entryText(std::string_view executable) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Mosaro\n"
           "Exec=" + execArgument(executable) + "\n"
           "Icon=mosaro\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

platform::LoginItemStatus XdgAutostartLoginItem::status() {
    auto contents = fileio::readFile(entryFile());
    if (!contents) return platform::LoginItemStatus::notRegistered;
    for (const auto& line : text::splitLines(*contents))
        if (text::trim(line) == "Hidden=true") return platform::LoginItemStatus::notRegistered;
    return platform::LoginItemStatus::enabled;
}

std::expected<void, std::string> XdgAutostartLoginItem::setEnabled(bool enabled) {
    std::error_code ec;
    if (!enabled) {
        std::filesystem::remove(entryFile(), ec);
        if (ec) return std::unexpected(entryFile().string() + ": " + ec.message());
        return {};
    }
    // A line break would end the Exec key early and start a key of its own.
    if (executablePath_.empty() || executablePath_.find_first_of("\r\n") != std::string::npos)
        return std::unexpected("no usable program path: " + text::singleLine(executablePath_));
    std::filesystem::create_directories(directory_, ec);
    if (ec) return std::unexpected(directory_.string() + ": " + ec.message());
    return fileio::writeFileAtomically(entryFile(), entryText(executablePath_));
}

void LoginItemController::setEnabled(platform::LoginItemService& service, bool enabled) {
    if (auto result = service.setEnabled(enabled); !result) MosaroLog::config.error("Login item change failed: " + result.error());
}

}  // namespace mosaro::app
