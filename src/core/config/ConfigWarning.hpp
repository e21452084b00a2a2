#pragma once
// One rejected line of mosaro.conf.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

namespace mosaro {

struct ConfigWarning {
    // 1-based line number; 0 when the file could not be read at all.
    std::int64_t line = 0;
    // The line exactly as it stands in the file (for an unclosed section: the open names).
    std::string text;
    // English reason.
    std::string message;

    // "line 12: Unknown key 'Foo'. — “bind = SUPER, Foo, killactive”", as menus show it.
    std::string description() const;

    bool operator==(const ConfigWarning&) const = default;
};

std::ostream& operator<<(std::ostream& os, const ConfigWarning& warning);

}  // namespace mosaro

template <>
struct std::hash<mosaro::ConfigWarning> {
    std::size_t operator()(const mosaro::ConfigWarning& w) const noexcept;
};
