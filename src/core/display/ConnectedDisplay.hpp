#pragma once
// One connected display as the application lists it: its position in the system's screen
// order (which changes when displays come and go), its stable key and its name.

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "core/support/HashCombine.hpp"

namespace mosaro {

struct ConnectedDisplay {
    // 0-based position in the list the displays were made from.
    std::int64_t index = 0;
    // The stable display key (see DisplayIdentity); also the display's identity.
    std::string key;
    // The descriptor's name, unchanged.
    std::string name;

    const std::string& id() const { return key; }

    bool operator==(const ConnectedDisplay&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const ConnectedDisplay& d) {
    return os << "ConnectedDisplay(" << d.index << ", " << d.key << ", " << d.name << ")";
}

}  // namespace mosaro

template <>
struct std::hash<mosaro::ConnectedDisplay> {
    std::size_t operator()(const mosaro::ConnectedDisplay& d) const noexcept {
        return mosaro::hashing::hashOf(d.index, d.key, d.name);
    }
};
