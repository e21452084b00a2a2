#pragma once
// Stable display keys: what the user writes on the left of a line of the configuration's
// `displays` section. A key is the slug of the display's name; displays whose names give
// the same slug are told apart by their serial numbers when every one of them has a
// distinct non-zero serial, otherwise by their position among themselves (1, 2, …).

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/display/ConnectedDisplay.hpp"
#include "core/display/DisplayDescriptor.hpp"

namespace mosaro::DisplayIdentity {

// The key stem of one display name: folded to lower-case ASCII letters and digits, every
// run of other characters one "-", none at either end; "display" when nothing is left.
std::string slug(std::string_view name);

// One key per descriptor, in the same order.
std::vector<std::string> keys(std::span<const DisplayDescriptor> descriptors);

// One connected display per descriptor: its index, its key over the whole list, its name.
std::vector<ConnectedDisplay> connected(std::span<const DisplayDescriptor> descriptors);

}  // namespace mosaro::DisplayIdentity
