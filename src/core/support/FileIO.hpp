#pragma once
// File helpers: whole-file reads, atomic writes and the home directory.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace mosaro::fileio {

// The user's home directory: $HOME when set and not empty, else the password database entry.
std::filesystem::path homeDirectory();

// Generous for any configuration or status file, small enough that a hostile file costs
// little memory.
inline constexpr std::size_t defaultReadLimit = std::size_t{16} << 20;

// Reads a whole regular file (a symbolic link to one included) as bytes, at most `limit`
// of them. Anything else fails without blocking and without reading: a FIFO, a socket, a
// device such as /dev/zero or /dev/stdin (or a link to one), a directory, or a file
// larger than the limit. The error is the file system's message, or "Not a regular file".
std::expected<std::string, std::string> readFile(const std::filesystem::path& path,
                                                 std::size_t limit = defaultReadLimit);

// Who may read a file the atomic write creates.
enum class FileAccess {
    // A new file gets 0666 less the umask; a replaced file keeps its permission bits.
    shared,
    // Always 0600 less the umask, also when an existing file is replaced.
    ownerOnly,
};

// Writes through a temporary file in the same directory, then renames it over the target,
// so that readers see either the old or the new contents, never a mix. When the path is a
// symbolic link, the file it finally points at is the one replaced (its directory holds the
// temporary file) and the link stays. The error is the file system's message; on failure
// the target is untouched and no temporary file remains.
std::expected<void, std::string> writeFileAtomically(const std::filesystem::path& path,
                                                     std::string_view contents,
                                                     FileAccess access = FileAccess::shared);

}  // namespace mosaro::fileio
