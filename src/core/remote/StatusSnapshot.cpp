/*
 * Captures the application's state (windows, displays, layout, workspaces) as a StatusSnapshot,
 * writes it as pretty JSON to status.json in the configuration directory, and reads it back.
 * json() and Window::json() leave out optional members that are unset. decode() parses a snapshot
 * with the local Reader and the decodeWindow, decodeFrame and decodeDisplay helpers, and rejects
 * the whole snapshot when any required member is missing or has the wrong type. Writing checks
 * that masterRatio is finite and then replaces the file atomically with owner-only access.
 */
#include "core/remote/StatusSnapshot.hpp"

#include <cmath>
#include <system_error>
#include <utility>

#include "core/config/ConfigLocation.hpp"
#include "core/mcp/JSONValue.hpp"
#include "core/support/FileIO.hpp"

namespace mosaro {

namespace {

JSONValue frameJSON(const StatusSnapshot::Frame& f) {
    return JSONValue::Object{{"x", f.x}, {"y", f.y}, {"width", f.width}, {"height", f.height}};
}

// Strict readers: each gives false when the member is missing or of the wrong type.
// Optional readers accept a missing member and null as "absent".
class Reader {
public:
    // A JSON value that is not an object leaves object_ null and valid() false. Every lookup then
    // finds nothing, so strict readers fail and optional readers succeed.
    explicit Reader(const JSONValue& object) : object_(object.ifObject() ? &object : nullptr) {}

    bool valid() const { return object_ != nullptr; }

    // Uses the same whole-number rule as intOf, so the accepted numbers depend on
    // JSONValue::intValue.
    bool integer(std::string_view key, std::int64_t& out) const {
        const JSONValue* v = member(key);
        if (v == nullptr) return false;
        return intOf(*v, out);
    }
    bool boolean(std::string_view key, bool& out) const {
        const JSONValue* v = member(key);
        if (v == nullptr || !v->ifBool()) return false;
        // out is written only on success. On failure the caller discards the partly filled struct
        // anyway.
        out = *v->ifBool();
        return true;
    }
    bool text(std::string_view key, std::string& out) const {
        const JSONValue* v = member(key);
        if (v == nullptr || !v->ifString()) return false;
        out = *v->ifString();
        return true;
    }
    // Accepts either representation: an integer 1 written for masterRatio reads back as 1.0.
    bool number(std::string_view key, double& out) const {
        const JSONValue* v = member(key);
        if (v == nullptr) return false;
        if (const auto* d = v->ifDouble()) {
            out = *d;
            return true;
        }
        if (const auto* i = v->ifInt()) {
            out = static_cast<double>(*i);
            return true;
        }
        return false;
    }
    // A missing member and null both leave out untouched, so it keeps its default (nullopt in a
    // freshly made struct). A present value of another type fails the decode.
    bool optionalText(std::string_view key, std::optional<std::string>& out) const {
        const JSONValue* v = member(key);
        if (v == nullptr || v->isNull()) return true;
        if (!v->ifString()) return false;
        out = *v->ifString();
        return true;
    }
    bool optionalBoolean(std::string_view key, std::optional<bool>& out) const {
        const JSONValue* v = member(key);
        if (v == nullptr || v->isNull()) return true;
        if (!v->ifBool()) return false;
        out = *v->ifBool();
        return true;
    }
    bool optionalInteger(std::string_view key, std::optional<std::int64_t>& out) const {
        const JSONValue* v = member(key);
        if (v == nullptr || v->isNull()) return true;
        std::int64_t i = 0;
        if (!intOf(*v, i)) return false;
        out = i;
        return true;
    }
    // The member, or nullptr when it is missing or null.
    const JSONValue* optionalMember(std::string_view key) const {
        const JSONValue* v = member(key);
        return (v == nullptr || v->isNull()) ? nullptr : v;
    }
    // The one place that looks members up. The others all go through it, so a non-object gives
    // nullptr everywhere.
    const JSONValue* member(std::string_view key) const { return object_ ? (*object_)[key] : nullptr; }

