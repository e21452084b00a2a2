#pragma once
// The argument of the workspace commands: a numbered workspace, a relative step, the
// previous workspace or a named special workspace.

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace mosaro {

struct WorkspaceTarget {
    enum class Kind { index, relative, previous, special };

    Kind kind = Kind::index;
    std::int64_t number = 0;  // index and relative
    std::string name;         // special

    static WorkspaceTarget index(std::int64_t n) { return {Kind::index, n, {}}; }
    static WorkspaceTarget relative(std::int64_t n) { return {Kind::relative, n, {}}; }
    static WorkspaceTarget previous() { return {Kind::previous, 0, {}}; }
    static WorkspaceTarget special(std::string name) { return {Kind::special, 0, std::move(name)}; }

    // Reads a workspace argument (case-insensitive, trimmed); nullopt when the text is none.
    static std::optional<WorkspaceTarget> parse(std::string_view text);
    // The canonical text: "3", "e+1", "e-2", "previous", "special:magic".
    std::string description() const;

    bool operator==(const WorkspaceTarget& other) const;
};

inline std::ostream& operator<<(std::ostream& os, const WorkspaceTarget& t) { return os << t.description(); }

}  // namespace mosaro

template <>
struct std::hash<mosaro::WorkspaceTarget> {
    std::size_t operator()(const mosaro::WorkspaceTarget& t) const noexcept;
};
