/*
 * Checks both directions of WorkspaceTarget's text form. parse must turn each accepted spelling
 * into the expected target and return an empty result for each refused one, and description must
 * write text that parse reads back to an equal value. The last test checks that equality depends
 * on the kind and the payload, and that hashing agrees with it.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "core/dispatch/WorkspaceTarget.hpp"

namespace mosaro {
namespace {

using WT = WorkspaceTarget;

// Index text may have leading zeros and surrounding spaces, tabs, U+00A0 or U+3000. Relative text
// takes an optional e, R or m prefix before its sign, so "-0" and "+0" both give relative(0). The
// keywords match in any case. A bare "special" or "special:" gives the name magic, and a given
// name is lowercased with its inner spaces kept.
TEST(WorkspaceTargetParse, AcceptedForms) {
    struct Case { const char* text; WT expected; };
    const std::vector<Case> cases{
        {" 3\t", WT::index(3)},         {"007", WT::index(7)},
        {"-0", WT::relative(0)},        {"+0", WT::relative(0)},
        {"+1", WT::relative(1)},        {"e+1", WT::relative(1)},
        {"R+1", WT::relative(1)},       {"m+1", WT::relative(1)},
        {"-1", WT::relative(-1)},       {"e-2", WT::relative(-2)},
        {"e+0", WT::relative(0)},       {"PREV", WT::previous()},
        {"Prev", WT::previous()},       {"previous", WT::previous()},
        {"special", WT::special("magic")}, {"special:", WT::special("magic")},
        {"Special:Scratch", WT::special("scratch")}, {"special:a b", WT::special("a b")},
        {"\u00A09\u3000", WT::index(9)},
        {"e-9223372036854775808", WT::relative(INT64_MIN)},
        {"9223372036854775807", WT::index(INT64_MAX)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WT::parse(c.text), c.expected) << c.text;
    }
}

// The numeric limits sit one past the int64 range, since INT64_MAX and INT64_MIN are accepted
// above. Index 0, a lone sign, inner spaces, a trailing newline and decimals are refused.
TEST(WorkspaceTargetParse, RefusedForms) {
    for (const char* text : {"", "   ", "0", "007x", "+", "e+", "x+1", "ee+1", "e + 1", "1+2", "e+1x", "r-+1",
                             "previously", "-", "9223372036854775808", "e+9223372036854775808", "1\n", "3.5"}) {
        EXPECT_FALSE(WT::parse(text)) << text;
    }
}

TEST(WorkspaceTargetDescription, CanonicalTextsRoundTrip) {
    EXPECT_EQ(WT::index(3).description(), "3");
    EXPECT_EQ(WT::relative(-2).description(), "e-2");
    EXPECT_EQ(WT::relative(2).description(), "e+2");
    EXPECT_EQ(WT::relative(0).description(), "e+0");
    EXPECT_EQ(WT::previous().description(), "previous");
    EXPECT_EQ(WT::special("magic").description(), "special:magic");
    for (const WT& t : {WT::index(1), WT::index(INT64_MAX), WT::relative(INT64_MIN), WT::relative(INT64_MAX),
                        WT::relative(0), WT::previous(), WT::special("scratch"), WT::special("a b")}) {
        EXPECT_EQ(WT::parse(t.description()), t) << t;
    }
}

// special("a") and special("A") differ even though parse lowercases names, so equality compares
// the stored payload. The set keeps three values because both index(1) collapse into one.
TEST(WorkspaceTargetEquality, CaseAndPayloadDecideAndHashAgrees) {
    EXPECT_NE(WT::index(1), WT::relative(1));
    EXPECT_NE(WT::special("a"), WT::special("A"));
    std::unordered_set<WT> set{WT::index(1), WT::index(1), WT::previous(), WT::special("x")};
    EXPECT_EQ(set.size(), 3u);
}

}  // namespace
}  // namespace mosaro
