// The overlays' pure parts: the colour texts, the ring sizes, the badge's look, geometry and
// gestures, and the panel settings per kind.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/layout/MasterBadgeGeometry.hpp"
#include "engine/overlays/FocusRingOverlay.hpp"
#include "engine/overlays/MasterBadgeController.hpp"
#include "engine/overlays/OverlayColour.hpp"

using namespace mosaro;
using platform::Colour;

namespace {
// Checks each channel against a 0–255 byte value divided by 255, with alpha given directly.
// `ASSERT` stops the helper when no colour came back, and `input` names the failing text.
void expectColour(const std::optional<Colour>& c, double r, double g, double b, double a, const std::string& input) {
    ASSERT_TRUE(c.has_value()) << input;
    EXPECT_DOUBLE_EQ(c->red, r / 255) << input;
    EXPECT_DOUBLE_EQ(c->green, g / 255) << input;
    EXPECT_DOUBLE_EQ(c->blue, b / 255) << input;
    EXPECT_DOUBLE_EQ(c->alpha, a) << input;
}
}  // namespace

// Accepted forms are six or eight hex digits in any case, with an optional single `#`, and blanks
// around them: tab, no-break space and ideographic space. Eight digits put alpha first, so
// "#808AADF4" gives alpha 128/255 and the same RGB as "#8AADF4".
TEST(OverlayColour, ReadsSixAndEightDigitsWithOptionalHashAndBlanks) {
    for (std::string text : {"#8AADF4", "8AADF4", "#8aadf4", "8aAdF4", "  #8AADF4  ", "\t#8AADF4\t", "\u00a0#8AADF4\u3000",
                             "#FF8AADF4", "ff8aadf4"})
        expectColour(OverlayColour::fromHexString(text), 138, 173, 244, 1.0, text);
    expectColour(OverlayColour::fromHexString("#808AADF4"), 138, 173, 244, 128.0 / 255, "#808AADF4");
    expectColour(OverlayColour::fromHexString("00000000"), 0, 0, 0, 0.0, "00000000");
    expectColour(OverlayColour::fromHexString("#A6DA95"), 166, 218, 149, 1.0, "#A6DA95");
}

// Rejected forms include wrong digit counts, a doubled `#`, non-hex letters, inner spaces, "0x" or
// sign prefixes, trailing text, and non-ASCII letters or full-width digits. Newlines and carriage
// returns at either end are also rejected: unlike tabs, they are not trimmed.
TEST(OverlayColour, EverythingElseIsNoColour) {
    for (std::string text : {"", "   ", "\t", "#", "#8AAD", "8AADF", "#8AADF44", "#8AADF4F4F", "123456789", "##8AADF4",
                             "#8AADG4", "#8AAD F4", "0x8AADF4", "+8AADF4", "-8AADF4", "#8AADF4 # accent", "#8AADF4\n",
                             "\n#8AADF4", "#8AADF4\r", "#\u00e48AAD", "\uff18AADF4"})
        EXPECT_FALSE(OverlayColour::fromHexString(text).has_value()) << "\"" << text << "\"";
}

