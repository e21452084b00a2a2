/*
 * Tests the JSON value type: decoding into distinct kinds, the checked accessors, refusal of
 * malformed or overly deep input, and encoding to sorted compact and pretty text. Decoding keeps
 * integers apart from floating-point numbers, and equality compares kind as well as value, which
 * lets the round-trip checks use plain ==.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/mcp/JSONValue.hpp"

namespace mosaro {
namespace {

TEST(JSONValue, DecodesEachKindAndKeepsIntApartFromDouble) {
    const auto v = JSONValue::decode(R"( {"b":true,"i":3,"d":3.5,"w":3.0,"s":"x/y","a":[1,null],"o":{}} )");
    ASSERT_TRUE(v);
    EXPECT_EQ((*v)["b"]->kind(), JSONValue::Kind::boolean);
    EXPECT_EQ((*v)["i"]->kind(), JSONValue::Kind::integer);
    EXPECT_EQ((*v)["d"]->kind(), JSONValue::Kind::floating);
    EXPECT_EQ((*v)["s"]->kind(), JSONValue::Kind::string);
    EXPECT_EQ((*v)["a"]->kind(), JSONValue::Kind::array);
    EXPECT_EQ((*v)["o"]->kind(), JSONValue::Kind::object);
    EXPECT_TRUE((*(*v)["a"]->ifArray())[1].isNull());
    // Equality requires the same kind: integer 1 is not double 1.0, true is not 1, and NaN never
    // equals NaN.
    EXPECT_NE(JSONValue(std::int64_t{1}), JSONValue(1.0));
    EXPECT_NE(JSONValue(true), JSONValue(1));
    EXPECT_NE(JSONValue(std::nan("")), JSONValue(std::nan("")));
    // Numbers beyond int64 stay numbers, as doubles.
    EXPECT_EQ(JSONValue::decode("9223372036854775807")->kind(), JSONValue::Kind::integer);
    EXPECT_EQ(JSONValue::decode("-9223372036854775808")->kind(), JSONValue::Kind::integer);
    EXPECT_EQ(JSONValue::decode("9223372036854775808")->kind(), JSONValue::Kind::floating);
    EXPECT_EQ(JSONValue::decode("18446744073709551616")->kind(), JSONValue::Kind::floating);
}

TEST(JSONValue, AccessorsNeverCastOutOfRange) {
    struct Case {
        JSONValue value;
        std::optional<std::int64_t> expected;
    };
    // intValue accepts a double only when it is integral and inside int64, so −0.0 gives 0.
    // Fractions, 2^63 as a double, infinity and NaN give nullopt, and strings and booleans never
    // convert.
    const Case cases[] = {
        {JSONValue(3.0), 3},
        {JSONValue(-0.0), 0},
        {JSONValue(3.5), std::nullopt},
        {JSONValue(1e300), std::nullopt},
        {JSONValue(9223372036854775808.0), std::nullopt},
        {JSONValue(std::numeric_limits<double>::infinity()), std::nullopt},
        {JSONValue(std::nan("")), std::nullopt},
        {JSONValue("3"), std::nullopt},
        {JSONValue(true), std::nullopt},
        {JSONValue(std::int64_t{-7}), -7},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value.intValue(), c.expected) << c.value;
    EXPECT_EQ(JSONValue("a").stringValue(), "a");
    EXPECT_EQ(JSONValue(1).stringValue(), std::nullopt);
    EXPECT_EQ(JSONValue(false).boolValue(), false);
    EXPECT_EQ(JSONValue(0).boolValue(), std::nullopt);
    const JSONValue array = JSONValue::Array{JSONValue(1)};
    // Lookup by key works only on objects. On an array the key "0" does not index, and on a string
    // the result is nullptr.
    EXPECT_EQ(array["0"], nullptr);
    EXPECT_EQ(JSONValue("k")["k"], nullptr);
}

TEST(JSONValue, RefusesWhatIsNotJSON) {
    // Trailing content after one value, numbers that overflow a double, the NaN literal, malformed
    // UTF-8 and surrogates in strings are all refused, as are embedded NULs.
    const std::string refused[] = {
        "",
        "not json",
        "{\"a\":1",
        "[1,]",
        "{} {}",
        "1e400",
        "\"\xff\"",                 // invalid UTF-8 inside a string
        "\"\xc3\"",                 // truncated sequence
        "\"\xed\xa0\x80\"",         // encoded surrogate
        "\"\\ud800\"",              // lone surrogate escape
        "NaN",
        std::string("{}\0", 3),    // a NUL byte is not JSON, wherever it stands
        std::string("{\"a\":1}\0{\"b\":2}", 15),
        std::string(100000, '['),   // far beyond the depth limit: answered, not a crash
        std::string(100000, '[') + std::string(100000, ']'),
        std::string(50000, '[') + "{\"a\":" + std::string(50000, '[') + std::string(50000, ']') + "}" +
            std::string(50000, ']'),
        std::string(JSONValue::maxDepth + 1, '[') + std::string(JSONValue::maxDepth + 1, ']'),
    };
    // Each refused input gives an empty result. The message prints only 40 characters because some
    // inputs are 100000 brackets long.
    for (const auto& text : refused) EXPECT_FALSE(JSONValue::decode(text)) << text.substr(0, 40);
    // maxDepth nested arrays is the deepest input accepted, while one more level is refused, so
    // the limit is inclusive.
    const std::string deepest = std::string(JSONValue::maxDepth, '[') + std::string(JSONValue::maxDepth, ']');
    EXPECT_TRUE(JSONValue::decode(deepest));
    // Whitespace around the value, including CR and LF, is allowed, and non-ASCII text passes
    // through.
    EXPECT_TRUE(JSONValue::decode(" \t\n{\"ü\":\"\xe2\x80\x94\"}\r\n "));
}

TEST(JSONValue, EncodesSortedCompactAndPretty) {
    const JSONValue v = JSONValue::Object{
        {"z", JSONValue::Object{{"b", 1}, {"a", JSONValue::Array{JSONValue(0.5), JSONValue()}}}},
        {"path", "/Users/a/b"},
        {"text", "line\nbreak — ü"},
        {"Z", true},
    };
    // Keys are ordered by bytes, so "Z" precedes the lowercase keys. Slashes and non-ASCII
    // characters stay unescaped, while the newline becomes \n.
    EXPECT_EQ(v.encodedLine(),
              R"({"Z":true,"path":"/Users/a/b","text":"line\nbreak — ü","z":{"a":[0.5,null],"b":1}})");
    EXPECT_EQ(v.prettyString(),
              "{\n  \"Z\": true,\n  \"path\": \"/Users/a/b\",\n  \"text\": \"line\\nbreak — ü\",\n"
              "  \"z\": {\n    \"a\": [\n      0.5,\n      null\n    ],\n    \"b\": 1\n  }\n}");
    // An integral double keeps its ".0", so decoding it again yields the floating kind; the round
    // trip below depends on that.
    EXPECT_EQ(JSONValue(1.0).encodedLine(), "1.0");
    EXPECT_EQ(JSONValue(0.55).encodedLine(), "0.55");
    // Round trip keeps the kinds.
    EXPECT_EQ(JSONValue::decode(v.encodedLine()), v);
}

TEST(JSONValue, WholeAnswerIsNullWhenANumberIsNotFinite) {
    const JSONValue v = JSONValue::Object{{"ok", 1}, {"deep", JSONValue::Array{JSONValue(std::nan(""))}}};
    // One non-finite number anywhere, here a NaN inside a nested array, turns the entire encoding
    // into null, not just that element.
    EXPECT_EQ(v.encodedLine(), "null");
    EXPECT_EQ(v.prettyString(), "null");
    EXPECT_EQ(JSONValue(-std::numeric_limits<double>::infinity()).encodedLine(), "null");
}

}  // namespace
}  // namespace mosaro
