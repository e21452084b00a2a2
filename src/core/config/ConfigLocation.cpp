#include "core/config/ConfigLocation.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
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

// Removes `dir` when it is a directory of its own (not a link to one) and empty.
bool removeIfEmptyDirectory(const fs::path& dir) {
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(dir, ec))) return false;
    return fs::remove(dir, ec);
}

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

// A relative symbolic link about to be moved: where it will be and the file it names now.
struct RelativeLink {
    fs::path movedPath;  // the link's path after the move
    fs::path text;       // what it holds
    fs::path target;     // what it names, directories resolved as the system resolves them
};

// Where a relative link text leads from the link's directory, with every directory on the
// way resolved (so that ".." means what it means to the system) and the last component
// kept as named: a link to a link stays a link to that link.
fs::path resolvedTarget(const fs::path& link, const fs::path& text) {
    std::error_code ec;
    const fs::path linkDirectory = fs::canonical(link.parent_path(), ec);
    const fs::path joined = (ec ? link.parent_path() : linkDirectory) / text;
    const fs::path name = joined.filename();
    if (name.empty() || name == "." || name == "..") return fs::weakly_canonical(joined, ec);
    const fs::path directory = fs::weakly_canonical(joined.parent_path(), ec);
    return (ec ? joined.parent_path().lexically_normal() : directory) / name;
}

// The relative links at `item` or anywhere below it (not following linked directories),
// which will be at `movedTo` and below.
std::vector<RelativeLink> relativeLinks(const fs::path& item, const fs::path& movedTo) {
    std::vector<RelativeLink> links;
    auto consider = [&](const fs::path& link) {
        std::error_code ec;
        const fs::path text = fs::read_symlink(link, ec);
        if (ec || text.empty() || text.is_absolute()) return;
        const fs::path below = link == item ? fs::path() : link.lexically_relative(item);
        links.push_back(RelativeLink{below.empty() ? movedTo : movedTo / below, text, resolvedTarget(link, text)});
    };
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(item, ec);
    if (fs::is_symlink(status)) {
        consider(item);
    } else if (fs::is_directory(status)) {
        fs::recursive_directory_iterator it(item, fs::directory_options::skip_permission_denied, ec);
        for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
            if (it->is_symlink(ec)) consider(it->path());
        }
    }
    return links;
}

// Points a moved relative link at the file it named before the move: that file's new place
// when it moved out of `from` with the same migration, else its old place. The link stays
// relative, counted from its new directory, and is replaced atomically.
std::error_code repointLink(const RelativeLink& link, const fs::path& physicalFrom, const fs::path& physicalTo,
                            const std::vector<fs::path>& movedNames) {
    fs::path target = link.target;
    const fs::path inside = link.target.lexically_relative(physicalFrom);
    if (!inside.empty() && inside != "." && *inside.begin() != "..") {
        if (std::find(movedNames.begin(), movedNames.end(), *inside.begin()) != movedNames.end()) {
            target = physicalTo / inside;
        }
    }
    std::error_code ec;
    const fs::path newDirectory = fs::canonical(link.movedPath.parent_path(), ec);
    if (ec) return ec;
    fs::path text = target.lexically_relative(newDirectory);
    if (text.empty()) text = target;
    if (text == link.text) return {};
    const fs::path temporary = link.movedPath.parent_path() / ("." + link.movedPath.filename().string() + ".tmp-link");
    fs::remove(temporary, ec);
    fs::create_symlink(text, temporary, ec);
    if (ec) return ec;
    fs::rename(temporary, link.movedPath, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
    }
    return ec;
}

}  // namespace

fs::path ConfigLocation::configHome() {
    if (const char* configHome = std::getenv("XDG_CONFIG_HOME"); configHome != nullptr && configHome[0] == '/') {
        return configHome;
    }
    return fileio::homeDirectory() / ".config";
}

fs::path ConfigLocation::directory() { return configHome() / directoryName / ""; }

fs::path ConfigLocation::configFile() { return directory() / fileName; }

fs::path ConfigLocation::legacyDirectory() {
    return fileio::homeDirectory() / "Library" / "Application Support" / "Mosaro" / "";
}

fs::path ConfigLocation::legacyConfigFile() { return legacyDirectory() / fileName; }

fs::path ConfigLocation::fileInUse() {
    const fs::path file = configFile();
    if (somethingAt(file)) return file;
    const fs::path legacy = legacyConfigFile();
    return somethingAt(legacy) ? legacy : file;
}

