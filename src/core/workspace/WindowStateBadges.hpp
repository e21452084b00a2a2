#pragma once
// The short German labels the diagnostics show beside a window for its state.

#include <string_view>
#include <vector>

namespace mosaro {

struct WindowStateBadges {
    static constexpr std::string_view master = "Hauptfenster";
    static constexpr std::string_view focused = "Fokus";
    static constexpr std::string_view newest = "neu";
    static constexpr std::string_view floating = "schwebend";
    static constexpr std::string_view minimized = "minimiert";
    static constexpr std::string_view untiled = "nicht gekachelt";

    // The labels in display order. A minimized window says "minimiert" rather than
    // "nicht gekachelt": being minimized is the more useful explanation.
    static std::vector<std::string_view> badges(bool isMaster, bool isFocused, bool isNewest, bool isTiled,
                                                bool isFloating, bool isMinimized);
};

}  // namespace mosaro
