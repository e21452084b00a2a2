// The user guide window: the guide compiled into the program is docs/Anleitung.md itself and
// reads without a construct the window cannot draw; a missing or broken guide shows the
// built-in page; the search filter; inline Markdown only where the guide renders it.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTextDocument>
#include <QTextBlock>
#include <QTextCursor>
#include <QTest>
#include <QVBoxLayout>
#include <QTextCharFormat>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/windows/UserGuideWindow.hpp"
#include "core/support/FileIO.hpp"
#include "core/support/Text.hpp"

namespace mosaro::testing {
namespace {

using app::UserGuideLoader;
using app::UserGuideWindow;
using Block = MarkdownDocument::Block;
using Kind = Block::Kind;

// Reads the guide from the source tree named by MOSARO_SOURCE_DIR; a failed read marks the test as
// failed but still returns an empty string, so the caller's comparison fails instead of
// dereferencing an empty optional.
std::string sourceGuide() {
    auto text = fileio::readFile(std::filesystem::path(MOSARO_SOURCE_DIR) / "docs" / "Anleitung.md");
    EXPECT_TRUE(text);
    return text ? *text : std::string();
}

// Every text a block's widget shows, joined.
QString shownText(QWidget* widget) {
    // findChildren searches recursively, so labels nested inside a block's container are all
    // collected, in the order Qt returns them.
    QStringList texts;
    for (QLabel* label : widget->findChildren<QLabel*>()) texts << label->text();
    // A block widget can itself be the label, and findChildren does not include the widget it is
    // called on, so that case is added here.
    if (auto* label = qobject_cast<QLabel*>(widget)) texts << label->text();
    return texts.join(QLatin1Char('\n'));
}

// Owns a file with given bytes under /tmp for the length of one test; the destructor deletes it,
// so each test's guide file goes away even when an assertion returns early.
class TempFile {
public:
    explicit TempFile(const std::string& bytes) {
        // mkstemp replaces the trailing XXXXXX in place, so the pattern has to be a writable
        // array, not a string literal.
        char pattern[] = "/tmp/mosaro-guide-XXXXXX";
        const int fd = mkstemp(pattern);
        // Only the unique name is needed; the descriptor is closed and the file is written again
        // through ofstream, which truncates it.
        if (fd >= 0) ::close(fd);
        path_ = pattern;
        std::ofstream(path_, std::ios::binary) << bytes;
    }
    ~TempFile() { std::filesystem::remove(path_); }
    QString path() const { return QString::fromStdString(path_.string()); }

private:
    std::filesystem::path path_;
};

TEST(UserGuideLoaderTest, TheCompiledGuideIsTheSourceFileAndHasOnlyKnownConstructs) {
    const std::string guide = UserGuideLoader::markdown();
    // Checked first: if the compiled guide were empty or broken the loader would return the
    // built-in page, and every later check would test that page instead of the guide.
    ASSERT_NE(guide, UserGuideLoader::builtInPage());
    EXPECT_EQ(guide, sourceGuide());
    const auto document = MarkdownDocument::parse(guide);
    ASSERT_FALSE(document.blocks.empty());
    EXPECT_EQ(document.blocks.front(), Block::heading(1, "Mosaro – Anleitung"));
    // Markdown the block reader does not know ends up as literal text in a paragraph.
    for (const Block& b : document.blocks) {
        if (b.kind == Kind::heading) {
            EXPECT_LE(b.level, 3) << b;
        }
        // Only paragraph and list text can hold unread markup; headings are checked above, and
        // rules, tables and code blocks are left out.
        if (b.kind != Kind::paragraph && b.kind != Kind::bullet && b.kind != Kind::numbered) continue;
        for (const char* unknown : {"> ", "+ ", "```", "<br", "~~~", "[^"}) {
            EXPECT_FALSE(b.text.starts_with(unknown)) << b;
        }
        // Heading markup that was not read as a heading would stay in the text with its leading
        // '#'.
        EXPECT_FALSE(b.text.starts_with("#")) << b;
    }
}

TEST(UserGuideLoaderTest, AMissingOrBrokenGuideGivesTheBuiltInPage) {
    EXPECT_EQ(UserGuideLoader::builtInPage(),
              "# Anleitung nicht gefunden\n\nDie Datei `Anleitung.md` fehlt in der Installation.\n"
              "Die vollständige Anleitung liegt im Projekt unter `docs/Anleitung.md`.");
    // A path that does not exist gives the built-in page instead of an error.
    EXPECT_EQ(UserGuideLoader::markdown(QStringLiteral("/nonexistent/Anleitung.md")), UserGuideLoader::builtInPage());
    const TempFile latin1(std::string("# F\xfc" "r alle\n"));
    // The single byte 0xFC is not valid UTF-8, so the file counts as broken even though it can be
    // read.
    EXPECT_EQ(UserGuideLoader::markdown(latin1.path()), UserGuideLoader::builtInPage());
    const TempFile fine("# Für alle\n");
    // The same words in UTF-8 come back byte for byte, with the trailing newline kept.
    EXPECT_EQ(UserGuideLoader::markdown(fine.path()), "# Für alle\n");
}

TEST(UserGuideWindowTest, WithoutTheGuideTheWindowShowsTheNotFoundPage) {
    UserGuideWindow window(QStringLiteral("/nonexistent/Anleitung.md"));
    const auto& blocks = window.document().blocks;
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0], Block::heading(1, "Anleitung nicht gefunden"));
    EXPECT_EQ(blocks[1].kind, Kind::paragraph);
    EXPECT_EQ(shownText(window.blockWidget(0)), QStringLiteral("Anleitung nicht gefunden"));
    // The paragraph shows both file names as code spans (in a fixed-pitch font), without
    // the back quotes.
    QTextDocument rendered;
    // The label holds rich text; letting QTextDocument parse it checks what is drawn, not the HTML
    // markup.
    rendered.setHtml(shownText(window.blockWidget(1)));
    const QString plain = rendered.toPlainText();
    EXPECT_EQ(plain, QStringLiteral("Die Datei Anleitung.md fehlt in der Installation. Die vollständige Anleitung liegt im "
                                    "Projekt unter docs/Anleitung.md."));
    // Finds the text and returns the font families of the character just before the cursor's end,
    // which lies inside the match.
    const auto families = [&](const QString& text) {
        QTextCursor cursor = rendered.find(text);
        EXPECT_FALSE(cursor.isNull()) << text.toStdString();
        return cursor.charFormat().fontFamilies().toStringList();
    };
    // Both file names in the font of a code span.
    const QStringList body = families(QStringLiteral("vollständige"));
    // find searches from the start, so this match is the code span after "Datei", not the one
    // inside "docs/Anleitung.md".
    EXPECT_NE(families(QStringLiteral("Anleitung.md")), body);  // the first one
    EXPECT_NE(families(QStringLiteral("docs/Anleitung.md")), body);
}

