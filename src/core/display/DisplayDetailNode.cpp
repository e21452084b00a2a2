/*
 * Writes one detail node and its whole subtree on a single line. Each node shows its kind word,
 * its id, and its quoted label and value, followed by any children in braces, each ending in ";".
 */
#include "core/display/DisplayDetailNode.hpp"

namespace mosaro {

std::ostream& operator<<(std::ostream& os, const DisplayDetailNode& node) {
    static constexpr const char* kinds[] = {"display", "group", "detail"};
    os << kinds[static_cast<int>(node.kind)] << " " << node.id << " \"" << node.label << "\" = \"" << node.value << "\"";
    if (!node.children.empty()) {
        os << " {";
        for (const auto& child : node.children) os << " " << child << ";";
        os << " }";
    }
    return os;
}

}  // namespace mosaro
