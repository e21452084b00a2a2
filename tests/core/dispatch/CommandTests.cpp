/*
 * Checks how Command values turn into text, and how they compare and hash, using a shared sample
 * list and hand-written cases. The samples drive the broad checks. Each sample's
 * dispatcher/argument pair, description and summary must match what its command produces, and the
 * samples must cover 32 distinct kinds. The focused tests then pin down empty text arguments,
 * ratio rounding, Unicode-equivalent texts, signed-zero and NaN ratios, and fields that a kind
 * does not use.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <unordered_set>

#include "core/dispatch/Command.hpp"
#include "core/dispatch/CommandSamples.hpp"

namespace mosaro {
namespace {

TEST(Command, TextFormsOfEveryCase) {
    std::set<int> kinds;
    for (const auto& s : testing::commandSamples()) {
        SCOPED_TRACE(s.description);
        kinds.insert(static_cast<int>(s.command.kind));
        EXPECT_EQ(s.command.configFields(), (CommandFields{s.dispatcher, s.argument}));
        EXPECT_EQ(s.command.description(), s.description);
        EXPECT_EQ(s.command.summary(), s.summary);
        // Only pseudo commands report as unsupported on macOS; every other sampled kind must
        // report support.
        EXPECT_EQ(s.command.isSupportedOnMacOS(), s.command.kind != Command::Kind::pseudo);
    }
    // Counting distinct kinds rather than samples means extra samples of one kind cannot hide an
    // uncovered case; adding a kind needs a new sample and a new count here.
    EXPECT_EQ(kinds.size(), 32u) << "every command case needs a sample";
}

TEST(Command, EmptyTextArgumentIsPresentNotAbsent) {
    // An empty text still gives an argument holding an empty string, while cycleNext has no
    // argument at all, and the description keeps the space after the dispatcher.
    EXPECT_EQ(Command::exec("").configFields(), (CommandFields{"exec", std::string()}));
    EXPECT_EQ(Command::exec("").description(), "exec ");
    EXPECT_EQ(Command::exec("").summary(), "Run: ");
    EXPECT_EQ(Command::toggleSpecialWorkspace("").description(), "togglespecialworkspace ");
    EXPECT_EQ(Command::moveToSpecialWorkspace("").summary(), "Move window to scratchpad ''");
    EXPECT_EQ(Command::cycleNext(false).configFields().argument, std::nullopt);
}

TEST(Command, RatioToken) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<std::pair<double, std::string>> cases = {
        {0.55, "0.55"}, {0.5, "0.5"}, {0.1, "0.1"}, {0.05, "0.05"}, {0.555, "0.56"}, {0.125, "0.13"},
        {1.0, "1.0"}, {0.999, "1.0"}, {0.0, "0.0"}, {-0.0, "0.0"}, {0.29, "0.29"}, {0.9, "0.9"},
        {12.34, "12.34"}, {-0.55, "-0.55"}, {-0.05, "-0.05"}, {-0.004, "0.0"},
        // Not finite, or too large for a whole number of hundredths: a defined text.
        {std::nan(""), "nan"}, {inf, "inf"}, {-inf, "-inf"}, {1e300, "1e+300"}, {-1e300, "-1e+300"},
        {9.3e16, "9.3e+16"},
    };
    // Tokens round to hundredths, half away from zero: 0.555 gives "0.56", 0.125 gives "0.13" and
    // 0.999 gives "1.0". Whole values keep one decimal, and -0.004 rounds to zero and drops its
    // sign.
    for (const auto& [ratio, token] : cases) EXPECT_EQ(Command::ratioToken(ratio), token) << ratio;
    EXPECT_EQ(Command::setMasterRatio(0.5).description(), "layoutmsg mfact 0.5");
    EXPECT_EQ(Command::setMasterRatio(0.05).summary(), "Master-Anteil auf 0.05 setzen");
}

TEST(Command, EqualityAndHashAgree) {
    const std::hash<Command> hash;
    // Canonically equivalent texts: precomposed "é" and "e" + combining acute.
    const Command precomposed = Command::exec("say caf\u00E9");
    const Command decomposed = Command::exec("say cafe\u0301");
    // Text payloads compare after canonical Unicode normalization, so both spellings of the
    // accented word are equal and must hash alike, while letter case still separates "notes" from
    // "Notes".
    EXPECT_EQ(precomposed, decomposed);
    EXPECT_EQ(hash(precomposed), hash(decomposed));
    EXPECT_EQ(Command::toggleSpecialWorkspace("\u00C5"), Command::toggleSpecialWorkspace("A\u030A"));
    EXPECT_NE(Command::toggleSpecialWorkspace("notes"), Command::toggleSpecialWorkspace("Notes"));
    EXPECT_NE(Command::exec("x"), Command::toggleSpecialWorkspace("x"));

    // Ratios compare as numbers, so 0.0 and -0.0 are equal with equal hashes, while a NaN ratio is
    // not even equal to itself.
    EXPECT_EQ(Command::setMasterRatio(0.0), Command::setMasterRatio(-0.0));
    EXPECT_EQ(hash(Command::setMasterRatio(0.0)), hash(Command::setMasterRatio(-0.0)));
    const Command nanRatio = Command::setMasterRatio(std::nan(""));
    EXPECT_FALSE(nanRatio == nanRatio);

    // Fields the kind does not use take no part.
    Command a = Command::moveFocus(Direction::up);
    // b copies a moveFocus command and then changes text, ratio and dx, none of which moveFocus
    // uses, so equality and hash must still match a.
    Command b = a;
    b.text = "ignored";
    b.ratio = std::nan("");
    b.dx = 7;
    EXPECT_EQ(a, b);
    EXPECT_EQ(hash(a), hash(b));
    EXPECT_NE(Command::moveFocus(Direction::up), Command::moveFocus(Direction::down));
    EXPECT_NE(Command::resizeActive(1, 2), Command::resizeActive(2, 1));
    EXPECT_NE(Command::cycleNext(true), Command::rotateMaster(true));

    std::unordered_set<Command> set;
    for (const auto& s : testing::commandSamples()) set.insert(s.command);
    set.insert(decomposed);
    set.insert(precomposed);
    // All sample commands must be pairwise distinct in the set, and the two equivalent exec texts
    // add exactly one more element.
    EXPECT_EQ(set.size(), testing::commandSamples().size() + 1);
}

TEST(Command, DefaultIsTheInertPseudoCommand) {
    // A default-constructed Command must equal Command::pseudo(), and like every pseudo command it
    // is unsupported on macOS.
    EXPECT_EQ(Command{}, Command::pseudo());
    EXPECT_FALSE(Command{}.isSupportedOnMacOS());
}

TEST(FullscreenMode, Tokens) {
    // Fullscreen tokens parse exactly: "0" and "1" are accepted, and a leading space makes the
    // token invalid.
    EXPECT_EQ(fromToken<FullscreenMode>("0"), FullscreenMode::full);
    EXPECT_EQ(fromToken<FullscreenMode>("1"), FullscreenMode::maximize);
    EXPECT_EQ(fromToken<FullscreenMode>(" 1"), std::nullopt);
}

}  // namespace
}  // namespace mosaro