TEST(UserGuideWindowTest, TheSearchFiltersBlocksIgnoringCaseAndDiacritics) {
    const auto document = MarkdownDocument::parse(
        "# Über Fenster\n"
        "Ein Absatz über Regeln.\n"
        "\n"
        "---\n"
        "| Taste | Wirkung |\n"
        "|---|:--:|\n"
        "| SUPER, Q | Terminal öffnen |\n"
        "- Ein Punkt\n"
        "7. Ein nummerierter Punkt\n"
        "```\n"
        "bind = SUPER, Q, exec\n"
        "```\n");
    // Seven blocks: heading 0, paragraph 1, rule 2, table 3, bullet 4, numbered item 5, code 6.
    ASSERT_EQ(document.blocks.size(), 7u);
    struct Case {
        std::string search;
        std::vector<std::size_t> shown;
    };
    for (const Case& c : std::vector<Case>{
             {"", {0, 1, 2, 3, 4, 5, 6}},
             {"uber", {0, 1}},             // a plain vowel finds its umlaut, in any case
             {"FENSTER", {0}},
             {"terminal", {3}},            // one cell shows the whole table; the rule never
             {"Punkt", {4, 5}},
             {"7", {}},                    // the number of an item is not its text
             {"exec", {6}},
             {" Q", {3, 6}},               // not trimmed
             {"nirgends", {}},
         }) {
        // Indices are into the document's blocks and come back in ascending order; the empty
        // search shows all seven, the rule included.
        EXPECT_EQ(UserGuideWindow::shownBlocks(document, c.search), c.shown) << '"' << c.search << '"';
    }
}

TEST(UserGuideWindowTest, TypingInTheSearchFieldHidesAndClearingShowsEveryBlockAgain) {
    // Four blocks: heading, paragraph, rule, and a second heading "Tasten".
    const TempFile guide("# Fenster\n\nText über Regeln.\n\n---\n\n## Tasten\n");
    UserGuideWindow window(guide.path());
    ASSERT_EQ(window.document().blocks.size(), 4u);
    EXPECT_EQ(window.searchField()->placeholderText(), QStringLiteral("In der Anleitung suchen"));
    window.searchField()->setText(QStringLiteral("regeln"));
    std::vector<bool> hidden;
    for (std::size_t i = 0; i < 4; ++i) hidden.push_back(window.blockWidget(i)->isHidden());
    // "regeln" matches only "Text über Regeln." at index 1; the rule has no text and is hidden
    // along with the headings.
    EXPECT_EQ(hidden, (std::vector<bool>{true, false, true, true}));
    window.searchField()->clear();
    // Clearing the field counts as an empty search, and every block shows again.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_FALSE(window.blockWidget(i)->isHidden()) << i;
}

