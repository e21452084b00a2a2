/*
 * Collects a window's state labels in a fixed order. Minimized takes the place of "untiled", and a
 * floating window is never labelled untiled.
 */
#include "core/workspace/WindowStateBadges.hpp"

namespace mosaro {

std::vector<std::string_view> WindowStateBadges::badges(bool isMaster, bool isFocused, bool isNewest, bool isTiled,
                                                        bool isFloating, bool isMinimized) {
    std::vector<std::string_view> result;
    if (isMaster) result.push_back(master);
    if (isFocused) result.push_back(focused);
    if (isNewest) result.push_back(newest);
    if (isFloating) result.push_back(floating);
    if (isMinimized) {
        result.push_back(minimized);
    } else if (!isTiled && !isFloating) {
        result.push_back(untiled);
    }
    return result;
}

}  // namespace mosaro
