#pragma once
// Which key bindings are in force for a configuration: the selected profile's bindings,
// minus those the user rebinds under the same id, plus the user's own lines in file
// order, minus every chord an `unbind` line names.
//
// A user binding replaces a profile binding either by the same id (the profile spec leaves
// the list) or by the same chord written differently (both stay; the user's comes later
// and wins in the table). An unbind removes every spec of its chord, the user's included.

#include <vector>

#include "core/config/MosaroConfig.hpp"
#include "core/keys/KeybindingSpec.hpp"
#include "core/keys/KeybindingTable.hpp"

namespace mosaro {

struct KeybindingResolver {
    // The specs in force, profile specs first. Nothing fails here: unbind entries that do
    // not resolve are ignored (the parser reports them), and specs that do not resolve
    // stay in the list so that the table can report them.
    static std::vector<KeybindingSpec> specs(const MosaroConfig& config);
    // The chord table of `specs`, SUPER meaning the configured modifier key.
    static KeybindingTable table(const MosaroConfig& config);
};

}  // namespace mosaro
