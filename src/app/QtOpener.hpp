#pragma once
// URLs, files and folders handed to the desktop: Qt's desktop services (xdg-open or the
// desktop portal, started detached), and for showing a file selected the file manager's
// D-Bus interface (org.freedesktop.FileManager1), else its folder opened.

#include "platform/SystemServices.hpp"

namespace mosaro::app {

class QtOpener final : public platform::Opener {
public:
    bool openURL(const std::string& url) override;
    bool openPath(const std::string& path) override;
    bool revealPath(const std::string& path) override;
};

}  // namespace mosaro::app
