#pragma once
// The user guide's Markdown, read into a flat list of blocks in one pass over the lines.
// Only a small subset is understood: headings, paragraphs, bullet items, numbered items,
// fenced code, pipe tables and horizontal rules. Inline markup (emphasis, code spans,
// links) stays in the block texts for the renderer. Reading never fails: any text gives
// some blocks.

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/support/EnumTokens.hpp"

namespace mosaro {

struct MarkdownDocument {
    struct Block {
        enum class Kind { heading, paragraph, bullet, numbered, code, table, rule };

        Kind kind = Kind::rule;
        std::int64_t level = 0;  // heading: the number of leading "#", 1 or more
        std::int64_t index = 0;  // numbered: the number as written, not a running count
        // heading, bullet, numbered: the text; paragraph: the trimmed lines joined by single
        // blanks; code: the raw lines between the fences joined by "\n".
        std::string text;
        // table: the rows of trimmed cells, header first, without separator rows; rows may
        // differ in length.
        std::vector<std::vector<std::string>> rows;

        static Block heading(std::int64_t level, std::string text);
        static Block paragraph(std::string text);
        static Block bullet(std::string text);
        static Block numbered(std::int64_t index, std::string text);
        static Block code(std::string text);
        static Block table(std::vector<std::vector<std::string>> rows);
        static Block rule();

        // An identity for list views, built from the kind and the leading text. It is not
        // unique: blocks of one kind with equal leading texts share it. A rule gets a fresh
        // random suffix on every call.
        std::string id() const;

        bool operator==(const Block&) const = default;
    };

    std::vector<Block> blocks;

    // The blocks of a whole Markdown text; the empty text gives none.
    static MarkdownDocument parse(std::string_view markdown);

    bool operator==(const MarkdownDocument&) const = default;
};

template <>
struct EnumTokens<MarkdownDocument::Block::Kind> {
    using Kind = MarkdownDocument::Block::Kind;
    static constexpr std::array<std::pair<Kind, std::string_view>, 7> table{{
        {Kind::heading, "heading"},
        {Kind::paragraph, "paragraph"},
        {Kind::bullet, "bullet"},
        {Kind::numbered, "numbered"},
        {Kind::code, "code"},
        {Kind::table, "table"},
        {Kind::rule, "rule"},
    }};
};

std::ostream& operator<<(std::ostream& os, const MarkdownDocument::Block& block);

}  // namespace mosaro
