#pragma once
// Starting at login the way freedesktop sessions do it: a desktop entry named mosaro.desktop
// in the user's autostart directory ($XDG_CONFIG_HOME/autostart, else ~/.config/autostart)
// that runs this program. Switching on writes the entry atomically; switching off removes it.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/SystemServices.hpp"

namespace mosaro::app {

class XdgAutostartLoginItem final : public platform::LoginItemService {
public:
    XdgAutostartLoginItem(std::filesystem::path directory, std::string executablePath);

    static std::filesystem::path defaultDirectory();
    std::filesystem::path entryFile() const { return directory_ / "mosaro.desktop"; }

    // The entry's text for a program at `executable`.
    static std::string entryText(std::string_view executable);
    // A path as one argument of a desktop entry's Exec key: as it is when it holds none of
    // the characters the key reserves, else double-quoted with those escaped; percent signs
    // doubled either way.
    static std::string execArgument(std::string_view path);

    // Enabled while the entry exists and does not hide itself.
    platform::LoginItemStatus status() override;
    std::expected<void, std::string> setEnabled(bool enabled) override;

private:
    std::filesystem::path directory_;
    std::string executablePath_;
};

// The login-item switch of the settings: a failure is only logged.
struct LoginItemController {
    static void setEnabled(platform::LoginItemService& service, bool enabled);
};

}  // namespace mosaro::app
