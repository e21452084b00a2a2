/*
 * Checks MarkdownDocument::parse against tables of small inputs and the blocks each must yield,
 * and checks Block::id against fixed strings. Each TEST builds a list of Case entries and hands it
 * to expectAll, which parses every input and compares the whole block list. The cases fix the edge
 * behaviour of headings, rules, bullets, numbered items, paragraphs, pipe tables and fenced code,
 * including line endings, trimming and the 64-bit limit on list indices.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/guide/MarkdownDocument.hpp"

namespace mosaro {
namespace {

using Block = MarkdownDocument::Block;
using Blocks = std::vector<Block>;

// One input text and the exact block sequence it must parse to.
struct Case {
    // Printed with a failing comparison, so each case can be told apart inside one TEST.
    const char* what;
    std::string markdown;
    Blocks expected;
};

// Compares whole block vectors, so an extra, missing or reordered block fails the case as surely
// as a wrong one.
void expectAll(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        EXPECT_EQ(MarkdownDocument::parse(c.markdown).blocks, c.expected) << c.what;
    }
}

// Level has no upper cap (seven hashes give 7), and only the first blank after a bullet marker is
// consumed. "- " trims to "-", so it is no bullet and falls back to a paragraph.
TEST(MarkdownDocument, HeadingsRulesAndBullets) {
    expectAll({
        {"empty text", "", {}},
        {"only blank lines", "\n  \n\t\n", {}},
        {"seven hashes give level 7", "####### x", {Block::heading(7, "x")}},
        {"no blank needed after the hashes", "#word", {Block::heading(1, "word")}},
        {"a lone hash", "#", {Block::heading(1, "")}},
        {"heading text trimmed, inner hashes kept",
         "  ##   Titel # mit Raute  ",
         {Block::heading(2, "Titel # mit Raute")}},
        {"three hyphens", "---", {Block::rule()}},
        {"four hyphens", "----", {Block::rule()}},
        {"three asterisks swallow the rest", "***fett***", {Block::rule()}},
        {"hyphen bullet", "- Wort", {Block::bullet("Wort")}},
        {"asterisk bullet", "* Wort", {Block::bullet("Wort")}},
        {"further blanks stay in a bullet", "-   Wort", {Block::bullet("  Wort")}},
        {"an empty bullet is a paragraph", "- ", {Block::paragraph("-")}},
        {"a plus is no bullet", "+ Wort", {Block::paragraph("+ Wort")}},
    });
}

// The index is read as a signed 64-bit integer exactly as written, never renumbered. Only a single
// space after the dot counts as the separator, and a value one past the 64-bit maximum makes the
// line plain text.
TEST(MarkdownDocument, NumberedItemsNeedAnIntegerDotAndBlank) {
    expectAll({
        {"one digit", "1. eins", {Block::numbered(1, "eins")}},
        {"two digits", "12. zwölf", {Block::numbered(12, "zwölf")}},
        {"index as written, not counted", "7. a\n7. b", {Block::numbered(7, "a"), Block::numbered(7, "b")}},
        {"plus sign accepted", "+3. x", {Block::numbered(3, "x")}},
        {"minus sign gives a negative index", "-2. x", {Block::numbered(-2, "x")}},
        {"further blanks stay", "4.  x", {Block::numbered(4, " x")}},
        {"dot at the end", "5.", {Block::paragraph("5.")}},
        {"decimal number", "1.5 foo", {Block::paragraph("1.5 foo")}},
        {"word before the number", "Kapitel 3. x", {Block::paragraph("Kapitel 3. x")}},
        {"no blank after the dot", "3.x", {Block::paragraph("3.x")}},
        {"tab after the dot", "3.\tx", {Block::paragraph("3.\tx")}},
        {"too large for 64 bits", "9223372036854775808. x", {Block::paragraph("9223372036854775808. x")}},
        {"largest 64-bit number", "9223372036854775807. x", {Block::numbered(9223372036854775807, "x")}},
    });
}

// Lines are trimmed and joined with one blank. CR, LF, U+2028 and U+2029 each end a line on their
// own, so CR LF yields an empty line between, which splits paragraphs; a doubled separator splits
// too.
TEST(MarkdownDocument, ParagraphsJoinTrimmedLinesUntilABlankOrAnotherBlock) {
    expectAll({
        {"three lines one paragraph", "  eins \nzwei\n\tdrei  ", {Block::paragraph("eins zwei drei")}},
        {"blank line splits", "a\n\nb", {Block::paragraph("a"), Block::paragraph("b")}},
        {"CRLF gives one paragraph per line",
         "a\r\nb\r\nc",
         {Block::paragraph("a"), Block::paragraph("b"), Block::paragraph("c")}},
        {"lone CR and the Unicode separators end lines too",
         "a\rb\u2028\u2028c\u2029\u2029d",
         {Block::paragraph("a b"), Block::paragraph("c"), Block::paragraph("d")}},
        {"a heading ends the paragraph",
         "a\n# T\nb",
         {Block::paragraph("a"), Block::heading(1, "T"), Block::paragraph("b")}},
        {"a rule ends the paragraph", "a\n---", {Block::paragraph("a"), Block::rule()}},
    });
}

// The alignment row is dropped rather than kept as a row. A line counts as a table line only when,
// trimmed, it both starts and ends with a bar. Rows made only of empty cells are dropped as
// separators without splitting the table.
TEST(MarkdownDocument, PipeTables) {
    expectAll({
        {"two rows with an alignment row",
         "| Taste | Wirkung |\n|---|:--:|\n| a | b |",
         {Block::table({{"Taste", "Wirkung"}, {"a", "b"}})}},
        // CR LF leaves an empty line between two lines, and an empty line ends a table.
        {"CRLF lines split a table",
         "| a | b |\r\n|---|---|\r\n| c | d |\r\n",
         {Block::table({{"a", "b"}}), Block::table({{"c", "d"}})}},
        {"empty cells kept, rows may differ", "|a||\n| b |", {Block::table({{"a", ""}, {"b"}})}},
        {"empty-cell row and lone bar are separators", "| a |\n| |\n|\n| b |", {Block::table({{"a"}, {"b"}})}},
        {"a separator does not split a table",
         "| a |\n|---|\n| b |\n|:-:|\n| c |",
         {Block::table({{"a"}, {"b"}, {"c"}})}},
        {"a blank line does", "| a |\n\n| b |", {Block::table({{"a"}}), Block::table({{"b"}})}},
        {"no closing bar is plain text", "| a | b", {Block::paragraph("| a | b")}},
        {"bar only in the middle is plain text", "a | b", {Block::paragraph("a | b")}},
        {"paragraph first, then the table", "Text\n| a |", {Block::paragraph("Text"), Block::table({{"a"}})}},
        {"table first, then the paragraph", "| a |\nText", {Block::table({{"a"}}), Block::paragraph("Text")}},
        {"indented table line", "   | a |  ", {Block::table({{"a"}})}},
    });
}

// Inside a fence nothing is trimmed or parsed, blank lines included. The info word after the
// opening backticks is not part of the code, and a fence left open runs to the end of the text.
TEST(MarkdownDocument, FencedCodeKeepsRawLines) {
    expectAll({
        {"lines that look like blocks are code",
         "```conf\n  # h\n- b\n| t |\n\n1. n\n```",
         {Block::code("  # h\n- b\n| t |\n\n1. n")}},
        {"paragraph before the code", "Text\n```\nx\n```", {Block::paragraph("Text"), Block::code("x")}},
        {"table before the code", "| a |\n```\nx\n```", {Block::table({{"a"}}), Block::code("x")}},
        {"indented fences", "  ```\nx\n   ```  \nnach", {Block::code("x"), Block::paragraph("nach")}},
        {"empty fence", "```\n```", {Block::code("")}},
        {"CRLF inside code", "```\r\na\r\n```", {Block::code("\na\n")}},
        {"unclosed fence keeps its lines", "Text\n```\nx\ny", {Block::paragraph("Text"), Block::code("x\ny")}},
    });
}

// Ids take a kind prefix and the first 48 characters of the text. The paragraph, bullet and code
// forms append the text's length in characters, while the numbered form appends none and, for
// index -3, carries no minus sign.
TEST(MarkdownDocument, IdentityFromKindAndLeadingText) {
    const std::string fifty(50, 'x');
    const std::string first48(48, 'x');
    EXPECT_EQ(Block::heading(2, "Titel").id(), "h2-Titel");
    EXPECT_EQ(Block::paragraph(fifty).id(), "p-" + first48 + "-50");
    EXPECT_EQ(Block::bullet("ü").id(), "b-ü-1");
    EXPECT_EQ(Block::numbered(-3, fifty).id(), "n-3-" + first48);
    EXPECT_EQ(Block::code("a\nb").id(), "c-a\nb-3");
    // Tables use the row count and the first row's cells run together: two rows with first row
    // {"a","b"} give "t-2-ab".
    EXPECT_EQ(Block::table({{"a", "b"}, {"c"}}).id(), "t-2-ab");
    EXPECT_EQ(Block::table({}).id(), "t-0-");
    // Characters, not bytes: 48 flags are 48 characters of 8 bytes each.
    std::string flags;
    // 50 flags are 400 bytes, so the 48-character prefix is the first 384 bytes and the suffix is
    // 50, not 400.
    for (int i = 0; i < 50; ++i) flags += "🇩🇪";
    EXPECT_EQ(Block::paragraph(flags).id(), "p-" + flags.substr(0, 48 * 8) + "-50");

    const std::string rule = Block::rule().id();
    // Three prefix characters plus 36 for a UUID in its 8-4-4-4-12 form.
    ASSERT_EQ(rule.size(), 3u + 36u);
    EXPECT_TRUE(rule.starts_with("hr-"));
    EXPECT_EQ(rule.find_first_not_of("0123456789ABCDEF-", 3), std::string::npos) << rule;
    // Offset 14 of a UUID is its version digit, so the id is a version-4, random UUID.
    EXPECT_EQ(rule[3 + 14], '4') << rule;
    // Two rules get different ids, so a rule's id depends on no content and is fresh on each call.
    EXPECT_NE(Block::rule().id(), rule);
}

}  // namespace
}  // namespace mosaro