// The line width is never below 3, and zero, negative and NaN requests all give 3. The halo is
// line + 4 and the margin is halo / 2 + 1. For example, a request of 3.5 gives a halo of 7.5 and a
// margin of 4.75.
TEST(RingGeometry, LineHaloAndPanelMarginFollowTheRequestedWidth) {
    struct Case {
        double requested, line, halo, margin;
    };
    for (auto c : {Case{2, 3, 7, 4.5}, Case{8, 8, 12, 7}, Case{3, 3, 7, 4.5}, Case{0, 3, 7, 4.5}, Case{-5, 3, 7, 4.5},
                   Case{std::numeric_limits<double>::quiet_NaN(), 3, 7, 4.5}, Case{3.5, 3.5, 7.5, 4.75}}) {
        auto g = RingGeometry::forWidth(c.requested);
        EXPECT_DOUBLE_EQ(g.lineWidth, c.line) << c.requested;
        EXPECT_DOUBLE_EQ(g.haloWidth, c.halo) << c.requested;
        EXPECT_DOUBLE_EQ(g.margin, c.margin) << c.requested;
        // The halo's outer edge stays one point inside the panel.
        EXPECT_DOUBLE_EQ(g.margin - g.haloWidth / 2, 1) << c.requested;
    }
    // The panel grows the frame by the margin on every side. With a margin of 4.5, 100 − 4.5 =
    // 95.5 and 800 + 2 × 4.5 = 809.
    EXPECT_EQ(RingGeometry::forWidth(2).panelRect({100, 100, 800, 600}), (Rect{95.5, 95.5, 809, 609}));
    EXPECT_EQ(RingGeometry::forWidth(8).panelRect({0, 0, 10, 10}), (Rect{-7, -7, 24, 24}));
}

TEST(MasterBadgeLook, TextColourByLumaOfTheTint) {
    struct Case {
        std::string tint;
        Colour text;
    };
    // Black text is chosen from a luma of 0.6 upward. #999999 is 153/255, exactly 0.6, and gets
    // black; #989898 is about 0.596 and gets white. Alpha plays no part.
    for (const auto& c : {Case{"#FFFFFF", Colour::black()}, Case{"#8AADF4", Colour::black()},   // luma ~0.67
                          Case{"#494D64", Colour::white()}, Case{"#000000", Colour::white()},   // luma ~0.31
                          Case{"#999999", Colour::black()}, Case{"#989898", Colour::white()},   // 0.6 is light
                          Case{"00FFFFFF", Colour::black()}}) {                                   // alpha ignored
        auto tint = OverlayColour::fromHexString(c.tint);
        ASSERT_TRUE(tint) << c.tint;
        EXPECT_EQ(MasterBadgeLook::textColour(*tint), c.text) << c.tint;
    }
    EXPECT_NEAR(OverlayColour::luma(*OverlayColour::fromHexString("#8AADF4")), 0.669, 0.001);
    EXPECT_NEAR(OverlayColour::luma(*OverlayColour::fromHexString("#494D64")), 0.308, 0.001);
}

// The tint keeps its RGB. Alpha becomes 0.92 at rest and 1 when hovered. This tint is dark enough
// for white text.
TEST(MasterBadgeLook, HoverMakesTheTintOpaqueAndAddsAWhiteBorder) {
    Colour tint{0.5, 0.25, 0.75, 0.5};
    auto plain = MasterBadgeLook::content("\u2605 Master", tint, false);
    EXPECT_EQ(plain.background, (Colour{0.5, 0.25, 0.75, 0.92}));
    EXPECT_EQ(plain.borderWidth, 0);
    EXPECT_EQ(plain.textColour, Colour::white());
    EXPECT_EQ(plain.text, "\u2605 Master");
    EXPECT_EQ(plain.inset, 4);
    EXPECT_EQ(plain.cornerRadius, 9);
    EXPECT_EQ(plain.toolTip,
              "Klick: Dashboard \u00b7 Alt+Klick: voriges Fenster zum Hauptfenster \u00b7 Umschalt+Klick: zuletzt "
              "fokussiertes \u00b7 Rechtsklick oder Strg+Klick: Men\u00fc");
    auto hovered = MasterBadgeLook::content("\u2605 Master", tint, true);
    EXPECT_EQ(hovered.background, (Colour{0.5, 0.25, 0.75, 1.0}));
    EXPECT_EQ(hovered.borderWidth, 1);
    EXPECT_EQ(hovered.borderColour, Colour::white(0.55));
}

