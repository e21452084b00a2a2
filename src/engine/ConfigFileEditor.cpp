#include "engine/ConfigFileEditor.hpp"

#include <sys/stat.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <system_error>

#include "core/config/ConfigTextEditor.hpp"
#include "core/config/DefaultConfigTemplate.hpp"
#include "core/support/FileIO.hpp"
#include "core/support/MosaroLog.hpp"
#include "core/support/Text.hpp"

namespace mosaro {

namespace fs = std::filesystem;

namespace {

// What tells us that someone else wrote the file: its modification time and size.
struct FileStamp {
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
    std::int64_t size = 0;
    bool operator==(const FileStamp&) const = default;
};

std::optional<FileStamp> stampOf(const fs::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return std::nullopt;
    return FileStamp{static_cast<std::int64_t>(info.st_mtim.tv_sec), static_cast<std::int64_t>(info.st_mtim.tv_nsec),
                     static_cast<std::int64_t>(info.st_size)};
}

// Nothing at all at the path (a dangling link counts as something).
bool isMissing(const fs::path& file) {
    std::error_code ec;
    return fs::symlink_status(file, ec).type() == fs::file_type::not_found;
}

// The text to edit: the file's, the default text when there is no file, nothing when the
// file exists but cannot be read as UTF-8 (logged).
std::optional<std::string> currentText(const fs::path& file) {
    if (isMissing(file)) return std::string(DefaultConfigTemplate::contents);
    auto bytes = fileio::readFile(file);
    if (!bytes) {
        MosaroLog::config.error("Could not read config: " + bytes.error() + " \u2014 left unchanged");
        return std::nullopt;
    }
    if (!text::isValidUtf8(*bytes)) {
        MosaroLog::config.error("Could not read config: not UTF-8 text \u2014 left unchanged");
        return std::nullopt;
    }
    return std::move(*bytes);
}

}  // namespace

void ConfigFileEditor::transform(const fs::path& file, const Edit& edit) {
    for (int attempt = 0;; ++attempt) {
        const auto before = stampOf(file);
        const auto text = currentText(file);
        if (!text) return;
        std::string result = edit(*text);
        if (result == *text) return;
        // Whatever the file ended with, the written text ends its last line, so that a line
        // appended by `echo … >>` starts a line of its own.
        if (!result.empty() && result.back() != '\n') result.push_back('\n');
        if (attempt == 0 && stampOf(file) != before) {
            MosaroLog::config.info("Config file changed while it was being edited \u2014 applying the edit to the new text");
            continue;
        }
        if (auto written = fileio::writeFileAtomically(file, result); !written) {
            MosaroLog::config.error("Could not write config: " + written.error());
        }
        return;
    }
}

void ConfigRewriter::setValue(const fs::path& file, std::string_view value, std::string_view key,
                              std::string_view section) {
    // A value that would not read back as written is refused: nothing is written and the
    // reason is logged once.
    std::optional<std::string> refusal;
    ConfigFileEditor::transform(file, [&](std::string_view text) {
        auto edited = ConfigTextEditor::setValue(value, key, section, text);
        if (edited) return std::move(*edited);
        refusal = edited.error();
        return std::string(text);
    });
    if (refusal) MosaroLog::config.error(*refusal);
}

void ConfigRewriter::removeValue(const fs::path& file, std::string_view key, std::string_view section) {
    ConfigFileEditor::transform(file, [&](std::string_view text) {
        return ConfigTextEditor::removeValue(key, section, text);
    });
}

std::string ConfigRewriter::token(KeyModifiers modifiers) {
    std::string out;
    auto add = [&](KeyModifiers member, std::string_view word) {
        if (!modifiers.contains(member)) return;
        if (!out.empty()) out += '+';
        out += word;
    };
    add(KeyModifiers::control, "ctrl");
    add(KeyModifiers::option, "alt");
    add(KeyModifiers::shift, "shift");
    add(KeyModifiers::command, "logo");
    return out.empty() ? std::string("alt") : out;
}

std::string configToken(double value) {
    // to_chars is exact and locale-free: fixed precision rounds the binary value to
    // nearest, an exact tie to even (0.125 gives 0.12).
    char buffer[400];
    const bool integral = std::isfinite(value) && value == std::round(value);
    // 2^63 is exact as a double; every integral value below it in magnitude fits.
    constexpr double limit = 9223372036854775808.0;
    if (integral && value > -limit && value < limit) return std::to_string(static_cast<std::int64_t>(value));
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, integral ? 0 : 2);
    if (written.ec != std::errc()) return "0";
    return std::string(buffer, written.ptr);
}

}  // namespace mosaro
