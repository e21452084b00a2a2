/*
 * Converts a WindowID to and from a JSON object that holds its text under "rawValue".
 */
#include "core/support/WindowID.hpp"

#include <nlohmann/json.hpp>

namespace mosaro {

void to_json(nlohmann::json& j, const WindowID& id) { j = nlohmann::json{{"rawValue", id.rawValue}}; }

void from_json(const nlohmann::json& j, WindowID& id) { j.at("rawValue").get_to(id.rawValue); }

}  // namespace mosaro
