// The tray icon's glyphs (their exact geometry and what they look like drawn) and which
// glyph the tray shows as tiling, the permission and the layout change.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSystemTrayIcon>

#include <cmath>

#include <fmt/format.h>

#include "app/MenuBarExtra.hpp"
#include "app/StatusBarIcon.hpp"
#include "core/support/FileIO.hpp"
#include "engine/EngineFixture.hpp"

namespace mosaro::testing {
namespace {

using app::StatusBarIcon;
using Appearance = StatusBarIcon::Appearance;

void expectNear(const Rect& actual, const Rect& expected, const std::string& what) {
    constexpr double e = 1e-9;
    EXPECT_TRUE(std::abs(actual.x - expected.x) < e && std::abs(actual.y - expected.y) < e &&
                std::abs(actual.width - expected.width) < e && std::abs(actual.height - expected.height) < e)
        << what << ": " << actual << " expected " << expected;
}

std::vector<Rect> rects(Appearance a, Size size = StatusBarIcon::barSize) {
    std::vector<Rect> out;
    for (const auto& s : StatusBarIcon::glyph(a, size).shapes) out.push_back(s.rect);
    return out;
}

TEST(StatusBarIconGlyph, RectanglesAtTheBarSize) {
    const auto dwindle = StatusBarIcon::glyph(Appearance::dwindle, StatusBarIcon::barSize);
    expectNear(dwindle.frame, {1, 1, 16, 14}, "frame");
    expectNear(dwindle.inner, {3.4, 3.4, 11.2, 9.2}, "inner area");
    EXPECT_EQ(dwindle.cornerRadius, 3);
    EXPECT_EQ(dwindle.frameLineWidth, 1.4);

    struct Case {
        Appearance appearance;
        std::vector<Rect> expected;
    };
    const std::vector<Case> cases = {
        {Appearance::dwindle, {{3.4, 3.4, 5.152, 9.2}, {9.672, 8.6, 4.928, 4.0}, {9.672, 3.4, 4.928, 4.0}}},
        {Appearance::paused, {{5.088, 3.4, 2.912, 9.2}, {10.0, 3.4, 2.912, 9.2}}},
        {Appearance::master, {{3.4, 3.4, 6.496, 9.2}, {11.016, 8.6, 3.584, 4.0}, {11.016, 3.4, 3.584, 4.0}}},
        {Appearance::masterRight, {{8.104, 3.4, 6.496, 9.2}, {3.4, 8.6, 3.584, 4.0}, {3.4, 3.4, 3.584, 4.0}}},
        {Appearance::grid, {{3.4, 3.4, 5.0, 4.0}, {3.4, 8.6, 5.0, 4.0}, {9.6, 3.4, 5.0, 4.0}, {9.6, 8.6, 5.0, 4.0}}},
        {Appearance::centered, {{3.4, 3.4, 2.24, 9.2}, {6.84, 3.4, 4.32, 9.2}, {12.36, 3.4, 2.24, 9.2}}},
        {Appearance::scrolling, {{3.4, 4.504, 2.912, 6.992}, {7.544, 3.4, 2.912, 9.2}, {11.688, 4.504, 2.912, 6.992}}},
    };
    for (const auto& c : cases) {
        const auto actual = rects(c.appearance);
        ASSERT_EQ(actual.size(), c.expected.size()) << c.appearance;
        for (std::size_t i = 0; i < actual.size(); ++i)
            expectNear(actual[i], c.expected[i], fmt::format("{} #{}", static_cast<int>(c.appearance), i));
    }
    // Only the scrolling glyph's side columns are outlines, stroked at 1.2.
    const auto scrolling = StatusBarIcon::glyph(Appearance::scrolling, StatusBarIcon::barSize).shapes;
    EXPECT_EQ((std::vector<bool>{scrolling[0].filled, scrolling[1].filled, scrolling[2].filled}), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(scrolling[0].lineWidth, 1.2);
}

TEST(StatusBarIconGlyph, MasterLeftEqualsMasterAndMasterRightMirrorsItAtEverySize) {
    for (const Size size : {StatusBarIcon::barSize, StatusBarIcon::menuSize, Size{37, 23}}) {
        const auto master = rects(Appearance::master, size);
        const auto left = rects(Appearance::masterLeft, size);
        const auto right = rects(Appearance::masterRight, size);
        const auto inner = StatusBarIcon::glyph(Appearance::master, size).inner;
        ASSERT_EQ(master.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            expectNear(left[i], master[i], "masterLeft");
            const Rect mirrored{2 * inner.x + inner.width - master[i].x - master[i].width, master[i].y, master[i].width,
                                master[i].height};
            expectNear(right[i], mirrored, "masterRight");
        }
    }
}

TEST(StatusBarIconGlyph, AppearanceFollowsTilingPermissionAndLayout) {
    EXPECT_EQ(StatusBarIcon::appearance(true, false, LayoutKind::grid), Appearance::paused);
    EXPECT_EQ(StatusBarIcon::appearance(false, true, LayoutKind::grid), Appearance::paused);
    EXPECT_EQ(StatusBarIcon::appearance(false, false, LayoutKind::grid), Appearance::paused);
    const std::vector<std::pair<LayoutKind, Appearance>> same = {
        {LayoutKind::dwindle, Appearance::dwindle},         {LayoutKind::master, Appearance::master},
        {LayoutKind::masterLeft, Appearance::masterLeft},   {LayoutKind::masterRight, Appearance::masterRight},
        {LayoutKind::centered, Appearance::centered},       {LayoutKind::scrolling, Appearance::scrolling},
        {LayoutKind::grid, Appearance::grid},
    };
    for (const auto& [layout, appearance] : same) EXPECT_EQ(StatusBarIcon::appearance(true, true, layout), appearance) << layout;
}

// Drawn: the painter's y runs downward, so the glyph's bottom-left origin must be flipped.
// The dwindle glyph's tall column is on the left, its two halves on the right; at 10× the
// pixels inside each rectangle are ink and the gap between the halves is not.
TEST(StatusBarIconGlyph, DrawingPutsInkWhereTheRectanglesAre) {
    constexpr int scale = 10;
    QImage image(18 * scale, 16 * scale, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        StatusBarIcon::paint(painter, QRectF(0, 0, 18 * scale, 16 * scale), Appearance::dwindle, StatusBarIcon::barSize, Qt::black);
    }
    auto inkAt = [&](double x, double yFromBottom) {
        return qAlpha(image.pixel(static_cast<int>(x * scale), static_cast<int>((16 - yFromBottom) * scale))) > 200;
    };
    EXPECT_TRUE(inkAt(6, 8));        // the left column
    EXPECT_TRUE(inkAt(12, 10.5));    // the upper half
    EXPECT_TRUE(inkAt(12, 5.5));     // the lower half
    EXPECT_FALSE(inkAt(12, 8.0));    // the 1.2-point gap between the halves
    EXPECT_FALSE(inkAt(9.1, 8));     // the gap between column and halves
    EXPECT_TRUE(inkAt(1, 8));        // the frame's left edge
    EXPECT_FALSE(inkAt(0.2, 8));     // outside the frame
}

class TrayIconTest : public EngineFixture {};

TEST_F(TrayIconTest, FollowsTilingPermissionAndTheConfiguredLayout) {
    auto& engine = makeEngine();
    engine.accessibilityGranted.set(true);
    app::MenuBarExtra extra(engine, [] {});
    EXPECT_EQ(extra.appearance(), Appearance::dwindle);
    EXPECT_FALSE(extra.tray().icon().isNull());
    EXPECT_EQ(extra.tray().toolTip(), QStringLiteral("Mosaro"));

    engine.applyEnabled(false);
    EXPECT_EQ(extra.appearance(), Appearance::paused);
    engine.applyEnabled(true);
    EXPECT_EQ(extra.appearance(), Appearance::dwindle);

    // A new layout in the file shows after the reload, with nothing else done.
    ASSERT_TRUE(fileio::writeFileAtomically(engine.configFile(), "general {\n    layout = scrolling\n}\n"));
    engine.reload(OperationSource::configurationFile);
    EXPECT_EQ(extra.appearance(), Appearance::scrolling);

    engine.accessibilityGranted.set(false);
    EXPECT_EQ(extra.appearance(), Appearance::paused);
    engine.accessibilityGranted.set(true);
    EXPECT_EQ(extra.appearance(), Appearance::scrolling);
}

}  // namespace
}  // namespace mosaro::testing
