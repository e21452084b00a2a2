#pragma once
// Identity of one managed window for one run of the application: "w1", "w2", … handed out
// in discovery order and never reused. Order is plain text order (w10 before w2).

#include <compare>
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

    bool operator==(const WindowID&) const = default;
    std::strong_ordering operator<=>(const WindowID& other) const { return rawValue <=> other.rawValue; }
};

inline std::ostream& operator<<(std::ostream& os, const WindowID& id) { return os << id.rawValue; }

// JSON form: {"rawValue": "w1"}.
void to_json(nlohmann::json& j, const WindowID& id);
void from_json(const nlohmann::json& j, WindowID& id);

}  // namespace mosaro

template <>
struct std::hash<mosaro::WindowID> {
    std::size_t operator()(const mosaro::WindowID& id) const noexcept { return std::hash<std::string>{}(id.rawValue); }
};
