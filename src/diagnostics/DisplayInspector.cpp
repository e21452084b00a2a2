/*
 * Merges the engine's screens, the connected-display keys, the pointer and the configuration with
 * the hardware provider's records into one DisplayDetails per display. Screens come first, in
 * order; each is matched by display id to the provider's record, and its screen and configuration
 * fields are filled in. Online displays that no screen carried are appended after them. A `seen`
 * set of ids keeps any display from appearing twice.
 */
#include "diagnostics/DisplayInspector.hpp"

#include <algorithm>
#include <set>
#include <string>

#include "core/layout/LayoutKind.hpp"
#include "engine/WindowManager.hpp"

namespace mosaro {

namespace {

// The provider's record of a display with the given name, or a record with only the name
// and the identifier when the provider does not know the display (it went away).
DisplayDetails hardwareDetails(std::span<const DisplayDetails> online, std::uint32_t id, std::string name) {
    // The screen's name always replaces the connector name, and the id is set even when no record
    // matched, so a display that vanished between the two reads keeps its identity.
    DisplayDetails record;
    if (const auto it = std::find_if(online.begin(), online.end(), [&](const DisplayDetails& d) { return d.displayID == id; });
        it != online.end()) {
        record = *it;
    }
    record.name = std::move(name);
    record.displayID = id;
    return record;
}

}  // namespace

std::vector<DisplayDetails> DisplayInspector::displayDetails(WindowManager& engine,
                                                             std::span<const WindowInventoryEntry> inventory,
                                                             DisplayHardwareProvider& hardware) {
    const DisplayLayout& layout = engine.displayLayout();
    // Every source is read once before the loop, so all records are built from the same readings.
    const std::vector<platform::Screen> screens = layout.screens();
    const std::vector<ConnectedDisplay> connected = layout.connectedDisplays();
    const Point pointer = engine.platform().pointer.location();
    const std::vector<DisplayDetails> online = hardware.onlineDisplays();
    const std::optional<ColourDepth> depth = hardware.colourDepth();
    const MosaroConfig& config = engine.config.get();

    std::set<std::uint32_t> seen;
    std::vector<DisplayDetails> result;
    for (std::size_t i = 0; i < screens.size(); ++i) {
        const platform::Screen& screen = screens[i];
        // A screen without a display number has no record; the later screens keep their
        // positions.
        if (!screen.displayNumber) continue;
        const std::uint32_t id = *screen.displayNumber;
        // Recorded so that the second loop skips this display.
        seen.insert(id);
        DisplayDetails record = hardwareDetails(online, id, screen.name);
        record.hasPointer = screen.frame.contains(pointer);
        record.frame = screen.frame;
        record.visibleFrame = screen.visibleFrame;
        record.usableArea = DisplayLayout::usableArea(screen);
        record.scaleFactor = screen.backingScale;
        // Without a colour depth from the provider, these fields keep whatever the provider's
        // record held.
        if (depth) {
            record.bitsPerPixel = depth->bitsPerPixel;
            record.bitsPerSample = depth->bitsPerSample;
        }
        const auto index = static_cast<std::int64_t>(i);
        record.index = index;
        // Keys are matched to screens by the original position `i`, which is why skipped screens
        // do not shift the index; a screen past the end of the connected list gets no key from
        // here.
        if (i < connected.size()) record.configKey = connected[i].key;
        record.layoutName = std::string(displayName(config.layout(record.configKey)));
        // True only when there is a key and the configuration has its own entry for it.
        record.hasOwnLayout = record.configKey && config.displayLayouts.contains(*record.configKey);
        // Inventory display numbers start at 1 while `index` starts at 0: the screen at index 0
        // counts the entries whose displayNumber is 1; an absent number never matches.
        record.managedWindowCount = std::count_if(inventory.begin(), inventory.end(), [&](const WindowInventoryEntry& e) {
            return e.displayNumber == index + 1;
        });
        result.push_back(std::move(record));
    }
    for (const DisplayDetails& display : online) {
        // insert fails for an id already seen, whether a screen carried it or it was listed
        // earlier in `online`.
        if (!seen.insert(display.displayID).second) continue;
        // For id 3 the name is "Display 3 (ohne eigene Fläche)"; the lookup finds the very record
        // being iterated.
        result.push_back(hardwareDetails(online, display.displayID,
                                         "Display " + std::to_string(display.displayID) + " (ohne eigene Fläche)"));
    }
    return result;
}

}  // namespace mosaro
