#pragma once
// File helpers: whole-file reads, atomic writes and the home directory.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace mosaro::fileio {

// The user's home directory: $HOME when set and not empty, else the password database entry.
std::filesystem::path homeDirectory();

// Reads a whole file as bytes. The error is the file system's message.
std::expected<std::string, std::string> readFile(const std::filesystem::path& path);

// Writes through a temporary file in the same directory, then renames it over the target,
// so that readers see either the old or the new contents, never a mix. The error is the
// file system's message; on failure the target is untouched and no temporary file remains.
std::expected<void, std::string> writeFileAtomically(const std::filesystem::path& path,
                                                     std::string_view contents);

}  // namespace mosaro::fileio
