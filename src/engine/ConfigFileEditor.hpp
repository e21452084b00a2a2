#pragma once
// The writing side of mosaro.conf. The application changes its configuration only by
// rewriting the file, never the loaded value in memory: the file stays the single source of
// truth and a change takes effect through the ordinary reload, which every caller runs
// afterwards. Everything here runs on the main thread, one edit after another.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "core/keys/KeyModifiers.hpp"

namespace mosaro {

struct ConfigFileEditor {
    using Edit = std::function<std::string(std::string_view)>;

    // Read-modify-write of the configuration file:
    // - a missing file starts from the default text;
    // - a file that exists but cannot be read as UTF-8 is left alone (logged): replacing it
    //   with the default text would throw away the user's configuration;
    // - an edit that changes nothing writes nothing;
    // - otherwise the result replaces the file atomically. When the file changed on disk
    //   (modification time or size) between our read and the replace, the user's own editor
    //   saved meanwhile: the edit is applied once more to the new text instead of
    //   overwriting that save.
    // Never fails loudly: a failed write is logged and the file keeps its old content.
    static void transform(const std::filesystem::path& file, const Edit& edit);
};

// The two edits almost every writer uses, and the text form of a modifier set.
struct ConfigRewriter {
    static void setValue(const std::filesystem::path& file, std::string_view value, std::string_view key,
                         std::string_view section);
    static void removeValue(const std::filesystem::path& file, std::string_view key, std::string_view section);
    // "ctrl", "alt", "shift", "cmd" for the members in exactly this order, joined by "+";
    // the empty set gives "alt". Written for mod_key and mouse_mod_key.
    static std::string token(KeyModifiers modifiers);
};

// The configuration text of a number: an integral value as its integer ("6", "-3"),
// anything else with exactly two fraction digits, rounded to nearest with ties to even
// ("0.60", "0.12" for 0.125, "0.50"), always with "." whatever the user's locale.
std::string configToken(double value);

}  // namespace mosaro
