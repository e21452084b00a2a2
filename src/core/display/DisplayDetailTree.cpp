/*
 * Builds the display detail tree for each display from a DisplayDetails record, with German labels
 * and number formatting. `node` makes the display row and its summary. It then adds the identity,
 * state, geometry, resolution and colour groups, a tiling group when the display has a position,
 * and the mode list. Row builders return label and optional-value pairs, and `group` drops rows
 * without a value and groups left empty. IDs are paths of the display ID, the group word and the
 * slugged label. `identifiers` gathers expandable IDs by their starting state, and `plainText`
 * renders the tree as indented lines.
 */
#include "core/display/DisplayDetailTree.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "core/display/DisplayIdentity.hpp"
#include "core/display/DisplayMetrics.hpp"
#include "core/support/GermanNumber.hpp"
#include "core/support/Text.hpp"

namespace mosaro::DisplayDetailTree {

namespace {

using Row = std::pair<std::string, std::optional<std::string>>;
using Kind = DisplayDetailNode::Kind;

constexpr std::string_view dot = " · ";
constexpr std::string_view times = " × ";

std::string whole(double value) { return germanNumber::rounded(value); }

std::string yesNo(bool value) { return value ? "ja" : "nein"; }

// The position counted from 1, without overflowing at the top of the range.
std::string positionText(std::int64_t index) {
    // Adding 1 to the largest int64 would overflow, so it is cast to unsigned first, giving
    // 9223372036854775808.
    if (index == std::numeric_limits<std::int64_t>::max()) {
        return std::to_string(static_cast<std::uint64_t>(index) + 1);
    }
    return std::to_string(index + 1);
}


struct GroupSpec {
    const char* word;
    const char* label;
    const char* symbol;
};

std::optional<DisplayDetailNode> group(const std::string& displayId, const GroupSpec& spec,
                                       const std::vector<Row>& rows) {
    // Group nodes start expanded with an empty value; their id is "<displayId>/<word>" and each
    // detail id appends the slugged label.
    DisplayDetailNode node{displayId + "/" + spec.word, Kind::group, spec.label, "", std::string(spec.symbol), true, {}};
    for (const auto& [label, value] : rows) {
        // An absent value drops the row; an empty string is still shown.
        if (!value) continue;
        node.children.push_back(
            {node.id + "/" + DisplayIdentity::slug(label), Kind::detail, label, *value, std::nullopt, false, {}});
    }
    // A group with no rows left is not added to the display at all.
    if (node.children.empty()) return std::nullopt;
    return node;
}

std::vector<Row> identityRows(const DisplayDetails& d) {
    // With a known manufacturer code, the row reads "<code> (<hex>)"; otherwise it shows only the
    // hex vendor number.
    const std::optional<std::string> code = DisplayMetrics::manufacturerCode(d.vendorNumber);
    const std::string vendorHex = DisplayMetrics::hex(d.vendorNumber);
    // A serial number of 0 reads "nicht gemeldet", and the other identity rows are always present.
    return {
        {"Name", d.name},
        {"Bauart", d.isBuiltin ? "eingebaut" : "extern"},
        {"Hersteller", code ? *code + " (" + vendorHex + ")" : vendorHex},
        {"Modell", DisplayMetrics::hex(d.modelNumber) + " (" + std::to_string(d.modelNumber) + ")"},
        {"Seriennummer", d.serialNumber == 0 ? std::string("nicht gemeldet") : std::to_string(d.serialNumber)},
        {"Display-ID", std::to_string(d.displayID)},
        {"UUID", d.uuid},
        {"Einheit", std::to_string(d.unitNumber)},
    };
}

std::vector<Row> stateRows(const DisplayDetails& d) {
    std::string mirroring = "nein";
    // Mirroring another display wins over merely being in a mirror set; with neither, the row
    // reads "nein".
    if (d.mirrorsDisplayID) {
        mirroring = "spiegelt Display " + std::to_string(*d.mirrorsDisplayID);
    } else if (d.isInMirrorSet) {
        mirroring = "wird gespiegelt";
    }
    return {
        {"Hauptbildschirm", yesNo(d.isMain)},
        {"Aktiv", yesNo(d.isActive)},
        {"Online", yesNo(d.isOnline)},
        {"Ruhezustand", yesNo(d.isAsleep)},
        {"Spiegelung", mirroring},
        {"Mauszeiger", d.hasPointer ? "auf diesem Bildschirm" : "nicht hier"},
    };
}

std::optional<std::string> reservedText(const DisplayDetails& d) {
    // Both frames are needed to work out the reserved edges; without them the row is left out.
    if (!d.frame || !d.visibleFrame) return std::nullopt;
    const DisplayMetrics::ReservedEdges edges = DisplayMetrics::reservedEdges(*d.frame, *d.visibleFrame);
    const std::pair<const char*, double> sides[] = {
        {"oben", edges.top}, {"unten", edges.bottom}, {"links", edges.left}, {"rechts", edges.right}};
    std::vector<std::string> parts;
    for (const auto& [word, value] : sides) {
        // Only edges with positive reserved space are listed. For example, top 25 with the rest 0
        // gives "oben 25 pt", and no positive edge gives "nichts".
        if (value > 0) parts.push_back(std::string(word) + " " + whole(value) + " pt");
    }
    return parts.empty() ? std::string("nichts") : text::joined(parts, ", ");
}

std::vector<Row> geometryRows(const DisplayDetails& d) {
    auto optionalRect = [](const std::optional<Rect>& r) -> std::optional<std::string> {
        if (!r) return std::nullopt;
        return rect(*r);
    };
    std::optional<std::string> camera;
    // Without a safe-area value the row is omitted; a value of 0 or less reads "keine".
    if (d.safeAreaTop) camera = *d.safeAreaTop > 0 ? whole(*d.safeAreaTop) + " pt hoch" : std::string("keine");
    const Size& mm = d.physicalSizeMillimetres;
    std::optional<std::string> physical;
    // A physical size is shown only when both sides are positive; a display reporting 0 × 0 mm
    // gets no size row.
    if (mm.width > 0 && mm.height > 0) physical = whole(mm.width) + std::string(times) + whole(mm.height) + " mm";
    std::optional<std::string> diagonal;
    if (const auto inches = DisplayMetrics::diagonalInches(mm)) diagonal = decimal(*inches, 1) + "″";
    std::optional<std::string> aspect;
    if (d.currentMode) aspect = DisplayMetrics::aspectRatio(d.currentMode->pixelWidth, d.currentMode->pixelHeight);
    // A rotation that rounds to 0 is no rotation; NaN is not 0 and shows as it is.
    const double rotation = std::round(d.rotationDegrees);
    const std::string rotationText = rotation == 0 ? std::string("0° (nicht gedreht)") : whole(rotation) + "°";
    return {
        {"Rahmen (RandR)", rect(d.bounds)},
        {"Rahmen (X11)", optionalRect(d.frame)},
        {"Sichtbar (X11)", optionalRect(d.visibleFrame)},
        {"Nutzbare Fläche", optionalRect(d.usableArea)},
        {"Reserviert", reservedText(d)},
        {"Kameraaussparung", camera},
        {"Physische Größe", physical},
        {"Diagonale", diagonal},
        {"Seitenverhältnis", aspect},
        {"Drehung", rotationText},
    };
}

std::optional<std::string> variableRefreshText(const DisplayDetails& d) {
    if (!d.minimumRefreshInterval || !d.maximumRefreshInterval) return std::nullopt;
    // The negated test also rejects NaN, and it keeps zero or negative intervals out of the
    // division.
    if (!(*d.minimumRefreshInterval > 0 && *d.maximumRefreshInterval > 0)) return std::nullopt;
    // The longest interval gives the lowest rate. For example, intervals of 1/120 s and 1/48 s
    // give "48–120 Hz". Equal rounded rates mean a fixed rate, shown as "nein".
    const double low = std::round(1 / *d.maximumRefreshInterval);
    const double high = std::round(1 / *d.minimumRefreshInterval);
    if (high > low) return whole(low) + "–" + whole(high) + " Hz";
    return "nein";
}

std::vector<Row> resolutionRows(const DisplayDetails& d) {
    std::vector<Row> rows;
    // The point, pixel, density and refresh rows exist only with a current mode; the rows after
    // this block are always pushed, possibly without a value.
    if (const auto& mode = d.currentMode) {
        rows.push_back({"Punkte", std::to_string(mode->pointWidth) + std::string(times) +
                                      std::to_string(mode->pointHeight) + " pt"});
        rows.push_back({"Pixel", std::to_string(mode->pixelWidth) + std::string(times) +
                                     std::to_string(mode->pixelHeight) + " px"});
        std::optional<std::string> density;
        if (const auto ppi = DisplayMetrics::pixelsPerInch(mode->pixelWidth, d.physicalSizeMillimetres.width)) {
            density = whole(*ppi) + " ppi";
        }
        rows.push_back({"Pixeldichte", density});
        rows.push_back({"Bildwiederholrate",
                        mode->refreshRate > 0 ? number(mode->refreshRate) + " Hz" : std::string("nicht gemeldet")});
    }
    std::optional<std::string> scale;
    if (d.scaleFactor) scale = number(*d.scaleFactor) + "×";
    rows.push_back({"Skalierung", scale});
    std::optional<std::string> fps;
    if (d.maximumFramesPerSecond) fps = std::to_string(*d.maximumFramesPerSecond) + " Bilder/s";
    rows.push_back({"Höchste Bildrate", fps});
    rows.push_back({"Variable Bildrate", variableRefreshText(d)});
    std::optional<std::string> modeCount;
    // Counts the modes after `uniqueModes`, the same set the modes group lists, so the two numbers
    // agree.
    if (!d.modes.empty()) modeCount = std::to_string(uniqueModes(d.modes).size());
    rows.push_back({"Verfügbare Modi", modeCount});
    return rows;
}

std::vector<Row> colourRows(const DisplayDetails& d) {
    std::optional<std::string> depth;
    if (d.bitsPerPixel) {
        depth = std::to_string(*d.bitsPerPixel) + " Bit je Pixel";
        // Bits per channel are added only after bits per pixel, so they are never shown alone.
        if (d.bitsPerSample) *depth += ", " + std::to_string(*d.bitsPerSample) + " Bit je Kanal";
    }
    std::optional<std::string> p3;
    if (d.supportsP3) p3 = *d.supportsP3 ? "darstellbar" : "nicht darstellbar";
    auto headroom = [](const std::optional<double>& value) -> std::optional<std::string> {
        if (!value) return std::nullopt;
        return decimal(*value, 2) + "×";
    };
    std::optional<std::string> reference;
    // The reference headroom row needs a positive value, while the current and potential rows show
    // any value present, even 0.
    if (d.referenceEDRHeadroom && *d.referenceEDRHeadroom > 0) reference = headroom(d.referenceEDRHeadroom);
    return {
        {"Farbraum", d.colorSpaceName},
        {"Farbtiefe", depth},
        {"Display P3", p3},
        {"HDR-Spielraum jetzt", headroom(d.currentEDRHeadroom)},
        {"HDR-Spielraum möglich", headroom(d.potentialEDRHeadroom)},
        {"HDR-Referenz", reference},
    };
}

std::vector<Row> tilingRows(const DisplayDetails& d, std::int64_t index) {
    std::optional<std::string> layout;
    // The suffix tells whether the display has its own layout entry ("eigener Eintrag") or uses
    // the default ("Standard").
    if (d.layoutName) layout = *d.layoutName + " (" + (d.hasOwnLayout ? "eigener Eintrag" : "Standard") + ")";
    return {
        {"Bildschirm", positionText(index)},
        {"Schlüssel in displays { }", d.configKey},
        {"Layout", layout},
        {"Verwaltete Fenster", std::to_string(d.managedWindowCount)},
    };
}

std::optional<DisplayDetailNode> modesGroup(const std::string& displayId, const DisplayDetails& d) {
    const std::vector<DisplayModeDescriptor> modes = uniqueModes(d.modes);
    if (modes.empty()) return std::nullopt;
    // The modes group starts collapsed and shows its mode count as its value.
    DisplayDetailNode node{displayId + "/modi",   Kind::group, "Verfügbare Modi", std::to_string(modes.size()),
                           "list.bullet.rectangle", false,      {}};
    for (std::size_t i = 0; i < modes.size(); ++i) {
        const DisplayModeDescriptor& mode = modes[i];
        std::vector<std::string> parts = {std::to_string(mode.pixelWidth) + std::string(times) +
                                          std::to_string(mode.pixelHeight) + " px"};
        if (mode.refreshRate > 0) parts.push_back(number(mode.refreshRate) + " Hz");
        if (mode.isHiDPI()) parts.push_back("HiDPI");
        if (d.currentMode && *d.currentMode == mode) parts.push_back("aktiv");
        // Child IDs use the position in the sorted list, so they stay stable only while the mode
        // list sorts the same way.
        node.children.push_back({node.id + "/" + std::to_string(i), Kind::detail,
                                 std::to_string(mode.pointWidth) + std::string(times) +
                                     std::to_string(mode.pointHeight) + " pt",
                                 text::joined(parts, dot), std::nullopt, false, {}});
    }
    return node;
}

std::string summary(const DisplayDetails& d) {
    std::vector<std::string> parts;
    if (d.currentMode) {
        parts.push_back(std::to_string(d.currentMode->pixelWidth) + std::string(times) +
                        std::to_string(d.currentMode->pixelHeight) + " px");
    } else {
        // Without a current mode, the summary falls back to the bounds in points, truncated.
        parts.push_back(germanNumber::truncated(d.bounds.width) + std::string(times) +
                        germanNumber::truncated(d.bounds.height) + " pt");
    }
    const Size& mm = d.physicalSizeMillimetres;
    if (mm.width > 0 && mm.height > 0) {
        if (const auto inches = DisplayMetrics::diagonalInches(mm)) parts.push_back(decimal(*inches, 1) + "″");
    }
    if (d.isMain) parts.push_back("Hauptbildschirm");
    if (d.mirrorsDisplayID) parts.push_back("gespiegelt");
    if (d.isAsleep) parts.push_back("Ruhezustand");
    return text::joined(parts, dot);
}

void collectIdentifiers(std::span<const DisplayDetailNode> nodes, bool startingExpanded, std::set<std::string>& out) {
    for (const DisplayDetailNode& n : nodes) {
        // Detail rows are skipped along with their children. Groups and displays are searched
        // below even when their own state does not match.
        if (n.kind == Kind::detail) continue;
        if (n.startsExpanded == startingExpanded) out.insert(n.id);
        collectIdentifiers(n.children, startingExpanded, out);
    }
}

void writeLines(std::span<const DisplayDetailNode> nodes, std::int64_t depth, std::vector<std::string>& lines) {
    constexpr std::size_t labelWidth = 24;
    const std::string indentation(static_cast<std::size_t>(depth) * 2, ' ');
    for (const DisplayDetailNode& n : nodes) {
        if (n.kind == Kind::detail) {
            std::string line = indentation + n.label;
            // Padding counts what the reader sees as characters ("ä", "×"), not bytes.
            const std::size_t shown = text::graphemeCount(n.label);
            // Labels of 24 or more characters get no padding, just the one blank before the value.
            if (shown < labelWidth) line.append(labelWidth - shown, ' ');
            line += ' ';
            line += n.value;
            lines.push_back(std::move(line));
            continue;
        }
        std::string line = indentation + n.label;
        // Display and group rows show the label, then " — value" only when a value is set.
        if (!n.value.empty()) line += " — " + n.value;
        lines.push_back(std::move(line));
        writeLines(n.children, depth + 1, lines);
    }
}

}  // namespace

std::string decimal(double value, int places) { return germanNumber::decimal(value, places); }

std::string number(double value) { return germanNumber::number(value, 2); }

std::string rect(const Rect& r) {
    // Taking the smaller edge as origin and absolute sizes makes a rectangle with negative width
    // or height print as its normalised form.
    const double x = std::min(r.minX(), r.maxX());
    const double y = std::min(r.minY(), r.maxY());
    return "x " + whole(x) + ", y " + whole(y) + std::string(dot) + whole(std::fabs(r.width)) + std::string(times) +
           whole(std::fabs(r.height));
}

std::vector<DisplayModeDescriptor> uniqueModes(std::span<const DisplayModeDescriptor> modes) {
    std::vector<DisplayModeDescriptor> unique;
    for (const DisplayModeDescriptor& mode : modes) {
        // Duplicates are found with `operator==` and the first copy is kept; the search is
        // quadratic in the number of modes.
        if (std::find(unique.begin(), unique.end(), mode) == unique.end()) unique.push_back(mode);
    }
    // A refresh rate that is not a number sorts as the lowest, so that the ordering stays
    // a strict weak ordering.
    auto rate = [](const DisplayModeDescriptor& m) {
        return std::isnan(m.refreshRate) ? -std::numeric_limits<double>::infinity() : m.refreshRate;
    };
    // Sorts from largest to smallest by point width, point height, pixel width, then rate, so 1920
    // pt wide modes come before 1440. `stable_sort` keeps full ties in input order.
    std::stable_sort(unique.begin(), unique.end(), [&](const DisplayModeDescriptor& a, const DisplayModeDescriptor& b) {
        if (a.pointWidth != b.pointWidth) return a.pointWidth > b.pointWidth;
        if (a.pointHeight != b.pointHeight) return a.pointHeight > b.pointHeight;
        if (a.pixelWidth != b.pixelWidth) return a.pixelWidth > b.pixelWidth;
        return rate(a) > rate(b);
    });
    return unique;
}

DisplayDetailNode node(const DisplayDetails& d) {
    const std::string id = std::to_string(d.displayID);
    DisplayDetailNode display{id,
                              Kind::display,
                              d.index ? positionText(*d.index) + std::string(dot) + d.name : d.name,
                              summary(d),
                              std::string(d.isBuiltin ? "laptopcomputer" : "display"),
                              false,
                              {}};
    // The array order is the order in which the groups appear under the display.
    const std::pair<GroupSpec, std::vector<Row>> groups[] = {
        {{"identitaet", "Identität", "tag"}, identityRows(d)},
        {{"zustand", "Zustand", "power"}, stateRows(d)},
        {{"geometrie", "Geometrie", "ruler"}, geometryRows(d)},
        {{"aufloesung", "Auflösung", "aspectratio"}, resolutionRows(d)},
        {{"farbe", "Farbe", "paintpalette"}, colourRows(d)},
    };
    for (const auto& [spec, rows] : groups) {
        if (auto g = group(id, spec, rows)) display.children.push_back(std::move(*g));
    }
    // The tiling group needs the display's position, so it is present only when an index is known.
    if (d.index) {
        if (auto g = group(id, {"mosaro", "Mosaro", "rectangle.split.2x2"}, tilingRows(d, *d.index))) {
            display.children.push_back(std::move(*g));
        }
    }
    if (auto g = modesGroup(id, d)) display.children.push_back(std::move(*g));
    return display;
}

std::vector<DisplayDetailNode> nodes(std::span<const DisplayDetails> records) {
    std::vector<DisplayDetailNode> result;
    // One node per record, in record order.
    result.reserve(records.size());
    for (const DisplayDetails& d : records) result.push_back(node(d));
    return result;
}

std::set<std::string> identifiers(std::span<const DisplayDetailNode> nodes, bool startingExpanded) {
    std::set<std::string> result;
    collectIdentifiers(nodes, startingExpanded, result);
    return result;
}

std::vector<std::string> plainText(std::span<const DisplayDetailNode> nodes, std::int64_t depth) {
    std::vector<std::string> lines;
    // The indentation is two blanks a level; no tree is deeper than a handful of levels, so a
    // caller's absurd depth is held at a bound instead of asking for gigabytes of blanks.
    constexpr std::int64_t maxDepth = 1024;
    // A negative depth is held at 0.
    writeLines(nodes, std::clamp<std::int64_t>(depth, 0, maxDepth), lines);
    return lines;
}

}  // namespace mosaro::DisplayDetailTree
