#pragma once
// What the platform reports about one connected screen, as input to the display keys.

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "core/support/HashCombine.hpp"

namespace mosaro {

struct DisplayDescriptor {
    // The display's localized name as the system reports it.
    std::string name;
    // The display's serial number; 0 when the display reports none.
    std::uint32_t serialNumber = 0;

    bool operator==(const DisplayDescriptor&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const DisplayDescriptor& d) {
    return os << "DisplayDescriptor(" << d.name << ", " << d.serialNumber << ")";
}

}  // namespace mosaro

template <>
struct std::hash<mosaro::DisplayDescriptor> {
    std::size_t operator()(const mosaro::DisplayDescriptor& d) const noexcept {
        return mosaro::hashing::hashOf(d.name, d.serialNumber);
    }
};
