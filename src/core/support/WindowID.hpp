#pragma once
// Identity of one managed window for one run of the application: "w1", "w2", … handed out
// in discovery order and never reused. Order is plain text order (w10 before w2).

#include <compare>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace mosaro {

struct WindowID {
    std::string rawValue;

    WindowID() = default;
    explicit WindowID(std::string text) : rawValue(std::move(text)) {}
    WindowID(const char* text) : rawValue(text) {}  // NOLINT: the literal form

    const std::string& description() const { return rawValue; }

    // Identifiers are a few characters long and compared all the time (every map of the
    // engine is keyed by them): compared here in place rather than through a library call.
    bool operator==(const WindowID& other) const {
        return rawValue.size() == other.rawValue.size() && (*this <=> other) == 0;
    }
    std::strong_ordering operator<=>(const WindowID& other) const {
        const std::string& a = rawValue;
        const std::string& b = other.rawValue;
        const std::size_t common = a.size() < b.size() ? a.size() : b.size();
        for (std::size_t i = 0; i < common; ++i)
            if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) <=> static_cast<unsigned char>(b[i]);
        return a.size() <=> b.size();
    }
};

inline std::ostream& operator<<(std::ostream& os, const WindowID& id) { return os << id.rawValue; }

// JSON form: {"rawValue": "w1"}.
void to_json(nlohmann::json& j, const WindowID& id);
void from_json(const nlohmann::json& j, WindowID& id);

}  // namespace mosaro

template <>
struct std::hash<mosaro::WindowID> {
    // FNV-1a, in place: as good as the library's string hash for these few characters.
    std::size_t operator()(const mosaro::WindowID& id) const noexcept {
        std::uint64_t h = 14695981039346656037ull;
        for (unsigned char c : id.rawValue) h = (h ^ c) * 1099511628211ull;
        return static_cast<std::size_t>(h);
    }
};
