/*
 * Tests for placing an application's windows from the configured window rules. resolve picks the
 * governing rule for an application, given whether it already has a window. centeredFrame centers
 * a window size inside an area. The rule helper builds a rule from an action, a pattern and an
 * optional argument.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/workspace/SecondaryWindowPlacement.hpp"

namespace mosaro {
namespace {

using Rule = MosaroConfig::WindowRule;
using Action = Rule::Action;
using Resolution = SecondaryWindowPlacement::Resolution;

Rule rule(Action action, std::string pattern, std::optional<std::string> argument = std::nullopt) {
    return {action, std::move(pattern), std::move(argument)};
}

TEST(SecondaryWindowPlacement, ResolvesTheGoverningRule) {
    const Rule centerSafari = rule(Action::center, "Safari");
    const Rule floatSafari = rule(Action::float_, "Safari");
    const Rule ignoreFinder = rule(Action::ignore, "Finder");
    const Rule centerFinder = rule(Action::center, "Finder");
    const Rule centerTerminal = rule(Action::center, "Terminal");
    const Rule tileSafari = rule(Action::tile, "safari");
    const Rule workspaceMail = rule(Action::workspace, "Mail", "3");
    const Rule masterMail = rule(Action::master, "mail");
    const Rule floatPreview = rule(Action::float_, "Vorschau");
    const Rule emptyPattern = rule(Action::ignore, "");
    const Rule blankPattern = rule(Action::float_, " \t");

    struct Case {
        const char* name;
        std::vector<Rule> rules;
        std::string application;
        bool hasWindow;
        Resolution expected;
    };
    // Center rules only apply to an application's further windows; its first window gets the first
    // matching non-center rule in file order. An ignore rule wins over center whatever its
    // position. Patterns match case- and accent-insensitively anywhere in the application name,
    // and empty or blank patterns never match.
    const std::vector<Case> cases = {
        {"first Safari window", {centerSafari, floatSafari}, "Safari", false, Resolution::ordinary(floatSafari)},
        {"second Safari window", {centerSafari, floatSafari}, "Safari", true, Resolution::centered(centerSafari)},
        {"ignore beats center (first)", {ignoreFinder, centerFinder}, "Finder", false, Resolution::ordinary(ignoreFinder)},
        {"ignore beats center (second)", {ignoreFinder, centerFinder}, "Finder", true, Resolution::ordinary(ignoreFinder)},
        {"ignore after center still wins", {centerFinder, ignoreFinder}, "Finder", true, Resolution::ordinary(ignoreFinder)},
        {"first Terminal window", {centerTerminal}, "Terminal", false, Resolution::ordinary(std::nullopt)},
        {"second Terminal window", {centerTerminal}, "Terminal", true, Resolution::centered(centerTerminal)},
        {"other letter case", {tileSafari}, "Safari", false, Resolution::ordinary(tileSafari)},
        {"pattern is contained", {masterMail}, "Thunderbird Mail", false, Resolution::ordinary(masterMail)},
        {"pattern without accents", {rule(Action::float_, "Systemeinstellungen Uber")}, "Systemeinstellungen Über",
         false, Resolution::ordinary(rule(Action::float_, "Systemeinstellungen Uber"))},
        {"pattern longer than the name", {rule(Action::float_, "Safari Technology")}, "Safari", false,
         Resolution::ordinary(std::nullopt)},
        {"first matching non-center rule in file order", {floatPreview, workspaceMail, masterMail}, "Mail", false,
         Resolution::ordinary(workspaceMail)},
        {"no rules", {}, "Safari", true, Resolution::ordinary(std::nullopt)},
        {"no matching rule", {floatPreview, centerTerminal}, "Safari", true, Resolution::ordinary(std::nullopt)},
        // A rule with an empty or blank pattern must not capture every application.
        {"empty pattern matches nothing", {emptyPattern}, "Safari", false, Resolution::ordinary(std::nullopt)},
        {"blank pattern matches nothing", {blankPattern}, "Google Chrome", false, Resolution::ordinary(std::nullopt)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SecondaryWindowPlacement::resolve(c.application, c.hasWindow, c.rules), c.expected) << c.name;
    }
}

TEST(SecondaryWindowPlacement, ResolutionsCompareCaseAndRule) {
    // Resolutions are equal only when both the case, ordinary or centered, and the whole rule
    // including its argument are equal.
    EXPECT_NE(Resolution::ordinary(std::nullopt), Resolution::ordinary(rule(Action::float_, "A")));
    EXPECT_NE(Resolution::ordinary(rule(Action::float_, "A")), Resolution::ordinary(rule(Action::float_, "A", "1")));
    EXPECT_NE(Resolution::ordinary(rule(Action::center, "A")), Resolution::centered(rule(Action::center, "A")));
}

TEST(SecondaryWindowPlacement, CenteredFrame) {
    const Rect display{0, 25, 1440, 875};
    const double nan = std::nan("");
    struct Case {
        Size size;
        Rect area;
        Rect expected;
    };
    // Worked example: 800 wide in 1440 gives x = (1440 − 800) / 2 = 320, and y = 25 + (875 − 600)
    // / 2 = 162.5, rounded to 163. Sizes are clamped to the area, and negative or NaN widths
    // become 0. Only the origin is rounded: 801.5 wide gives x = 319.25, shown as 319.
    const std::vector<Case> cases = {
        {{800, 600}, display, {320, 163, 800, 600}},
        {{2000, 500}, display, {0, 213, 1440, 500}},
        {{-10, 5000}, display, {720, 25, 0, 875}},
        {{801.5, 600}, display, {319, 163, 801.5, 600}},  // origin rounded, size kept
        {{nan, 100}, display, {720, 413, 0, 100}},
        {{100, 100}, {-1000, 0, 0, 500}, {-1000, 200, 0, 100}},  // no room: width 0
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SecondaryWindowPlacement::centeredFrame(c.size, c.area), c.expected) << c.size << " in " << c.area;
    }
}

}  // namespace
}  // namespace mosaro
