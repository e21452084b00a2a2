/*
 * Tests how DisplayDetailTree turns DisplayDetails records into a tree of display, group and
 * detail nodes and renders it as indented German text. nodes builds one display node per record,
 * and node builds one whose children are groups of rows with ids such as displayID/group/row.
 * plainText writes the tree depth first, one line per node. A row whose input is missing or
 * unusable is left out rather than shown empty, which valueAt reports as nullopt. builtIn and
 * screenless are the base records, and the tests copy one and change a few fields.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/display/DisplayDetailTree.hpp"

namespace mosaro {
namespace {

namespace Tree = DisplayDetailTree;
using Kind = DisplayDetailNode::Kind;

// A laptop's built-in screen with everything reported.
DisplayDetails builtIn() {
    DisplayDetails d;
    d.name = "Built-in Retina Display";
    d.displayID = 2;
    d.uuid = "37D8832A-2D66-02CA-B9F7-8F30A301B230";
    d.vendorNumber = 1552;
    d.modelNumber = 41240;
    d.serialNumber = 0;
    d.unitNumber = 0;
    d.isBuiltin = true;
    d.isMain = true;
    d.isActive = true;
    d.isOnline = true;
    d.hasPointer = true;
    d.bounds = {0, 0, 1512, 982};
    d.frame = Rect{0, 0, 1512, 982};
    d.visibleFrame = Rect{0, 32, 1512, 950};
    d.usableArea = Rect{0, 32, 1512, 950};
    d.safeAreaTop = 32;
    d.physicalSizeMillimetres = {302.1, 196.2};
    d.currentMode = DisplayModeDescriptor{1512, 982, 3024, 1964, 120};
    // The third mode repeats the first exactly, so uniqueModes drops it and the mode count below
    // reads 4.
    d.modes = {{1512, 982, 3024, 1964, 120},
               {1512, 982, 1512, 982, 60},
               {1512, 982, 3024, 1964, 120},
               {1800, 1169, 3600, 2338, 120},
               {1512, 982, 3024, 1964, 59.94}};
    d.scaleFactor = 2;
    d.maximumFramesPerSecond = 120;
    d.minimumRefreshInterval = 1.0 / 120;
    d.maximumRefreshInterval = 1.0 / 24;
    d.colorSpaceName = "Farbige LCD";
    d.bitsPerPixel = 24;
    d.bitsPerSample = 8;
    d.supportsP3 = true;
    d.currentEDRHeadroom = 1.0;
    d.potentialEDRHeadroom = 16.0;
    // A reference headroom of 0 leaves the HDR reference row out, so the expected text has only
    // the current and possible headroom rows.
    d.referenceEDRHeadroom = 0;
    d.index = 0;
    d.configKey = "built-in-retina-display";
    d.layoutName = "Dwindle";
    d.hasOwnLayout = false;
    d.managedWindowCount = 3;
    return d;
}

// An online display without a screen: no index, no mode, fractional bounds.
DisplayDetails screenless() {
    DisplayDetails d;
    d.name = "DELL U2720Q";
    d.displayID = 724062;
    d.vendorNumber = 4268;
    d.modelNumber = 16769;
    d.serialNumber = 808531788;
    d.unitNumber = 1;
    d.isOnline = true;
    d.isAsleep = true;
    d.isInMirrorSet = true;
    d.mirrorsDisplayID = 2;
    // The bounds are fractional so that the summary, cut to 2560 × 1440, and the rect text,
    // rounded to 2561 × 1441, can be told apart.
    d.bounds = {1512.0, -200.0, 2560.7, 1440.9};
    d.physicalSizeMillimetres = {597.7, 336.2};
    d.rotationDegrees = 89.6;
    d.managedWindowCount = 0;
    return d;
}

TEST(DisplayDetailTree, PlainTextOfAFullRecord) {
    // The header label is index + 1. The diagonal is sqrt(302.1² + 196.2²) ≈ 360.2 mm ≈ 14.18″,
    // shown as 14,2″. Pixel density is 3024 px / (302.1 / 25.4) in ≈ 254 ppi, and the aspect ratio
    // is 3024 / 1964 ≈ 1.54. The 24–120 Hz range comes from the 1/24 s and 1/120 s intervals.
    // Labels are padded to 25 characters, the mode list runs from the largest mode down, and the
    // current mode is marked aktiv.
    const std::vector<std::string> expected = {
        "1 · Built-in Retina Display — 3024 × 1964 px · 14,2″ · Hauptbildschirm",
        "  Identität",
        "    Name                     Built-in Retina Display",
        "    Bauart                   eingebaut",
        "    Hersteller               APP (0x610)",
        "    Modell                   0xA118 (41240)",
        "    Seriennummer             nicht gemeldet",
        "    Display-ID               2",
        "    UUID                     37D8832A-2D66-02CA-B9F7-8F30A301B230",
        "    Einheit                  0",
        "  Zustand",
        "    Hauptbildschirm          ja",
        "    Aktiv                    ja",
        "    Online                   ja",
        "    Ruhezustand              nein",
        "    Spiegelung               nein",
        "    Mauszeiger               auf diesem Bildschirm",
        "  Geometrie",
        "    Rahmen (RandR)           x 0, y 0 · 1512 × 982",
        "    Rahmen (X11)             x 0, y 0 · 1512 × 982",
        "    Sichtbar (X11)           x 0, y 32 · 1512 × 950",
        "    Nutzbare Fläche          x 0, y 32 · 1512 × 950",
        "    Reserviert               oben 32 pt",
        "    Kameraaussparung         32 pt hoch",
        "    Physische Größe          302 × 196 mm",
        "    Diagonale                14,2″",
        "    Seitenverhältnis         1,54:1",
        "    Drehung                  0° (nicht gedreht)",
        "  Auflösung",
        "    Punkte                   1512 × 982 pt",
        "    Pixel                    3024 × 1964 px",
        "    Pixeldichte              254 ppi",
        "    Bildwiederholrate        120 Hz",
        "    Skalierung               2×",
        "    Höchste Bildrate         120 Bilder/s",
        "    Variable Bildrate        24–120 Hz",
        "    Verfügbare Modi          4",
        "  Farbe",
        "    Farbraum                 Farbige LCD",
        "    Farbtiefe                24 Bit je Pixel, 8 Bit je Kanal",
        "    Display P3               darstellbar",
        "    HDR-Spielraum jetzt      1,00×",
        "    HDR-Spielraum möglich    16,00×",
        "  Mosaro",
        "    Bildschirm               1",
        "    Schlüssel in displays { } built-in-retina-display",
        "    Layout                   Dwindle (Standard)",
        "    Verwaltete Fenster       3",
        "  Verfügbare Modi — 4",
        "    1800 × 1169 pt           3600 × 2338 px · 120 Hz · HiDPI",
        "    1512 × 982 pt            3024 × 1964 px · 120 Hz · HiDPI · aktiv",
        "    1512 × 982 pt            3024 × 1964 px · 59,94 Hz · HiDPI",
        "    1512 × 982 pt            1512 × 982 px · 60 Hz",
    };
    // nodes on a one-record list yields one display node, and plainText's default depth leaves
    // that node's line unindented.
    const std::vector<DisplayDetails> records = {builtIn()};
    EXPECT_EQ(Tree::plainText(Tree::nodes(records)), expected);
}


// Searches the whole forest depth first, parent before children, and returns the first node with a
// matching id or nullptr. The pointer is valid only while nodes lives.
const DisplayDetailNode* find(const std::vector<DisplayDetailNode>& nodes, const std::string& id) {
    for (const auto& n : nodes) {
        if (n.id == id) return &n;
        if (const auto* hit = find(n.children, id)) return hit;
    }
    return nullptr;
}

// Builds a one-node tree from the record and returns the row's value. nullopt means node left the
// row out, which differs from a row whose value is empty.
std::optional<std::string> valueAt(const DisplayDetails& record, const std::string& id) {
    const std::vector<DisplayDetailNode> tree = {Tree::node(record)};
    const DisplayDetailNode* n = find(tree, id);
    if (!n) return std::nullopt;
    return n->value;
}

// Appends ids parent before children, so two trees can be compared for both their ids and their
// order.
void collectIds(const std::vector<DisplayDetailNode>& nodes, std::vector<std::string>& out) {
    for (const auto& n : nodes) {
        out.push_back(n.id);
        collectIds(n.children, out);
    }
}

TEST(DisplayDetailTree, RecordWithoutScreenOrMode) {
    const DisplayDetailNode n = Tree::node(screenless());
    EXPECT_EQ(n.kind, Kind::display);
    EXPECT_EQ(n.label, "DELL U2720Q");
    // With no current mode, the summary falls back to the bounds in points, cut to whole numbers,
    // and adds the mirroring and sleep states. The symbol is display because the record is not
    // built in.
    EXPECT_EQ(n.value, "2560 × 1440 pt · 27,0″ · gespiegelt · Ruhezustand");
    EXPECT_EQ(n.symbol, "display");
    EXPECT_FALSE(n.startsExpanded);
    std::vector<std::string> groups;
    for (const auto& g : n.children) groups.push_back(g.id);
    // No mode, no colour facts, no index and no modes: those groups are left out.
    EXPECT_EQ(groups, (std::vector<std::string>{"724062/identitaet", "724062/zustand", "724062/geometrie"}));
    // children[2] is the geometry group. Rendered alone it starts unindented, and only the rows
    // with data appear.
    EXPECT_EQ(Tree::plainText(std::vector<DisplayDetailNode>{n.children[2]}),
              (std::vector<std::string>{
                  "Geometrie",
                  "  Rahmen (RandR)           x 1512, y -200 · 2561 × 1441",
                  "  Physische Größe          598 × 336 mm",
                  "  Diagonale                27,0″",
                  "  Drehung                  90°",
              }));
    // Vendor 4268 unpacks to DEL and is shown with its hex form 0x10AC.
    EXPECT_EQ(valueAt(screenless(), "724062/identitaet/hersteller"), "DEL (0x10AC)");
    // A set mirrorsDisplayID names the mirrored display; without one, the row reads "wird
    // gespiegelt", as a case below shows.
    EXPECT_EQ(valueAt(screenless(), "724062/zustand/spiegelung"), "spiegelt Display 2");
    EXPECT_EQ(valueAt(screenless(), "724062/identitaet/seriennummer"), "808531788");
}

// One row check holds the row id, a change applied to a fresh builtIn record, and the expected
// value, where nullopt means the row must be absent.
struct RowCase {
    const char* id;
    std::function<void(DisplayDetails&)> change;
    std::optional<std::string> value;
};

TEST(DisplayDetailTree, RowValuesFollowTheRecord) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A rotation of ±0.4 degrees reads as not rotated, and other angles round to whole degrees.
    // The reserved row lists only the nonzero edges: a visible frame {64, 25, 1448, 887} on 1512 ×
    // 982 leaves top 25, bottom 982 − 25 − 887 = 70, left 64 and right 0. Zero sizes, zero or NaN
    // intervals and negative headroom drop their rows, three identical modes count as 1, and index
    // INT64_MAX still prints index + 1 without overflow.
    const std::vector<RowCase> cases = {
        {"2/geometrie/drehung", [](DisplayDetails& d) { d.rotationDegrees = 0.4; }, "0° (nicht gedreht)"},
        {"2/geometrie/drehung", [](DisplayDetails& d) { d.rotationDegrees = -0.4; }, "0° (nicht gedreht)"},
        {"2/geometrie/drehung", [](DisplayDetails& d) { d.rotationDegrees = 89.6; }, "90°"},
        {"2/geometrie/drehung", [](DisplayDetails& d) { d.rotationDegrees = -90; }, "-90°"},
        {"2/geometrie/drehung", [nan](DisplayDetails& d) { d.rotationDegrees = nan; }, "NaN°"},
        {"2/geometrie/reserviert", [](DisplayDetails& d) { d.visibleFrame = d.frame; }, "nichts"},
        {"2/geometrie/reserviert", [](DisplayDetails& d) { d.visibleFrame = Rect{0, 25, 1512, 957}; },
         "oben 25 pt"},
        {"2/geometrie/reserviert", [](DisplayDetails& d) { d.visibleFrame = Rect{64, 25, 1448, 887}; },
         "oben 25 pt, unten 70 pt, links 64 pt"},
        {"2/geometrie/reserviert", [](DisplayDetails& d) { d.visibleFrame.reset(); }, std::nullopt},
        {"2/geometrie/kameraaussparung", [](DisplayDetails& d) { d.safeAreaTop = 0; }, "keine"},
        {"2/geometrie/kameraaussparung", [](DisplayDetails& d) { d.safeAreaTop.reset(); }, std::nullopt},
        {"2/geometrie/physische-grosse", [](DisplayDetails& d) { d.physicalSizeMillimetres.width = 0; }, std::nullopt},
        {"2/geometrie/diagonale", [](DisplayDetails& d) { d.physicalSizeMillimetres.height = 0; }, std::nullopt},
        {"2/aufloesung/pixeldichte", [](DisplayDetails& d) { d.physicalSizeMillimetres = {0, 0}; }, std::nullopt},
        {"2/geometrie/seitenverhaltnis", [](DisplayDetails& d) { d.currentMode->pixelHeight = 1701; }, "16:9"},
        {"2/geometrie/seitenverhaltnis", [](DisplayDetails& d) { d.currentMode->pixelHeight = 0; }, std::nullopt},
        {"2/aufloesung/variable-bildrate",
         [](DisplayDetails& d) { d.minimumRefreshInterval = d.maximumRefreshInterval = 1.0 / 60; }, "nein"},
        {"2/aufloesung/variable-bildrate", [](DisplayDetails& d) { d.minimumRefreshInterval.reset(); }, std::nullopt},
        {"2/aufloesung/variable-bildrate", [](DisplayDetails& d) { d.maximumRefreshInterval = 0; }, std::nullopt},
        {"2/aufloesung/variable-bildrate", [nan](DisplayDetails& d) { d.minimumRefreshInterval = nan; }, std::nullopt},
        {"2/aufloesung/bildwiederholrate", [](DisplayDetails& d) { d.currentMode->refreshRate = 0; },
         "nicht gemeldet"},
        {"2/aufloesung/bildwiederholrate", [](DisplayDetails& d) { d.currentMode->refreshRate = 59.94; },
         "59,94 Hz"},
        {"2/aufloesung/skalierung", [](DisplayDetails& d) { d.scaleFactor = 1.5; }, "1,5×"},
        {"2/aufloesung/skalierung", [](DisplayDetails& d) { d.scaleFactor.reset(); }, std::nullopt},
        {"2/aufloesung/verfugbare-modi", [](DisplayDetails& d) { d.modes.clear(); }, std::nullopt},
        {"2/aufloesung/verfugbare-modi",
         [](DisplayDetails& d) { d.modes.assign(3, DisplayModeDescriptor{1512, 982, 3024, 1964, 120}); }, "1"},
        {"2/aufloesung/punkte", [](DisplayDetails& d) { d.currentMode.reset(); }, std::nullopt},
        {"2/zustand/spiegelung", [](DisplayDetails& d) { d.isInMirrorSet = true; }, "wird gespiegelt"},
        {"2/zustand/spiegelung",
         [](DisplayDetails& d) {
             // Both fields are needed, because isInMirrorSet alone gives the plain "wird
             // gespiegelt" text.
             d.isInMirrorSet = true;
             d.mirrorsDisplayID = 5;
         },
         "spiegelt Display 5"},
        {"2/zustand/mauszeiger", [](DisplayDetails& d) { d.hasPointer = false; }, "nicht hier"},
        {"2/identitaet/bauart", [](DisplayDetails& d) { d.isBuiltin = false; }, "extern"},
        {"2/identitaet/hersteller", [](DisplayDetails& d) { d.vendorNumber = 0; }, "0x0"},
        {"2/identitaet/seriennummer", [](DisplayDetails& d) { d.serialNumber = 4021; }, "4021"},
        {"2/identitaet/uuid", [](DisplayDetails& d) { d.uuid.reset(); }, std::nullopt},
        {"2/farbe/farbtiefe", [](DisplayDetails& d) { d.bitsPerSample.reset(); }, "24 Bit je Pixel"},
        {"2/farbe/farbtiefe", [](DisplayDetails& d) { d.bitsPerPixel.reset(); }, std::nullopt},
        {"2/farbe/display-p3", [](DisplayDetails& d) { d.supportsP3 = false; }, "nicht darstellbar"},
        {"2/farbe/hdr-referenz", [](DisplayDetails& d) { d.referenceEDRHeadroom = 2.675; }, "2,68×"},
        {"2/farbe/hdr-referenz", [](DisplayDetails& d) { d.referenceEDRHeadroom = -1; }, std::nullopt},
        {"2/mosaro/layout", [](DisplayDetails& d) { d.hasOwnLayout = true; }, "Dwindle (eigener Eintrag)"},
        {"2/mosaro/layout", [](DisplayDetails& d) { d.layoutName.reset(); }, std::nullopt},
        {"2/mosaro/schlussel-in-displays", [](DisplayDetails& d) { d.configKey.reset(); }, std::nullopt},
        {"2/mosaro/bildschirm", [](DisplayDetails& d) { d.index = std::numeric_limits<std::int64_t>::max(); },
         "9223372036854775808"},
    };
    // Every case starts from a fresh builtIn record, so no change carries into the next case.
    for (const auto& c : cases) {
        DisplayDetails record = builtIn();
        c.change(record);
        EXPECT_EQ(valueAt(record, c.id), c.value) << c.id;
    }
}

// Changes the index, the main flag, the mode and the physical width together to see how the
// display node's label, summary and symbol fall back.
TEST(DisplayDetailTree, SummaryAndLabelOfTheDisplayNode) {
    DisplayDetails d = builtIn();
    d.index = 2;
    d.isMain = false;
    d.currentMode.reset();
    d.bounds = {0, 0, 1511.9, 981.5};
    d.physicalSizeMillimetres = {0, 196.2};
    const DisplayDetailNode n = Tree::node(d);
    // The label prefix is index + 1, and the built-in record gets the laptopcomputer symbol
    // instead of display.
    EXPECT_EQ(n.label, "3 · Built-in Retina Display");
    EXPECT_EQ(n.value, "1511 × 981 pt");  // cut, not rounded
    EXPECT_EQ(n.symbol, "laptopcomputer");
}

// Checks identifiers, empty input and depth clamping. It then checks that ids stay the same when
// fields other than the display id, group and row label change.
TEST(DisplayDetailTree, IdentifiersDependOnlyOnDisplayGroupAndLabel) {
    const std::vector<DisplayDetails> records = {builtIn(), screenless()};
    const std::vector<DisplayDetailNode> tree = Tree::nodes(records);
    ASSERT_EQ(tree.size(), 2u);
    // With false the set holds the display nodes and the mode list, and with true the detail
    // groups. The screenless record has three groups and no mode list.
    EXPECT_EQ(Tree::identifiers(tree, false), (std::set<std::string>{"2", "2/modi", "724062"}));
    EXPECT_EQ(Tree::identifiers(tree, true),
              (std::set<std::string>{"2/identitaet", "2/zustand", "2/geometrie", "2/aufloesung", "2/farbe",
                                     "2/mosaro", "724062/identitaet", "724062/zustand", "724062/geometrie"}));
    EXPECT_TRUE(Tree::identifiers({}, true).empty());
    EXPECT_TRUE(Tree::nodes({}).empty());
    EXPECT_TRUE(Tree::plainText({}).empty());
    // An absurd depth is held at a bound instead of asking for gigabytes of indentation.
    const auto deep = Tree::plainText(std::vector<DisplayDetailNode>{Tree::node(screenless()).children[2]}, INT64_MAX);
    ASSERT_FALSE(deep.empty());
    EXPECT_LT(deep.front().size(), 4096u);

    // Row ids are slugs of the German labels with umlauts folded, so "Nutzbare Fläche" becomes
    // nutzbare-flache. Mode rows are numbered by their sorted position, so 2/modi/0 is the largest
    // mode.
    ASSERT_NE(find(tree, "2/geometrie/nutzbare-flache"), nullptr);
    ASSERT_NE(find(tree, "2/aufloesung/hochste-bildrate"), nullptr);
    EXPECT_EQ(find(tree, "2/modi/0")->label, "1800 × 1169 pt");
    EXPECT_EQ(find(tree, "2/farbe")->symbol, "paintpalette");
    EXPECT_EQ(find(tree, "2/mosaro")->symbol, "rectangle.split.2x2");
    EXPECT_EQ(find(tree, "2/modi")->symbol, "list.bullet.rectangle");
    // Detail rows carry no symbol.
    EXPECT_EQ(find(tree, "2/identitaet/name")->symbol, std::nullopt);

    // Each changed field alters a shown value, but none of them may alter an id.
    DisplayDetails changed = builtIn();
    changed.name = "Écran intégré";
    changed.vendorNumber = 4268;
    changed.serialNumber = 77;
    changed.rotationDegrees = 90;
    changed.managedWindowCount = 9;
    std::vector<std::string> before;
    std::vector<std::string> after;
    collectIds(std::vector<DisplayDetailNode>{Tree::node(builtIn())}, before);
    collectIds(std::vector<DisplayDetailNode>{Tree::node(changed)}, after);
    EXPECT_EQ(before, after);
}

// uniqueModes drops exact repeats and sorts by point width, point height, pixel width and refresh
// rate, all descending. Pixel height does not decide the order, so the two 1920-pixel-wide 60 Hz
// modes keep their input order. A NaN rate lands after the finite 30 although it was listed first.
TEST(DisplayDetailTree, UniqueModesKeepFirstOccurrencesInSortedOrder) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<DisplayModeDescriptor> modes = {
        {1280, 800, 1280, 800, 60},  {1920, 1080, 1920, 1080, 60}, {1920, 1080, 3840, 2160, 60},
        {1920, 1080, 1920, 1200, 60}, {1920, 1080, 1920, 1080, 60}, {1920, 1080, 1920, 1080, 144},
        {1920, 1200, 1920, 1200, nan}, {1920, 1200, 1920, 1200, 30},
    };
    const std::vector<DisplayModeDescriptor> expected = {
        {1920, 1200, 1920, 1200, 30},  {1920, 1200, 1920, 1200, nan}, {1920, 1080, 3840, 2160, 60},
        {1920, 1080, 1920, 1080, 144}, {1920, 1080, 1920, 1080, 60},  {1920, 1080, 1920, 1200, 60},
        {1280, 800, 1280, 800, 60},
    };
    const auto unique = Tree::uniqueModes(modes);
    ASSERT_EQ(unique.size(), expected.size());
    // NaN never equals itself, so an expected NaN refresh rate is checked with isnan instead.
    for (std::size_t i = 0; i < unique.size(); ++i) {
        EXPECT_EQ(unique[i].pointWidth, expected[i].pointWidth) << i;
        EXPECT_EQ(unique[i].pointHeight, expected[i].pointHeight) << i;
        EXPECT_EQ(unique[i].pixelWidth, expected[i].pixelWidth) << i;
        EXPECT_EQ(unique[i].pixelHeight, expected[i].pixelHeight) << i;  // equal keys keep first-seen order
        if (std::isnan(expected[i].refreshRate)) {
            EXPECT_TRUE(std::isnan(unique[i].refreshRate)) << i;
        } else {
            EXPECT_EQ(unique[i].refreshRate, expected[i].refreshRate) << i;
        }
    }
}

// Detail labels are padded to 25 characters, counted as characters rather than bytes, then one
// space; a longer label gets just the one space. An empty value still keeps the padding. A
// detail's children are not printed, and a group with a value prints as "label — value".
TEST(DisplayDetailTree, PlainTextPaddingAndDashes) {
    const std::vector<DisplayDetailNode> nodes = {
        {"g", Kind::group, "Gruppe", "", std::nullopt, true,
         {
             {"g/a", Kind::detail, "Größe × Höhe", "1", std::nullopt, false, {}},
             {"g/b", Kind::detail, "Leer", "", std::nullopt, false, {}},
             {"g/c", Kind::detail, "Ein sehr langes Etikett ist", "x", std::nullopt, false,
              {{"g/c/d", Kind::detail, "versteckt", "y", std::nullopt, false, {}}}},
             {"g/e", Kind::group, "Untergruppe", "2", std::nullopt, false, {}},
         }},
    };
    EXPECT_EQ(Tree::plainText(nodes, 1), (std::vector<std::string>{
                                             "  Gruppe",
                                             "    Größe × Höhe             1",
                                             "    Leer                     ",
                                             "    Ein sehr langes Etikett ist x",
                                             "    Untergruppe — 2",
                                         }));
    // A negative depth is treated as 0, so the first line has no indent.
    EXPECT_EQ(Tree::plainText(nodes, -3).front(), "Gruppe");
}

// rect writes the standardised rectangle, so negative sizes move the origin: {100, 50, -40, -10}
// becomes x 60, y 40 with size 40 × 10. Halves round away from zero (-1920.5 to -1921, 1920.5 to
// 1921), and NaN prints as NaN.
TEST(DisplayDetailTree, RectTextIsStandardisedAndRounded) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::pair<Rect, std::string>> cases = {
        {{0, 25, 1440, 875}, "x 0, y 25 · 1440 × 875"},
        {{-1920.5, 0.4, 1920.5, 1080.5}, "x -1921, y 0 · 1921 × 1081"},
        {{100, 50, -40, -10}, "x 60, y 40 · 40 × 10"},
        {{nan, 0, 10, 10}, "x NaN, y 0 · 10 × 10"},
    };
    for (const auto& [r, text] : cases) EXPECT_EQ(Tree::rect(r), text) << r;
}

// Both use a decimal comma. number drops the fraction of a whole value and otherwise keeps two
// places.
TEST(DisplayDetailTree, NumberTextsAreGerman) {
    EXPECT_EQ(Tree::decimal(1.77777, 2), "1,78");
    EXPECT_EQ(Tree::decimal(27.0, 1), "27,0");
    EXPECT_EQ(Tree::number(60.0), "60");
    EXPECT_EQ(Tree::number(119.8801), "119,88");
}

}  // namespace
}  // namespace mosaro
