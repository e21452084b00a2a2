// Fuzzes the guide's Markdown reader: any bytes give blocks without a crash, and every block
// keeps the shape its kind promises.

#include "core/guide/MarkdownDocument.hpp"
#include "fuzz/FuzzSupport.hpp"

using namespace mosaro;
using fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The fuzzer's bytes are viewed as text without a copy, so the parser must take any byte
    // sequence, including empty input and text that is not UTF-8.
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const MarkdownDocument document = MarkdownDocument::parse(input);
    // The input is quoted once here, so that every failed check below reports the whole input that
    // caused it.
    const std::string shown = fuzz::quoted(input);
    using Kind = MarkdownDocument::Block::Kind;
    for (const auto& block : document.blocks) {
        // The id is computed for every block, so id() is exercised on each kind, not only on the
        // rules checked below.
        const std::string id = block.id();
        switch (block.kind) {
            case Kind::heading:
                check(block.level >= 1, "heading level at least 1", shown);
                break;
            case Kind::paragraph:
                check(!block.text.empty(), "paragraph not empty", shown);
                check(block.text.find_first_of("\r\n") == std::string::npos, "paragraph on one line", shown);
                break;
            case Kind::table:
                check(!block.rows.empty(), "table has rows", shown);
                for (const auto& row : block.rows) {
                    bool content = false;
                    // A row has content when at least one cell holds a character other than '-' or
                    // ':'. A cell such as "---" or ":--:" does not count, and neither does an
                    // empty cell. A row made only of such cells is the table's separator line and
                    // must not survive as a row.
                    for (const auto& cell : row) content = content || cell.find_first_not_of("-:") != std::string::npos;
                    check(content, "no separator row in a table", shown);
                }
                break;
            case Kind::rule:
                // 39 is the 3 characters of "hr-" plus 36, the length of a UUID in its usual
                // hyphenated text form.
                check(id.size() == 39 && id.starts_with("hr-"), "rule id is hr- and a UUID", shown);
                break;
            default:
                break;
        }
    }
    return 0;
}
