/*
 * Derives the keys of the `displays` section from display names. slug reduces one name to a stem.
 * keys groups the descriptors by stem, decides per group whether serials can separate duplicates,
 * and suffixes duplicates in input order. connected pairs each descriptor with its index and that
 * key, so a key depends on which other displays share its stem.
 */
#include "core/display/DisplayIdentity.hpp"

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>

#include "core/support/Text.hpp"

namespace mosaro::DisplayIdentity {

std::string slug(std::string_view name) {
    // "ß" becomes "ss" before folding, so that "Straße" and "Strasse" share a stem.
    std::string text;
    text.reserve(name.size() + 4);
    for (std::size_t pos = 0; pos < name.size();) {
        if (name.substr(pos).starts_with("ß")) {
            text += "ss";
            pos += std::string_view("ß").size();
        } else {
            text += name[pos++];
        }
    }
    text = text::lowercased(text::folded(text));

    std::string out;
    bool lastWasDash = false;
    for (char32_t c : text::decode(text)) {
        if ((c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9')) {
            out += static_cast<char>(c);
            lastWasDash = false;
        } else if (!lastWasDash && !out.empty()) {
            out += '-';
            lastWasDash = true;
        }
    }
    while (!out.empty() && out.back() == '-') out.pop_back();
    return out.empty() ? std::string("display") : out;
}

std::vector<std::string> keys(std::span<const DisplayDescriptor> descriptors) {
    std::vector<std::string> stems;
    stems.reserve(descriptors.size());
    std::map<std::string, std::vector<std::size_t>> groups;
    // Every stem must be known before any key is built, because whether a key gets a suffix
    // depends on the size of its whole group.
    for (std::size_t i = 0; i < descriptors.size(); ++i) {
        stems.push_back(slug(descriptors[i].name));
        groups[stems.back()].push_back(i);
    }

    // Whether a group of duplicates can be told apart by serial numbers is decided for the
    // whole group: one missing or repeated serial sends every member to counters.
    std::map<std::string, bool> useSerials;
    for (const auto& [stem, members] : groups) {
        if (members.size() < 2) continue;
        std::set<std::uint32_t> serials;
        bool usable = true;
        for (std::size_t i : members) {
            const std::uint32_t serial = descriptors[i].serialNumber;
            // insert returns false for a serial already seen, so a repeated serial disqualifies
            // the group just as a zero does.
            if (serial == 0 || !serials.insert(serial).second) {
                usable = false;
                break;
            }
        }
        useSerials[stem] = usable;
    }

    std::vector<std::string> result;
    result.reserve(descriptors.size());
    std::map<std::string, std::size_t> seen;
    for (std::size_t i = 0; i < descriptors.size(); ++i) {
        const std::string& stem = stems[i];
        // Positions count from 1 per stem, in input order. Two "Dell U2720Q" with serials 0 and 5
        // get "dell-u2720q-1" and "dell-u2720q-2"; with serials 5 and 7 they get "dell-u2720q-5"
        // and "dell-u2720q-7".
        const std::size_t position = ++seen[stem];
        if (groups[stem].size() < 2) {
            result.push_back(stem);
        } else if (useSerials[stem]) {
            result.push_back(stem + "-" + std::to_string(descriptors[i].serialNumber));
        } else {
            result.push_back(stem + "-" + std::to_string(position));
        }
    }
    return result;
}

std::vector<ConnectedDisplay> connected(std::span<const DisplayDescriptor> descriptors) {
    const std::vector<std::string> displayKeys = keys(descriptors);
    std::vector<ConnectedDisplay> result;
    result.reserve(descriptors.size());
    for (std::size_t i = 0; i < descriptors.size(); ++i) {
        result.push_back({static_cast<std::int64_t>(i), displayKeys[i], descriptors[i].name});
    }
    return result;
}

}  // namespace mosaro::DisplayIdentity
