#pragma once
// Where mosaro.conf lives, the move from the older directory, the default file on first
// use, and loading that never fails. Every path is computed anew from the environment
// (XDG_CONFIG_HOME, and the home directory through fileio::homeDirectory, so tests can
// point both elsewhere); nothing is cached.

#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

#include "core/config/ConfigParser.hpp"
#include "core/config/MosaroConfig.hpp"

namespace mosaro {

struct ConfigLocation {
    static constexpr std::string_view directoryName = "mosaro";
    static constexpr std::string_view fileName = "mosaro.conf";

    // The user's configuration base: $XDG_CONFIG_HOME when it is set to an absolute path
    // (a relative one is ignored, as the base directory rules say), else $HOME/.config.
    static std::filesystem::path configHome();
    // configHome()/mosaro/ (with the final separator); it also holds status.json.
    static std::filesystem::path directory();
    // configHome()/mosaro/mosaro.conf
    static std::filesystem::path configFile();
    // $HOME/Library/Application Support/Mosaro/ (with the final separator): where builds
    // before this one kept the configuration.
    static std::filesystem::path legacyDirectory();
    // $HOME/Library/Application Support/Mosaro/mosaro.conf
    static std::filesystem::path legacyConfigFile();

    // The file the configuration is read from and written to: configFile(), except while
    // nothing is there and the user's own mosaro.conf is still in the older directory
    // (its move failed): then that one, so that the user's settings keep counting.
    static std::filesystem::path fileInUse();

    // How one item is moved (rename, or copy and remove across file systems); tests put a
    // failing one in its place.
    using MoveItem = std::function<std::error_code(const std::filesystem::path& from, const std::filesystem::path& to)>;

    // Moves the items of `from` into `to` when `to` has no mosaro.conf and `from` has one:
    // mosaro.conf first, then the others one by one. Items whose name already exists in `to`
    // stay behind; an item that cannot be moved stays too (one error line in the log names
    // it and why) and the others move on. `from` is removed only when it ends up empty. When
    // `from` is a symbolic link, nothing is moved: `to` (missing or an empty folder) becomes a
    // link to the same folder, and the older link stays. True when mosaro.conf now lives in
    // `to`. Fails with the file system's message when `to` cannot be created or mosaro.conf
    // cannot be moved. A relative symbolic link among the moved items (or inside a moved
    // folder) still names the same file afterwards: it is rewritten, still relative, from
    // its new place, to that file's old place or, when the file moved along, its new one.
    static std::expected<bool, std::string> migrate(const std::filesystem::path& from, const std::filesystem::path& to,
                                                    const MoveItem& move = {});
    // migrate(legacyDirectory(), directory()); when that emptied and removed the older
    // directory, "Application Support" and then "Library" go as well if nothing else is in
    // them (nothing on Linux uses that chain but those builds).
    static std::expected<bool, std::string> migrateLegacyDirectoryIfNeeded(const MoveItem& move = {});

    // Migrates (a failure is logged), creates the directory and writes the default text
    // atomically unless something already exists at configFile(), or the user's own
    // mosaro.conf is still in the older directory (it is read there; the log says why).
    // True when it wrote.
    static std::expected<bool, std::string> createDefaultConfigIfNeeded(const MoveItem& move = {});
    // The same for mosaro.conf in `directory`, without the migration.
    static std::expected<bool, std::string> createDefaultConfigIfNeeded(const std::filesystem::path& directory);

    // Never fails: no file gives the defaults without a warning (and creates nothing); an
    // unreadable file gives the defaults plus one warning on line 0. Reads fileInUse().
    static MosaroConfig load(const ConfigParser& parser);
    // The same for the file at `file`.
    static MosaroConfig load(const ConfigParser& parser, const std::filesystem::path& file);
};

}  // namespace mosaro