// A left click without control is primary and keeps its modifiers. Control turns it secondary
// whatever else is held, a right click is always secondary, and other buttons give no gesture.
// Bits outside the known modifiers are dropped.
TEST(MasterBadgeLook, ClicksBecomeGestures) {
    using platform::MouseButton;
    const auto shift = KeyModifiers::shift, control = KeyModifiers::control, option = KeyModifiers::option,
               command = KeyModifiers::command;
    struct Case {
        MouseButton button;
        KeyModifiers held;
        std::optional<MasterBadgeGesture> gesture;
    };
    for (const auto& c : {
             Case{MouseButton::left, KeyModifiers::none, MasterBadgeGesture::primaryClick(KeyModifiers::none)},
             Case{MouseButton::left, shift, MasterBadgeGesture::primaryClick(shift)},
             Case{MouseButton::left, option | command, MasterBadgeGesture::primaryClick(option | command)},
             Case{MouseButton::left, control, MasterBadgeGesture::secondaryClick()},
             Case{MouseButton::left, control | shift, MasterBadgeGesture::secondaryClick()},
             Case{MouseButton::left, KeyModifiers(0x40 | 1), MasterBadgeGesture::primaryClick(shift)},  // unknown bits dropped
             Case{MouseButton::right, KeyModifiers::none, MasterBadgeGesture::secondaryClick()},
             Case{MouseButton::right, shift, MasterBadgeGesture::secondaryClick()},
             Case{MouseButton::other, KeyModifiers::none, std::nullopt},
         }) {
        auto g = MasterBadgeLook::gesture(c.button, c.held);
        EXPECT_EQ(g.has_value(), c.gesture.has_value()) << c.held;
        if (g && c.gesture) {
            EXPECT_EQ(g->kind, c.gesture->kind) << c.held;
            EXPECT_EQ(g->modifiers, c.gesture->modifiers) << c.held;
        }
    }
}

// The badge is 20 high and 4 below the window's top, centred on the window. Its width is the text
// width + 22 with a floor of 68: 47 gives 69, so x = 500 − 34.5 = 465.5. NaN falls to the floor,
// and the hit area adds 4 on every side.
TEST(MasterBadgeGeometry, BadgeIsCentredNearTheTopAndGrowsWithItsText) {
    Rect window{100, 50, 800, 600};
    struct Case {
        double textWidth;
        Rect badge;
    };
    for (auto c : {Case{0, {466, 54, 68, 20}}, Case{46, {466, 54, 68, 20}}, Case{47, {465.5, 54, 69, 20}},
                   Case{56, {461, 54, 78, 20}}, Case{std::numeric_limits<double>::quiet_NaN(), {466, 54, 68, 20}}}) {
        EXPECT_EQ(MasterBadgeGeometry::badgeRect(window, c.textWidth), c.badge) << c.textWidth;
        auto hit = MasterBadgeGeometry::hitRect(window, c.textWidth);
        EXPECT_EQ(hit, c.badge.insetBy(-4, -4)) << c.textWidth;
        EXPECT_DOUBLE_EQ(hit.midX(), window.midX()) << c.textWidth;
    }
}

// Rings and badges share a zero size, the floating level and the same flags. The two menus and the
// dashboard each have a fixed size, sit above decorations and have the opposite flags.
TEST(PanelStyle, RingsAndBadgesFloatAndLetClicksThroughMenusSitAboveWithShadows) {
    using platform::PanelKind, platform::PanelLevel, platform::PanelStyle;
    struct Case {
        PanelKind kind;
        PanelStyle style;
    };
    for (const auto& c : {Case{PanelKind::ring, {{0, 0}, false, PanelLevel::floating, true}},
                          Case{PanelKind::badge, {{0, 0}, false, PanelLevel::floating, true}},
                          Case{PanelKind::masterMenu, {{280, 120}, true, PanelLevel::aboveDecorations, false}},
                          Case{PanelKind::actionMenu, {{240, 100}, true, PanelLevel::aboveDecorations, false}},
                          Case{PanelKind::dashboard, {{600, 400}, true, PanelLevel::aboveDecorations, false}}})
        EXPECT_EQ(PanelStyle::of(c.kind), c.style) << static_cast<int>(c.kind);
}