    // Whole numbers only: an int, or a double without fraction inside the 64-bit range.
    static bool intOf(const JSONValue& v, std::int64_t& out) {
        // Rejects strings, booleans and other non-numbers before asking for the integer value.
        if (v.ifInt() == nullptr && v.ifDouble() == nullptr) return false;
        const auto i = v.intValue();
        if (!i) return false;
        out = *i;
        return true;
    }

private:
    // A non-owning pointer: the JSONValue passed in must outlive the Reader.
    const JSONValue* object_;
};

std::optional<StatusSnapshot::Frame> decodeFrame(const JSONValue& json) {
    Reader r(json);
    StatusSnapshot::Frame f;
    // Every frame member is required, and the checks stop at the first failure.
    if (!r.valid() || !r.integer("x", f.x) || !r.integer("y", f.y) || !r.integer("width", f.width) ||
        !r.integer("height", f.height)) {
        return std::nullopt;
    }
    return f;
}

std::optional<StatusSnapshot::Window> decodeWindow(const JSONValue& json) {
    Reader r(json);
    StatusSnapshot::Window w;
    if (!r.valid() || !r.text("id", w.id) || !r.text("app", w.app) || !r.integer("workspace", w.workspace) ||
        !r.boolean("isMaster", w.isMaster) || !r.boolean("isFocused", w.isFocused) ||
        !r.boolean("isFloating", w.isFloating) || !r.boolean("isFullscreen", w.isFullscreen) ||
        !r.optionalText("title", w.title) || !r.optionalInteger("display", w.display)) {
        return std::nullopt;
    }
    // A missing or null frame leaves the window without one, but a frame that is present and
    // malformed rejects the whole window.
    if (const JSONValue* frame = r.optionalMember("frame")) {
        w.frame = decodeFrame(*frame);
        if (!w.frame) return std::nullopt;
    }
    return w;
}

std::optional<StatusSnapshot::Display> decodeDisplay(const JSONValue& json) {
    Reader r(json);
    StatusSnapshot::Display d;
    if (!r.valid() || !r.integer("index", d.index) || !r.text("name", d.name) || !r.text("layout", d.layout)) {
        return std::nullopt;
    }
    return d;
}

}  // namespace

// Optional members are left out rather than written as null. decode() treats a missing member and
// null alike, so both forms read back the same.
JSONValue StatusSnapshot::Window::json() const {
    JSONValue::Object o{
        {"id", id},
        {"app", app},
        {"workspace", workspace},
        {"isMaster", isMaster},
        {"isFocused", isFocused},
        {"isFloating", isFloating},
        {"isFullscreen", isFullscreen},
    };
    if (title) o.emplace("title", *title);
    if (frame) o.emplace("frame", frameJSON(*frame));
    if (display) o.emplace("display", *display);
    return o;
}

// Normalizes a rectangle with negative extent by moving its origin: x=10, width=-4 becomes x=6,
// width=4. It returns nullopt when any of the four values fails to round to an int64.
std::optional<StatusSnapshot::Frame> StatusSnapshot::Frame::from(const Rect& rect) {
    double x = rect.x, y = rect.y, width = rect.width, height = rect.height;
    if (width < 0) {
        x += width;
        width = -width;
    }
    if (height < 0) {
        y += height;
        height = -height;
    }
    const auto rx = roundedInt64(x), ry = roundedInt64(y), rw = roundedInt64(width), rh = roundedInt64(height);
    if (!rx || !ry || !rw || !rh) return std::nullopt;
    return Frame{*rx, *ry, *rw, *rh};
}

// Stores the layout as its configuration token string, the same form as the top-level "layout"
// member.
StatusSnapshot::Display StatusSnapshot::Display::make(std::int64_t index, std::string name, LayoutKind layout) {
    return Display{index, std::move(name), std::string(configToken(layout))};
}

// schema is always set to currentSchema, and both layout and layoutName come from the one
// LayoutKind, so the two stay consistent.
StatusSnapshot::StatusSnapshot(std::string generatedAt_, bool isEnabled_, bool accessibilityGranted_,
                               bool remoteControlEnabled_, LayoutKind layout_, std::int64_t activeWorkspace_,
                               std::int64_t workspaceCount_, std::vector<std::int64_t> occupiedWorkspaces_,
                               std::optional<std::string> visibleSpecial_, double masterRatio_,
                               std::optional<std::string> lastCommand_, std::vector<Window> windows_,
                               std::optional<bool> mcpServerEnabled_,
                               std::optional<std::vector<Display>> displays_)
    : schema(currentSchema),
      generatedAt(std::move(generatedAt_)),
      isEnabled(isEnabled_),
      accessibilityGranted(accessibilityGranted_),
      remoteControlEnabled(remoteControlEnabled_),
      layout(configToken(layout_)),
      layoutName(displayName(layout_)),
      activeWorkspace(activeWorkspace_),
      workspaceCount(workspaceCount_),
      occupiedWorkspaces(std::move(occupiedWorkspaces_)),
      visibleSpecial(std::move(visibleSpecial_)),
      masterRatio(masterRatio_),
      lastCommand(std::move(lastCommand_)),
      windows(std::move(windows_)),
      mcpServerEnabled(mcpServerEnabled_),
      displays(std::move(displays_)) {}

// Names the same file that write() uses with the default directory.
std::filesystem::path StatusSnapshot::fileURL() { return ConfigLocation::directory() / "status.json"; }

JSONValue StatusSnapshot::json() const {
    JSONValue::Array occupied;
    for (const auto n : occupiedWorkspaces) occupied.emplace_back(n);
    JSONValue::Array windowList;
    for (const auto& w : windows) windowList.push_back(w.json());
    JSONValue::Object o{
        {"schema", schema},
        {"generatedAt", generatedAt},
        {"isEnabled", isEnabled},
        {"accessibilityGranted", accessibilityGranted},
        {"remoteControlEnabled", remoteControlEnabled},
        {"layout", layout},
        {"layoutName", layoutName},
        {"activeWorkspace", activeWorkspace},
        {"workspaceCount", workspaceCount},
        {"occupiedWorkspaces", std::move(occupied)},
        {"masterRatio", masterRatio},
        {"windows", std::move(windowList)},
    };
    if (visibleSpecial) o.emplace("visibleSpecial", *visibleSpecial);
    if (lastCommand) o.emplace("lastCommand", *lastCommand);
    if (mcpServerEnabled) o.emplace("mcpServerEnabled", *mcpServerEnabled);
    if (displays) {
        JSONValue::Array list;
        for (const auto& d : *displays) {
            // Displays are written inline with their three members, which are exactly those that
            // decodeDisplay requires.
            list.emplace_back(JSONValue::Object{{"index", d.index}, {"name", d.name}, {"layout", d.layout}});
        }
        o.emplace("displays", std::move(list));
    }
    return o;
}

// JSON has no representation for NaN or infinity, so such a masterRatio is refused before encoding
// is attempted.
std::expected<std::string, std::string> StatusSnapshot::encoded() const {
    // The only number that can be non-finite; everything else is a whole number.
    if (!std::isfinite(masterRatio)) {
        return std::unexpected("masterRatio is not a finite number and cannot be encoded");
    }
    return json().prettyString();
}

std::expected<void, std::string> StatusSnapshot::write() const { return write(ConfigLocation::directory()); }

// The directory is created first, including parents, so the first write works on a fresh system.
// Its error message is passed on as the failure text.
std::expected<void, std::string> StatusSnapshot::write(const std::filesystem::path& directory) const {
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    if (ec) return std::unexpected(ec.message());
    auto bytes = encoded();
    if (!bytes) return std::unexpected(bytes.error());
    // It names windows and their titles: for the owner's eyes only.
    bytes->push_back('\n');  // a text file: the last line ends like every other
    return fileio::writeFileAtomically(directory / "status.json", *bytes, fileio::FileAccess::ownerOnly);
}

// Accepts any integer in "schema" without comparing it to currentSchema. The top-level scalars are
// checked first, then the arrays.
std::optional<StatusSnapshot> StatusSnapshot::decode(const JSONValue& json) {
    Reader r(json);
    StatusSnapshot s;
    if (!r.valid() || !r.integer("schema", s.schema) || !r.text("generatedAt", s.generatedAt) ||
        !r.boolean("isEnabled", s.isEnabled) || !r.boolean("accessibilityGranted", s.accessibilityGranted) ||
        !r.boolean("remoteControlEnabled", s.remoteControlEnabled) || !r.text("layout", s.layout) ||
        !r.text("layoutName", s.layoutName) || !r.integer("activeWorkspace", s.activeWorkspace) ||
        !r.integer("workspaceCount", s.workspaceCount) || !r.optionalText("visibleSpecial", s.visibleSpecial) ||
        !r.number("masterRatio", s.masterRatio) || !r.optionalText("lastCommand", s.lastCommand) ||
        !r.optionalBoolean("mcpServerEnabled", s.mcpServerEnabled)) {
        return std::nullopt;
    }

    // "occupiedWorkspaces" is required and must be an array. A single element that is not a whole
    // number rejects the whole snapshot.
    const JSONValue* occupied = r.member("occupiedWorkspaces");
    if (occupied == nullptr || occupied->ifArray() == nullptr) return std::nullopt;
    for (const auto& n : *occupied->ifArray()) {
        std::int64_t i = 0;
        if (!Reader::intOf(n, i)) return std::nullopt;
        s.occupiedWorkspaces.push_back(i);
    }

    const JSONValue* windowList = r.member("windows");
    // "windows" is required even when it is empty, and one bad window rejects the whole snapshot.
    if (windowList == nullptr || windowList->ifArray() == nullptr) return std::nullopt;
    for (const auto& w : *windowList->ifArray()) {
        auto window = decodeWindow(w);
        if (!window) return std::nullopt;
        s.windows.push_back(std::move(*window));
    }

    // "displays" is optional: when it is missing or null, displays stays nullopt. When it is
    // present it must be an array of valid displays.
    if (const JSONValue* displayList = r.optionalMember("displays")) {
        if (displayList->ifArray() == nullptr) return std::nullopt;
        std::vector<Display> list;
        for (const auto& d : *displayList->ifArray()) {
            auto display = decodeDisplay(d);
            if (!display) return std::nullopt;
            list.push_back(std::move(*display));
        }
        s.displays = std::move(list);
    }
    return s;
}

// A read failure, invalid JSON or a failed decode all collapse into nullopt, with no detail about
// which one occurred.
std::optional<StatusSnapshot> StatusSnapshot::read(const std::filesystem::path& location) {
    const auto bytes = fileio::readFile(location);
    if (!bytes) return std::nullopt;
    const auto json = JSONValue::decode(*bytes);
    if (!json) return std::nullopt;
    return decode(*json);
}

// Writes the compact one-line encoding, unlike the pretty form that goes to the file, and does not
// apply the masterRatio check that encoded() performs.
std::ostream& operator<<(std::ostream& os, const StatusSnapshot& snapshot) {
    return os << snapshot.json().encodedLine();
}

}  // namespace mosaro
