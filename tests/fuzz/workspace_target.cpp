// Fuzzes the workspace argument reader: any text gives a target or nothing, and a target's
// canonical text reads back to an equal target with the same hash.

#include <functional>

#include "core/dispatch/WorkspaceTarget.hpp"
#include "fuzz/FuzzSupport.hpp"

using namespace mosaro;
using fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto target = WorkspaceTarget::parse(input);
    if (!target) return 0;
    const std::string text = target->description();
    const std::string shown = fuzz::quoted(input) + " -> " + fuzz::quoted(text);
    if (target->kind == WorkspaceTarget::Kind::index) check(target->number >= 1, "index at least 1", shown);
    if (target->kind == WorkspaceTarget::Kind::special) check(!target->name.empty(), "special name non-empty", shown);
    const auto again = WorkspaceTarget::parse(text);
    check(again.has_value(), "canonical text parses back", shown);
    check(*again == *target, "canonical text gives an equal target", shown + " -> " + fuzz::quoted(again->description()));
    check(std::hash<WorkspaceTarget>{}(*again) == std::hash<WorkspaceTarget>{}(*target), "equal targets hash alike", shown);
    return 0;
}
