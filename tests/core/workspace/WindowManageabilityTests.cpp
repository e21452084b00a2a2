/*
 * Tests for deciding whether a window can be tiled. rejection returns the first reason from a
 * fixed sequence of checks over a window's traits, and isManageable is true exactly when there is
 * none. Each reason has a config token and a German explanation, and WindowStateBadges builds the
 * German labels shown for a window's state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/workspace/WindowManageability.hpp"
#include "core/workspace/WindowStateBadges.hpp"

namespace mosaro {
namespace {

using R = WindowManageability::Rejection;

// The baseline passes every check: window role, standard subrole, size and position both settable,
// neither modal nor in native full screen, and 800 by 600.
WindowTraits standardWindow() { return {"AXWindow", "AXStandardWindow", true, true, false, false, 800, 600}; }

TEST(WindowManageability, FirstApplicableReasonInCheckOrder) {
    struct Case {
        const char* name;
        std::function<void(WindowTraits&)> change;
        std::optional<R> expected;
    };
    // Together the cases fix the check order: role, then subrole, with native full screen ahead of
    // modal, modal ahead of size and position, size settability ahead of position, and the 120 by
    // 90 minimum last. Role and subrole are compared byte for byte, and a NaN width counts as too
    // small.
    const std::vector<Case> cases = {
        {"standard window", [](WindowTraits&) {}, std::nullopt},
        {"dialog subrole", [](WindowTraits& t) { t.subrole = "AXDialog"; }, R::unsupportedSubrole},
        {"sheet role", [](WindowTraits& t) { t.role = "AXSheet"; }, R::notAWindow},
        {"role compared exactly", [](WindowTraits& t) { t.role = "axwindow"; }, R::notAWindow},
        {"subrole compared exactly", [](WindowTraits& t) { t.subrole = "AXStandardWindow "; }, R::unsupportedSubrole},
        // Several reasons at once: the earlier check wins.
        {"sheet that is also a dialog", [](WindowTraits& t) { t.role = "AXSheet"; t.subrole = "AXDialog"; }, R::notAWindow},
        {"modal full screen", [](WindowTraits& t) { t.isModal = true; t.isNativeFullscreen = true; }, R::nativeFullscreen},
        {"modal", [](WindowTraits& t) { t.isModal = true; }, R::modal},
        {"modal and fixed size", [](WindowTraits& t) { t.isModal = true; t.isSizeSettable = false; }, R::modal},
        {"fixed-size dialog", [](WindowTraits& t) { t.subrole = "AXDialog"; t.isSizeSettable = false; }, R::unsupportedSubrole},
        {"neither size nor position settable", [](WindowTraits& t) { t.isSizeSettable = false; t.isPositionSettable = false; }, R::notResizable},
        {"position not settable", [](WindowTraits& t) { t.isPositionSettable = false; }, R::notMovable},
        {"fixed position and tiny", [](WindowTraits& t) { t.isPositionSettable = false; t.width = 10; }, R::notMovable},
        {"119 wide", [](WindowTraits& t) { t.width = 119; }, R::tooSmall},
        {"exactly 120 x 90", [](WindowTraits& t) { t.width = 120; t.height = 90; }, std::nullopt},
        {"500 x 89", [](WindowTraits& t) { t.width = 500; t.height = 89; }, R::tooSmall},
        {"width not a number", [](WindowTraits& t) { t.width = std::nan(""); }, R::tooSmall},
    };
    for (const auto& c : cases) {
        WindowTraits traits = standardWindow();
        c.change(traits);
        EXPECT_EQ(WindowManageability::rejection(traits), c.expected) << c.name;
        EXPECT_EQ(WindowManageability::isManageable(traits), !c.expected.has_value()) << c.name;
    }
}

TEST(WindowManageability, TokensAndGermanExplanations) {
    const std::vector<std::pair<const char*, const char*>> expected = {
        {"notAWindow", "keine Fensterrolle (AXWindow)"},
        {"unsupportedSubrole", "Unterrolle wird nicht gekachelt"},
        {"modal", "modaler Dialog"},
        {"notResizable", "Größe nicht änderbar"},
        {"notMovable", "Position nicht änderbar"},
        {"nativeFullscreen", "im Vollbild"},
        {"tooSmall", "kleiner als 120\u00D790"},
    };
    // The reasons are listed in the order of expected, which differs from the check order:
    // nativeFullscreen comes after notMovable here but is checked before modal.
    const auto cases = allCases<R>();
    ASSERT_EQ(cases.size(), expected.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(configToken(cases[i]), expected[i].first);
        EXPECT_EQ(fromToken<R>(expected[i].first), cases[i]);
        EXPECT_EQ(WindowManageability::explanation(cases[i]), expected[i].second);
    }
    // Tokens are matched exactly, so a lower-case variant is refused.
    EXPECT_FALSE(fromToken<R>("toosmall"));
}

TEST(WindowManageability, TraitsThatAreEqualHashAlike) {
    WindowTraits a = standardWindow();
    WindowTraits b = standardWindow();
    a.width = 0.0;
    b.width = -0.0;
    // 0.0 and -0.0 compare equal, so the hash must not distinguish them either.
    ASSERT_EQ(a, b);
    EXPECT_EQ(std::hash<WindowTraits>{}(a), std::hash<WindowTraits>{}(b));
    b.isModal = true;
    EXPECT_NE(a, b);
}

TEST(WindowStateBadges, LabelsInOrder) {
    using V = std::vector<std::string_view>;
    struct Case {
        bool master, focused, newest, tiled, floating, minimized;
        V expected;
    };
    // Labels come in the fixed order Hauptfenster, Fokus, neu, then schwebend and minimiert. nicht
    // gekachelt appears only for a window that is neither tiled, floating nor minimized, and a
    // plain tiled window gets no label.
    const std::vector<Case> cases = {
        {false, false, false, false, false, false, {"nicht gekachelt"}},
        {false, false, false, false, false, true, {"minimiert"}},
        {true, true, false, true, false, false, {"Hauptfenster", "Fokus"}},
        {false, false, false, false, true, true, {"schwebend", "minimiert"}},
        {false, false, false, false, true, false, {"schwebend"}},
        {true, true, true, false, false, false, {"Hauptfenster", "Fokus", "neu", "nicht gekachelt"}},
        {false, false, false, true, false, false, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WindowStateBadges::badges(c.master, c.focused, c.newest, c.tiled, c.floating, c.minimized), c.expected)
            << c.master << c.focused << c.newest << c.tiled << c.floating << c.minimized;
    }
}

}  // namespace
}  // namespace mosaro
