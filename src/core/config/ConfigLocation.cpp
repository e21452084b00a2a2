#include "core/config/ConfigLocation.hpp"

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <vector>

#include "core/config/DefaultConfigTemplate.hpp"
#include "core/support/FileIO.hpp"
#include "core/support/MosaroLog.hpp"

namespace mosaro {

namespace fs = std::filesystem;

namespace {

// True when anything is at `path`, a dangling symbolic link included.
bool somethingAt(const fs::path& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

// The entries directly inside `dir`, sorted by name, or nothing when it cannot be listed.
std::optional<std::vector<fs::path>> listDirectory(const fs::path& dir) {
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) return std::nullopt;
    std::vector<fs::path> items;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) return std::nullopt;
        items.push_back(it->path());
    }
    if (ec) return std::nullopt;
    std::sort(items.begin(), items.end());
    return items;
}

// create_directories and remove treat "dir/" unevenly across library versions; use "dir".
fs::path withoutFinalSeparator(const fs::path& dir) { return dir.has_filename() ? dir : dir.parent_path(); }

// rename(), and across file systems a copy followed by removing the original. A failed
// copy removes its partial result, so the item is never lost nor doubled.
std::error_code moveItem(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec != std::errc::cross_device_link) return ec;
    ec.clear();
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove_all(to, ignored);
        return ec;
    }
    fs::remove_all(from, ec);
    return ec;
}

}  // namespace

fs::path ConfigLocation::directory() {
    return fileio::homeDirectory() / "Library" / "Application Support" / directoryName / "";
}

fs::path ConfigLocation::configFile() { return directory() / fileName; }

fs::path ConfigLocation::legacyDirectory() { return fileio::homeDirectory() / ".config" / "mosaro" / ""; }

fs::path ConfigLocation::legacyConfigFile() { return legacyDirectory() / fileName; }

std::expected<bool, std::string> ConfigLocation::migrate(const fs::path& from, const fs::path& to) {
    const fs::path newFile = to / fileName;
    const fs::path oldFile = from / fileName;
    if (somethingAt(newFile)) return false;
    if (!somethingAt(oldFile)) return false;

    std::error_code ec;
    fs::create_directories(withoutFinalSeparator(to), ec);
    if (ec) return std::unexpected(ec.message());

    const std::vector<fs::path> items = listDirectory(from).value_or(std::vector<fs::path>{oldFile});
    for (const fs::path& item : items) {
        const fs::path target = to / item.filename();
        if (somethingAt(target)) continue;
        if (const std::error_code moveError = moveItem(item, target)) {
            MosaroLog::config.error("could not move " + item.string() + " to " + target.string() + ": " +
                                    moveError.message());
            return std::unexpected(moveError.message());
        }
    }

    if (const auto rest = listDirectory(from); rest && rest->empty()) {
        std::error_code ignored;
        fs::remove(withoutFinalSeparator(from), ignored);
    }
    MosaroLog::config.info("moved configuration from " + oldFile.string() + " to " + newFile.string());
    return true;
}

std::expected<bool, std::string> ConfigLocation::migrateLegacyDirectoryIfNeeded() {
    return migrate(legacyDirectory(), directory());
}

std::expected<bool, std::string> ConfigLocation::createDefaultConfigIfNeeded() {
    (void)migrate(legacyDirectory(), directory());
    return createDefaultConfigIfNeeded(directory());
}

std::expected<bool, std::string> ConfigLocation::createDefaultConfigIfNeeded(const fs::path& directory) {
    std::error_code ec;
    fs::create_directories(withoutFinalSeparator(directory), ec);
    if (ec) return std::unexpected(ec.message());
    const fs::path file = directory / fileName;
    if (somethingAt(file)) return false;
    if (auto written = fileio::writeFileAtomically(file, DefaultConfigTemplate::contents); !written) {
        return std::unexpected(written.error());
    }
    return true;
}

MosaroConfig ConfigLocation::load(const ConfigParser& parser) { return load(parser, configFile()); }

MosaroConfig ConfigLocation::load(const ConfigParser& parser, const fs::path& file) {
    if (!somethingAt(file)) return MosaroConfig::defaults();
    auto parsed = parser.parseContentsOf(file);
    if (parsed) return std::move(*parsed);
    MosaroConfig config = MosaroConfig::defaults();
    config.warnings.push_back(ConfigWarning{0, std::string(fileName), "Could not read config: " + parsed.error()});
    return config;
}

}  // namespace mosaro
