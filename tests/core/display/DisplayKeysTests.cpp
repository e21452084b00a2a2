/*
 * Tests how display names become configuration keys and how those keys and screen frames are used.
 * DisplayIdentity::slug folds a name into a lowercase hyphenated stem, keys adds suffixes to stems
 * that repeat within one list, and connected pairs each key with its list index and name.
 * LayoutChangeTarget::resolve picks a per-display entry only for a key already in the layout map.
 * ParkingSpot finds the point where windows are parked and tells whether a frame sits there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/display/DisplayIdentity.hpp"
#include "core/display/LayoutChangeTarget.hpp"
#include "core/display/ParkingSpot.hpp"
#include "core/layout/LayoutKind.hpp"

namespace mosaro {
namespace {

// Letters are lowercased and stripped of accents, and ß becomes ss. Anything other than a Latin
// letter or digit after folding separates words, each run of separators becomes one hyphen, and no
// hyphen is left at either end. A name with nothing left becomes display.
TEST(DisplayIdentity, SlugFoldsNamesIntoStems) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Office Screen 27", "office-screen-27"},
        {"Built-in Display", "built-in-display"},
        {"Écran (2)", "ecran-2"},
        {"Straße", "strasse"},
        {"STRASSE", "strasse"},
        {"ÄÖÜ-Test", "aou-test"},
        {"E\xCC\x81" "cran", "ecran"},  // decomposed accent folds like the precomposed one
        {"", "display"},
        {"  -- (!) ", "display"},
        {"Монитор", "display"},
        {"液晶モニター", "display"},
        {"  Dell U2720Q  ", "dell-u2720q"},
        {"LG - Ultra (Fine)", "lg-ultra-fine"},
        {"Screen 1", "screen-1"},
        {"Screen 2", "screen-2"},
        {"Café Ø 3", "cafe-3"},  // Ø has no decomposition: it is a separator, not a letter
        {"\xFF\xFE Bad", "bad"},  // invalid bytes are separators
    };
    for (const auto& [name, stem] : cases) {
        EXPECT_EQ(DisplayIdentity::slug(name), stem) << name;
    }
}

struct KeysCase {
    const char* what;
    std::vector<DisplayDescriptor> descriptors;
    std::vector<std::string> keys;
};

// When a stem appears more than once, its keys take the serial number if every serial in that
// group is nonzero and distinct; otherwise they take counters 1, 2, … in list order. A stem seen
// once stays bare, so a suffixed key can equal another display's plain stem, as office-1 shows.
TEST(DisplayIdentity, KeysSuffixDuplicateStemsPerGroup) {
    const std::vector<KeysCase> cases = {
        {"empty", {}, {}},
        {"distinct serials",
         {{"Office Screen 27", 4021}, {"Office Screen 27", 17}, {"Built-in Display", 0}},
         {"office-screen-27-4021", "office-screen-27-17", "built-in-display"}},
        {"one serial missing",
         {{"Office Screen 27", 0}, {"Office Screen 27", 17}, {"Built-in Display", 5}},
         {"office-screen-27-1", "office-screen-27-2", "built-in-display"}},
        {"equal serials",
         {{"Office Screen 27", 4021}, {"Office Screen 27", 4021}},
         {"office-screen-27-1", "office-screen-27-2"}},
        {"counters follow list order, not serial order, and count only their group",
         {{"Lone", 0}, {"Twin", 9}, {"Other", 3}, {"Twin", 0}},
         {"lone", "twin-1", "other", "twin-2"}},
        {"groups are decided independently",
         {{"A", 1}, {"B", 0}, {"A", 2}, {"B", 0}},
         {"a-1", "b-1", "a-2", "b-2"}},
        {"case, accents and ß versus ss form one group",
         {{"Straße", 0}, {"STRASSE", 0}, {"strässe", 0}},
         {"strasse-1", "strasse-2", "strasse-3"}},
        {"non-Latin names share the stem display",
         {{"Монитор", 11}, {"モニター", 12}},
         {"display-11", "display-12"}},
        {"numbered names are not duplicates", {{"Screen 1", 0}, {"Screen 2", 0}}, {"screen-1", "screen-2"}},
        {"suffixed keys are not compared with plain stems again",
         {{"Office", 0}, {"Office", 0}, {"Office 1", 0}},
         {"office-1", "office-2", "office-1"}},
        {"largest serial", {{"X", 4294967295u}, {"X", 1}}, {"x-4294967295", "x-1"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DisplayIdentity::keys(c.descriptors), c.keys) << c.what;
    }
}

// Two identical names get ecran-1 and ecran-2 at indexes 0 and 1, and id() returns the key.
TEST(DisplayIdentity, ConnectedCarriesIndexKeyAndName) {
    const std::vector<DisplayDescriptor> descriptors = {{"Écran", 0}, {"Écran", 0}};
    const std::vector<ConnectedDisplay> expected = {{0, "ecran-1", "Écran"}, {1, "ecran-2", "Écran"}};
    EXPECT_EQ(DisplayIdentity::connected(descriptors), expected);
    EXPECT_EQ(expected[1].id(), "ecran-2");
    EXPECT_TRUE(DisplayIdentity::connected({}).empty());
}

// resolve matches keys exactly. A differently cased key, an unknown key, an empty map or no key
// all fall back to the default layout. Both std::map and std::unordered_map are accepted.
TEST(LayoutChangeTarget, SwitchChangesOwnEntryOnlyWhenOneExists) {
    const std::map<std::string, LayoutKind> layouts = {{"office-screen-27", LayoutKind::grid}};
    using T = LayoutChangeTarget;
    EXPECT_EQ(T::resolve(std::nullopt, layouts), T::defaultLayout());
    EXPECT_EQ(T::resolve("office-screen-27", layouts), T::display("office-screen-27"));
    EXPECT_EQ(T::resolve("Office-Screen-27", layouts), T::defaultLayout());
    EXPECT_EQ(T::resolve("built-in-display", layouts), T::defaultLayout());
    EXPECT_EQ(T::resolve("office-screen-27", std::unordered_map<std::string, LayoutKind>{}), T::defaultLayout());
    EXPECT_NE(T::display("a"), T::display("b"));
}

// The origin is one point inside the bottom-right corner of the right-most screen, so {0, 0, 1440,
// 900} gives {1439, 899}.
TEST(ParkingSpot, OriginAndParkedTest) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Rect> one = {{0, 0, 1440, 900}};
    EXPECT_EQ(ParkingSpot::origin(one), (Point{1439, 899}));
    struct Parked {
        Rect frame;
        bool parked;
    };
    // A frame is parked when its standardised origin sits at the origin, even with sub-point
    // offsets such as 1439.6, 898.4. A frame 61 points to the right or at y 0 is not parked, and
    // NaN coordinates never count as parked.
    const std::vector<Parked> parked = {
        {{1439, 899, 800, 600}, true},
        {{1439.6, 898.4, 800, 600}, true},      // rounded by the window system
        {{1439 + 800, 899 + 600, -800, -600}, true},  // a negative size reads as its standard form
        // A narrow tile near the right edge is on screen, not parked.
        {{1400, 0, 40, 600}, false},
        {{1420, 850, 20, 50}, false},
        {{1439, 0, 800, 600}, false},
        {{1500, 899, 800, 600}, false},
        {{nan, 899, 800, 600}, false},
        {{1439, nan, 800, 600}, false},
    };
    for (const auto& c : parked) EXPECT_EQ(ParkingSpot::isParked(c.frame, one), c.parked) << c.frame;

    // With no screens the origin falls back to {10000, 0}, yet no frame counts as parked.
    EXPECT_EQ(ParkingSpot::origin({}), (Point{10000, 0}));
    EXPECT_FALSE(ParkingSpot::isParked({20000, 0, 10, 10}, {}));

    struct Case {
        const char* what;
        std::vector<Rect> screens;
        Point origin;
    };
    // A tie on the right edge goes to the screen reaching lower, then to the earlier one. {440,
    // 900, 1000, 800} ends at x 1440 like the primary but reaches y 1700, giving {1439, 1699}. A
    // screen with any non-finite value is skipped.
    const std::vector<Case> cases = {
        {"right-most wins, even when listed first",
         {{1440, -200, 2560, 1440}, {0, 0, 1440, 900}},
         {3999, 1239}},
        {"equal right edges: the lower one", {{0, 0, 1440, 900}, {440, 900, 1000, 800}}, {1439, 1699}},
        {"identical screens: the first (tie keeps the earlier)", {{0, 0, 100, 100}, {0, 0, 100, 100}}, {99, 99}},
        {"screen left of the primary", {{0, 0, 1440, 900}, {-1920, 0, 1920, 1080}}, {1439, 899}},
        {"a screen with a non-finite value is passed over", {{nan, 0, 5000, 900}, {0, 0, 1440, 900}}, {1439, 899}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParkingSpot::origin(c.screens), c.origin) << c.what;
    }
    // When every screen is skipped, origin uses the same fallback as an empty list.
    EXPECT_EQ(ParkingSpot::origin(std::vector<Rect>{{nan, nan, nan, nan}}), (Point{10000, 0}));
}

}  // namespace
}  // namespace mosaro
