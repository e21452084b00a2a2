#pragma once
// Four sections of the tab "Allgemein": which modifier SUPER stands for and the mouse
// modifier, the two remote entrances (mosaro:// addresses and the MCP server), and the
// configuration file with its warnings.

#include <QString>

#include <string>
#include <utility>
#include <vector>

#include "app/settings/SettingsForm.hpp"
#include "core/keys/KeyModifiers.hpp"
#include "platform/Subscription.hpp"

class QPushButton;

namespace mosaro {
class WindowManager;
}

namespace mosaro::app {

// "Modifier": two pickers over modifier sets. A pick of the main modifier writes [input]
// mod_key and reloads (the bindings are built again with the new SUPER); a pick of the
// mouse modifier goes through the logged settings write.
class ModifierSection final : public FormSection {
    Q_OBJECT

public:
    explicit ModifierSection(WindowManager& manager, QWidget* parent = nullptr);
    using Entries = std::vector<std::pair<QString, KeyModifiers>>;
    static const Entries& mainEntries();
    static const Entries& mouseEntries();
};

// "Fernsteuerung": the switch for mosaro:// addresses and the status file's place.
class RemoteControlSection final : public FormSection {
    Q_OBJECT

public:
    explicit RemoteControlSection(WindowManager& manager, QWidget* parent = nullptr);
    QPushButton* statusFileButton() const { return statusFile_; }

private:
    QPushButton* statusFile_ = nullptr;
};

// "MCP-Server": the switch for the mosaro-mcp server.
class MCPServerSection final : public FormSection {
    Q_OBJECT

public:
    explicit MCPServerSection(WindowManager& manager, QWidget* parent = nullptr);
};

// "Konfigurationsdatei": open, reveal, reload; under it the file's path and one orange row
// per warning of the last load.
class ConfigFileSection final : public FormSection {
    Q_OBJECT

public:
    explicit ConfigFileSection(WindowManager& manager, QWidget* parent = nullptr);
    QPushButton* openButton() const { return open_; }
    QPushButton* revealButton() const { return reveal_; }
    QPushButton* reloadButton() const { return reload_; }
    QLabel* pathLabel() const { return path_; }
    // The warning rows' texts, in their order.
    std::vector<QString> warningTexts() const;

private:
    void rebuildWarnings();

    WindowManager& manager_;
    QPushButton* open_ = nullptr;
    QPushButton* reveal_ = nullptr;
    QPushButton* reload_ = nullptr;
    QLabel* path_ = nullptr;
    QWidget* warnings_ = nullptr;
    QueuedRebuild rebuild_;
    platform::Subscription observer_;
};

}  // namespace mosaro::app
