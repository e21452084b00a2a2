// Configuration loading, watching and writing.
#include <set>
#include <string>

#include "core/config/ConfigLocation.hpp"
#include "core/config/ConfigParser.hpp"
#include "core/keys/KeybindingResolver.hpp"
#include "core/support/MosaroLog.hpp"
#include "engine/ConfigFileEditor.hpp"
#include "engine/ConfigWatcher.hpp"
#include "engine/WindowManager.hpp"

namespace mosaro {

namespace {

// A path as a file URL writes it: bytes outside the characters allowed in a URL path as
// %XX ("Application%20Support").
std::string percentEncodedPath(const std::string& path) {
    static constexpr std::string_view allowed = "!$&'()*+,-./:;=@_~";
    std::string out;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
                           allowed.find(c) != std::string_view::npos;
        if (plain) {
            out += c;
        } else {
            static constexpr std::string_view hex = "0123456789ABCDEF";
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0x0F];
        }
    }
    return out;
}

std::filesystem::path withoutFinalSeparator(const std::filesystem::path& dir) {
    return dir.has_filename() ? dir : dir.parent_path();
}

// The user's own configuration directory also takes over the older one's files on first
// use; any other directory (tests, a custom location) is used as it is.
bool isStandardDirectory(const std::filesystem::path& dir) {
    return withoutFinalSeparator(dir.lexically_normal()) ==
           withoutFinalSeparator(ConfigLocation::directory().lexically_normal());
}

}  // namespace

std::filesystem::path WindowManager::configFile() const {
    if (isStandardDirectory(configDirectory_)) return ConfigLocation::fileInUse();
    return configDirectory_ / "mosaro.conf";
}

void WindowManager::loadConfiguration(bool createIfMissing) {
    if (createIfMissing) {
        auto created = isStandardDirectory(configDirectory_) ? ConfigLocation::createDefaultConfigIfNeeded()
                                                             : ConfigLocation::createDefaultConfigIfNeeded(configDirectory_);
        if (!created) {
            MosaroLog::config.error("Could not create default config: " + created.error());
        } else if (*created) {
            MosaroLog::config.info("Wrote default config to " + percentEncodedPath(configFile().string()));
        }
    }

    MosaroConfig loaded = ConfigLocation::load(ConfigParser{}, configFile());
    config.set(loaded);
    configWarnings.set(loaded.warnings);

    bindings.set(KeybindingTable(KeybindingResolver::specs(loaded), loaded.input.modKey));
    registry_.setIgnoredApplications(std::set<std::string>(loaded.general.ignoredApps.begin(), loaded.general.ignoredApps.end()));
    configEditorCommand_ = loaded.general.configEditor;
    for (const auto& failure : bindings->failures()) {
        MosaroLog::config.error("Skipped binding " + failure.spec.id() + ": " + failure.error.description());
    }

    if (loaded.general.workspaceCount != state->workspaceCount()) {
        // A new model: every workspace empty, workspace 1 active, no focus, floating marks,
        // fullscreen window or special workspaces. The window rules apply again to every
        // known window, in identifier order.
        state.set(WorkspaceState(loaded.general.workspaceCount));
        adopt(registry_.all(), false, false);  // the model starts afresh: memos name the old one
    }

    if (!configWatcher_) {
        std::weak_ptr<WindowManager*> weak = self_;
        configWatcher_ = std::make_unique<ConfigWatcher>(platform_.scheduler, configFile(), platform::Duration(1.0), [weak] {
            if (auto engine = weak.lock(); engine && *engine) (*engine)->reload(OperationSource::configurationFile);
        });
    }

    applyLayout(forcedSplitOverride_, false);
}

void WindowManager::reload(OperationSource source) {
    MosaroLog::config.info("Reloading configuration");
    runUnder(source, [&] { loadConfiguration(false); });
    platform_.sound.play("Tink");
}

void WindowManager::rewriteSetting(const std::string& value, const std::string& key, const std::string& section) {
    ConfigRewriter::setValue(configFile(), value, key, section);
}

void WindowManager::setSetting(const std::string& value, const std::string& key, const std::string& section) {
    rewriteSetting(value, key, section);
    MosaroLog::config.info("settings: " + section + "." + key + " = " + value);
    reload(OperationSource::settings);
}

void WindowManager::setDisplayLayout(std::optional<LayoutKind> kind, const std::string& displayKey,
                                     OperationSource source) {
    if (kind) {
        ConfigRewriter::setValue(configFile(), configToken(*kind), displayKey, "displays");
    } else {
        ConfigRewriter::removeValue(configFile(), displayKey, "displays");
    }
    MosaroLog::layout.info("display layout: " + displayKey + " \u2192 " +
                           (kind ? std::string(configToken(*kind)) : std::string("default")));
    reload(source);
}

}  // namespace mosaro