namespace {

// The older folder is a link (a dotfiles repository, say): the new folder becomes a link
// to the same folder, and nothing in it moves. Only a missing or empty new folder is
// replaced.
std::expected<bool, std::string> linkLikeTheOlderFolder(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    const fs::path link = withoutFinalSeparator(from);
    const fs::path text = fs::read_symlink(link, ec);
    if (ec) return std::unexpected(ec.message());
    // A relative text would name something else from the new place.
    const fs::path target = text.is_absolute() ? text : resolvedTarget(link, text);
    const fs::path newFolder = withoutFinalSeparator(to);
    if (fs::is_directory(fs::symlink_status(newFolder, ec))) {
        if (!fs::is_empty(newFolder, ec) || ec) {
            const std::string why = newFolder.string() + " already holds other files";
            MosaroLog::config.error(link.string() + " is a link to " + target.string() + " and " + why + ": nothing moved");
            return std::unexpected(why);
        }
        fs::remove(newFolder, ec);
        if (ec) return std::unexpected(ec.message());
    }
    fs::create_directories(newFolder.parent_path(), ec);
    if (ec) return std::unexpected(ec.message());
    fs::create_directory_symlink(target, newFolder, ec);
    if (ec) {
        MosaroLog::config.error("could not link " + newFolder.string() + " to " + target.string() + ": " + ec.message());
        return std::unexpected(ec.message());
    }
    MosaroLog::config.info("linked " + newFolder.string() + " to " + target.string() + ", as " + link.string() + " is");
    return true;
}

}  // namespace

std::expected<bool, std::string> ConfigLocation::migrate(const fs::path& from, const fs::path& to, const MoveItem& move) {
    const fs::path newFile = to / fileName;
    const fs::path oldFile = from / fileName;
    if (somethingAt(newFile)) return false;
    if (!somethingAt(oldFile)) return false;

    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(withoutFinalSeparator(from), ec))) return linkLikeTheOlderFolder(from, to);

    fs::create_directories(withoutFinalSeparator(to), ec);
    if (ec) return std::unexpected(ec.message());

    // A relative link would name something else from its new place (or nothing): each one
    // moved is pointed again at the file it named, also when that file moved along.
    const fs::path physicalFrom = fs::canonical(from, ec);
    if (ec) return std::unexpected(ec.message());
    const fs::path physicalTo = fs::canonical(to, ec);
    if (ec) return std::unexpected(ec.message());
    std::vector<RelativeLink> links;
    std::vector<fs::path> movedNames;
    std::optional<std::string> configFailure;

    // mosaro.conf first: whatever else cannot be moved, the user's settings arrive.
    std::vector<fs::path> items = listDirectory(from).value_or(std::vector<fs::path>{oldFile});
    std::stable_partition(items.begin(), items.end(), [](const fs::path& item) { return item.filename() == fileName; });
    for (const fs::path& item : items) {
        const fs::path target = to / item.filename();
        if (somethingAt(target)) continue;
        std::vector<RelativeLink> itemLinks = relativeLinks(item, target);
        if (const std::error_code moveError = move ? move(item, target) : moveItem(item, target)) {
            MosaroLog::config.error("could not move " + item.string() + " to " + target.string() + ": " + moveError.message() +
                                    " (it stays where it is)");
            if (item.filename() == fileName) configFailure = moveError.message();
            continue;
        }
        movedNames.push_back(item.filename());
        links.insert(links.end(), itemLinks.begin(), itemLinks.end());
    }
    for (const RelativeLink& link : links) {
        if (const std::error_code linkError = repointLink(link, physicalFrom, physicalTo, movedNames)) {
            MosaroLog::config.error("could not repoint the moved link " + link.movedPath.string() + ": " +
                                    linkError.message());
        }
    }
    if (configFailure) return std::unexpected(*configFailure);

    if (const auto rest = listDirectory(from); rest && rest->empty()) {
        std::error_code ignored;
        fs::remove(withoutFinalSeparator(from), ignored);
    }
    MosaroLog::config.info("moved configuration from " + oldFile.string() + " to " + newFile.string());
    return true;
}

std::expected<bool, std::string> ConfigLocation::migrateLegacyDirectoryIfNeeded(const MoveItem& move) {
    const fs::path from = legacyDirectory();
    auto migrated = migrate(from, directory(), move);
    if (migrated && *migrated && !somethingAt(from)) {
        // The folders above were made for the older directory alone; only an empty one
        // goes, so whatever else the user keeps there stays, and so do they.
        // A linked folder is the user's own arrangement and stays.
        const fs::path applicationSupport = withoutFinalSeparator(from).parent_path();
        if (removeIfEmptyDirectory(applicationSupport)) removeIfEmptyDirectory(applicationSupport.parent_path());
    }
    return migrated;
}

std::expected<bool, std::string> ConfigLocation::createDefaultConfigIfNeeded(const MoveItem& move) {
    (void)migrateLegacyDirectoryIfNeeded(move);
    // The user's own file, still where an earlier build kept it, counts: a default file
    // here would hide it for good.
    if (!somethingAt(configFile()) && somethingAt(legacyConfigFile())) {
        MosaroLog::config.error("reading " + legacyConfigFile().string() + ": it could not be moved to " + configFile().string() +
                                ", and no default file is written while it is there");
        return false;
    }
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

MosaroConfig ConfigLocation::load(const ConfigParser& parser) { return load(parser, fileInUse()); }

MosaroConfig ConfigLocation::load(const ConfigParser& parser, const fs::path& file) {
    if (!somethingAt(file)) return MosaroConfig::defaults();
    auto parsed = parser.parseContentsOf(file);
    if (parsed) return std::move(*parsed);
    MosaroConfig config = MosaroConfig::defaults();
    config.warnings.push_back(ConfigWarning{0, std::string(fileName), "Could not read config: " + parsed.error()});
    return config;
}

}  // namespace mosaro
