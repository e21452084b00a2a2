/*
 * Parses the guide's Markdown line by line with a Reader. The Reader holds at most one pending
 * paragraph or table plus the lines of an open code fence, and emits a block whenever another
 * construct begins or the input ends. Lines are classified in a fixed order: fence, code content,
 * table row, blank, rule, heading, bullet, numbered item, paragraph text. The factories fill only
 * the fields their kind uses, and id builds a list-view identity from the kind, a grapheme prefix
 * and sometimes the text length.
 */
#include "core/guide/MarkdownDocument.hpp"

#include <fmt/format.h>

#include <random>
#include <utility>

#include "core/support/Numbers.hpp"
#include "core/support/Text.hpp"

namespace mosaro {

namespace {

using Block = MarkdownDocument::Block;
using Kind = Block::Kind;

// How many characters of a block's text its identity carries.
constexpr std::size_t idPrefixLength = 48;

std::string leading(std::string_view text) { return std::string(text::graphemePrefix(text, idPrefixLength)); }

// Appending the grapheme count separates texts that share their first 48 characters but differ in
// length: a paragraph "Hallo" gives "p-Hallo-5".
std::string withLength(std::string_view tag, std::string_view text) {
    return fmt::format("{}{}-{}", tag, leading(text), text::graphemeCount(text));
}

// A random (version 4) UUID in upper-case hexadecimal, 8-4-4-4-12.
std::string randomUUID() {
    thread_local std::mt19937_64 engine{std::random_device{}()};
    std::uniform_int_distribution<std::uint64_t> any;
    // The masks make the third group start with 4 and the fourth group start with 8, 9, A or B,
    // which are the version and variant marks of a version 4 UUID.
    const std::uint64_t high = (any(engine) & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull;
    const std::uint64_t low = (any(engine) & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;
    return fmt::format("{:08X}-{:04X}-{:04X}-{:04X}-{:012X}", high >> 32, (high >> 16) & 0xFFFF, high & 0xFFFF,
                       low >> 48, low & 0xFFFFFFFFFFFFull);
}

// The cells of a table line (trimmed, beginning and ending with "|"): the trimmed pieces
// between the first and the last "|".
std::vector<std::string> cellsOf(std::string_view line) {
    std::vector<std::string> cells;
    // For "| a | b |" this yields "a" and "b", and a line "||" yields one empty cell.
    std::size_t start = line.find('|') + 1;
    while (true) {
        const std::size_t bar = line.find('|', start);
        if (bar == std::string_view::npos) break;  // the piece after the last "|" is dropped
        cells.push_back(text::trim(line.substr(start, bar - start)));
        start = bar + 1;
    }
    return cells;
}

// A separator row has no cell with a character other than "-" and ":"; a row of empty
// cells, or no cells at all, counts as one.
bool isSeparatorRow(const std::vector<std::string>& cells) {
    for (const std::string& cell : cells) {
        // "---" and ":--:" contain nothing else, so the row "|---|:--:|" under a header is
        // dropped.
        if (cell.find_first_not_of("-:") != std::string::npos) return false;
    }
    return true;
}

// "7. text": a decimal integer with an optional sign before the first ".", then one blank.
std::optional<std::pair<std::int64_t, std::string>> numberedItem(std::string_view line) {
    const std::size_t dot = line.find('.');
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    const auto number = numbers::parseInt64(line.substr(0, dot));
    if (!number) return std::nullopt;
    // Exactly one blank is consumed: "12. Text" gives (12, "Text"), while "1.5 mm" and a bare "3."
    // fall through to paragraph text.
    if (dot + 1 >= line.size() || line[dot + 1] != ' ') return std::nullopt;
    return std::pair{*number, std::string(line.substr(dot + 2))};
}

class Reader {
  public:
    std::vector<Block> blocks;

    void read(std::string_view markdown) {
        for (const std::string& line : text::splitLines(markdown)) take(line);
        // At most one of paragraph and table can be pending here, because starting one flushes the
        // other, so the order of these two calls does not change the result.
        emitParagraph();
        emitTable();
        // An unclosed fence keeps its lines rather than dropping the rest of the text.
        if (inCode) emitCode();
    }

  private:
    std::vector<std::string> paragraph;
    std::vector<std::vector<std::string>> table;
    std::vector<std::string> code;
    bool inCode = false;

    void emitParagraph() {
        if (paragraph.empty()) return;
        blocks.push_back(Block::paragraph(text::joined(paragraph, " ")));
        paragraph.clear();
    }

    void emitTable() {
        if (table.empty()) return;
        blocks.push_back(Block::table(std::move(table)));
        table.clear();
    }

    void emitCode() {
        // Unlike the other emitters, this one has no emptiness check, so a pair of fences yields a
        // code block even when no lines lie between them.
        blocks.push_back(Block::code(text::joined(code, "\n")));
        code.clear();
    }

    void take(const std::string& line) {
        const std::string_view t = text::trimView(line);
        // The fence test comes before the code test, so an indented fence also closes an open
        // block. Any text after the backticks, such as a language name, is discarded.
        if (t.starts_with("```")) {
            if (inCode) {
                emitCode();
            } else {
                emitParagraph();
                emitTable();
            }
            inCode = !inCode;
            return;
        }
        if (inCode) {
            code.push_back(line);
            return;
        }
        // A table row flushes a pending paragraph but not the table, so consecutive rows
        // accumulate into one block.
        if (t.starts_with('|') && t.ends_with('|')) {
            emitParagraph();
            std::vector<std::string> cells = cellsOf(t);
            if (!isSeparatorRow(cells)) table.push_back(std::move(cells));
            return;
        }
        emitTable();
        if (t.empty()) {
            emitParagraph();
        } else if (t.starts_with("---") || t.starts_with("***")) {
            emitParagraph();
            blocks.push_back(Block::rule());
        } else if (t.starts_with('#')) {
            emitParagraph();
            // A line of only hashes gives npos, which is clamped to the size: "###" is a level-3
            // heading with empty text, and "#Title" needs no blank.
            const std::size_t hashes = std::min(t.find_first_not_of('#'), t.size());
            blocks.push_back(Block::heading(static_cast<std::int64_t>(hashes), text::trim(t.substr(hashes))));
        } else if (t.starts_with("- ") || t.starts_with("* ")) {
            emitParagraph();
            blocks.push_back(Block::bullet(std::string(t.substr(2))));
        } else if (auto item = numberedItem(t)) {
            emitParagraph();
            blocks.push_back(Block::numbered(item->first, std::move(item->second)));
        } else {
            // Paragraph lines are stored trimmed and later joined by single blanks, so "a" and "b"
            // on consecutive lines give "a b".
            paragraph.emplace_back(t);
        }
    }
};

}  // namespace

Block Block::heading(std::int64_t level, std::string text) {
    Block b;
    b.kind = Kind::heading;
    b.level = level;
    b.text = std::move(text);
    return b;
}

Block Block::paragraph(std::string text) {
    Block b;
    b.kind = Kind::paragraph;
    b.text = std::move(text);
    return b;
}

Block Block::bullet(std::string text) {
    Block b;
    b.kind = Kind::bullet;
    b.text = std::move(text);
    return b;
}

Block Block::numbered(std::int64_t index, std::string text) {
    Block b;
    b.kind = Kind::numbered;
    b.index = index;
    b.text = std::move(text);
    return b;
}

Block Block::code(std::string text) {
    Block b;
    b.kind = Kind::code;
    b.text = std::move(text);
    return b;
}

Block Block::table(std::vector<std::vector<std::string>> rows) {
    Block b;
    b.kind = Kind::table;
    b.rows = std::move(rows);
    return b;
}

Block Block::rule() { return Block{}; }

std::string Block::id() const {
    switch (kind) {
        case Kind::heading:
            // Headings use their full text and no length. Numbered items use the index and the
            // prefix, and tables use the row count and the first row's cells concatenated.
            return fmt::format("h{}-{}", level, text);
        case Kind::paragraph:
            return withLength("p-", text);
        case Kind::bullet:
            return withLength("b-", text);
        case Kind::numbered:
            return fmt::format("n{}-{}", index, leading(text));
        case Kind::code:
            return withLength("c-", text);
        case Kind::table: {
            std::string first;
            if (!rows.empty()) first = text::joined(rows.front(), "");
            return fmt::format("t-{}-{}", rows.size(), first);
        }
        case Kind::rule:
            return "hr-" + randomUUID();
    }
    return {};
}

MarkdownDocument MarkdownDocument::parse(std::string_view markdown) {
    Reader reader;
    reader.read(markdown);
    return MarkdownDocument{std::move(reader.blocks)};
}

std::ostream& operator<<(std::ostream& os, const MarkdownDocument::Block& block) {
    // After the kind come the fields that kind uses, in parentheses, with each table row in
    // brackets; a rule prints the kind alone.
    os << block.kind;
    switch (block.kind) {
        case Kind::heading:
            return os << "(" << block.level << ", \"" << block.text << "\")";
        case Kind::numbered:
            return os << "(" << block.index << ", \"" << block.text << "\")";
        case Kind::paragraph:
        case Kind::bullet:
        case Kind::code:
            return os << "(\"" << block.text << "\")";
        case Kind::table: {
            os << "(";
            for (const auto& row : block.rows) os << "[" << text::joined(row, " | ") << "]";
            return os << ")";
        }
        case Kind::rule:
            return os;
    }
    return os;
}

}  // namespace mosaro
