#pragma once
// What the cheat sheet's status bar says: whether lookup mode is on and, when it is, what
// the last pressed combination does. Free of Qt; the bar draws it.

#include <optional>
#include <string>
#include <string_view>

#include "core/keys/ShortcutLookup.hpp"

namespace mosaro::app {

struct LookupStatus {
    enum class Tone { secondary, primary, accent, orange, green, grey };

    std::string_view symbol;
    Tone symbolTone = Tone::secondary;
    std::string message;
    Tone messageTone = Tone::secondary;
    Tone background = Tone::grey;  // grey at 0.08, orange or green at 0.1

    // The icon and message follow the mode first, then the result; the message colour and
    // the background follow the result alone.
    static LookupStatus of(bool isActive, const std::optional<ShortcutLookupResult>& lookup);
};

}  // namespace mosaro::app