TEST(UserGuideWindowTest, TheWholeGuideArrivesAfterTheFirstPageIsOnTheScreenInDocumentOrder) {
    UserGuideWindow window;
    const std::size_t total = window.document().blocks.size();
    // More than a first page plus one slice, so the rest arrives in at least two steps after the
    // first page.
    ASSERT_GT(total, UserGuideWindow::firstPageBlocks + UserGuideWindow::sliceBlocks);
    EXPECT_EQ(window.builtBlocks(), UserGuideWindow::firstPageBlocks);
    QCoreApplication::processEvents();
    // Idle event processing alone must not build more blocks while the window has never been
    // drawn.
    EXPECT_EQ(window.builtBlocks(), UserGuideWindow::firstPageBlocks);  // nothing more before it is drawn
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    (void)window.grab();  // drawn now, whatever else the event loop is busy with
    // Waits up to 60000 ms for the slices to finish.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.builtBlocks() == total; }, 60000));
    // In the page's layout in document order, the closing stretch last.
    auto* page = window.findChild<QWidget*>(QStringLiteral("guidePage"));
    ASSERT_NE(page, nullptr);
    auto* stack = qobject_cast<QVBoxLayout*>(page->layout());
    ASSERT_NE(stack, nullptr);
    // One layout item for each block plus the closing stretch.
    ASSERT_EQ(stack->count(), static_cast<int>(total) + 1);
    for (std::size_t i = 0; i < total; ++i) EXPECT_EQ(stack->itemAt(static_cast<int>(i))->widget(), window.blockWidget(i)) << i;
    EXPECT_NE(stack->itemAt(static_cast<int>(total))->spacerItem(), nullptr);
}

TEST(UserGuideWindowTest, ASearchBeforeTheRestHasArrivedLooksThroughTheWholeGuide) {
    UserGuideWindow window;
    const std::size_t last = window.document().blocks.size() - 1;
    const std::string lastText = window.document().blocks[last].text;
    ASSERT_FALSE(lastText.empty());
    window.searchField()->setText(QString::fromStdString(lastText));
    // The search must cover blocks not yet built, so all of them, up to and including the last,
    // are built at once.
    EXPECT_EQ(window.builtBlocks(), last + 1);
    EXPECT_FALSE(window.blockWidget(last)->isHidden());
    // The first block is the guide's title, which does not contain the last block's text.
    EXPECT_TRUE(window.blockWidget(0)->isHidden());
}

TEST(UserGuideWindowTest, InlineMarkupIsRenderedInParagraphsAndLiteralInHeadingsTablesAndCode) {
    // Five blocks: heading, paragraph, one-column table, code block, and a numbered item starting
    // at 7.
    const TempFile guide("# Ein *kursiver* Titel\n\nEin *kursiver* Absatz <Taste>.\n\n| *a* |\n|---|\n| b |\n\n```\n*x*\n```\n\n7. erster\n");
    UserGuideWindow window(guide.path());
    ASSERT_EQ(window.document().blocks.size(), 5u);
    EXPECT_EQ(shownText(window.blockWidget(0)), QStringLiteral("Ein *kursiver* Titel"));
    EXPECT_TRUE(shownText(window.blockWidget(2)).contains(QStringLiteral("*a*")));
    EXPECT_TRUE(shownText(window.blockWidget(3)).contains(QStringLiteral("*x*")));
    // The item's number is shown even though the search does not match it.
    EXPECT_TRUE(shownText(window.blockWidget(4)).startsWith(QStringLiteral("7.")));

    QTextDocument paragraph;
    paragraph.setHtml(shownText(window.blockWidget(1)));
    // "<Taste>" reaches the plain text as typed, so the paragraph's text is escaped before it is
    // handed over as HTML.
    EXPECT_EQ(paragraph.toPlainText(), QStringLiteral("Ein kursiver Absatz <Taste>."));
    QTextCursor cursor = paragraph.find(QStringLiteral("kursiver"));
    ASSERT_FALSE(cursor.isNull());
    EXPECT_TRUE(cursor.charFormat().fontItalic());
    // The italics end with the closing asterisk and do not carry over to the rest of the
    // paragraph.
    EXPECT_FALSE(paragraph.find(QStringLiteral("Absatz")).charFormat().fontItalic());
}

}  // namespace
}  // namespace mosaro::testing
