// What the configuration editor writes reads back as written. A value ending in "{" used
// to be written bare, and the parser took the line for a section header: the value was
// lost and so was every later setting of the section.

#include <gtest/gtest.h>

#include "core/config/ConfigParser.hpp"
#include "core/config/ConfigTextEditor.hpp"

namespace mosaro {
namespace {

using Editor = ConfigTextEditor;

const std::string fileText =
    "general {\n"
    "    config_editor = vim   # Editor\n"
    "    gaps_in = 3\n"
    "}\n"
    "decoration {\n"
    "    rounding = 4\n"
    "}\n"
    "keybinds {\n"
    "}\n";

// Keys whose reader removes one pair of quotes: the value goes in double quotes when bare
// it would not read back, and nothing else of the file changes its meaning.
TEST(ConfigTextEditorReadBack, ValueEndingInBraceIsQuotedWhereTheKeyUnquotes) {
    struct Case {
        std::string_view section, key, value, line;
        std::string (*field)(const MosaroConfig&);
    };
    const Case cases[] = {
        {"general", "config_editor", "emacsclient -c {", "    config_editor = \"emacsclient -c {\"   # Editor",
         [](const MosaroConfig& c) { return c.general.configEditor; }},
        {"decoration", "master_badge_text", "\u2605 {", "    master_badge_text = \"\u2605 {\"",
         [](const MosaroConfig& c) { return c.decoration.masterBadgeText; }},
        {"keybinds", "terminal", "open -a Terminal {", "    terminal = \"open -a Terminal {\"",
         [](const MosaroConfig& c) { return c.keybinds.terminal; }},
        // Blanks at the ends and quotes of the value's own survive the same way.
        {"decoration", "master_badge_text", " M ", "    master_badge_text = \" M \"",
         [](const MosaroConfig& c) { return c.decoration.masterBadgeText; }},
        {"general", "config_editor", "\"quoted\"", "    config_editor = \"\"quoted\"\"   # Editor",
         [](const MosaroConfig& c) { return c.general.configEditor; }},
        // A value that reads back bare stays bare.
        {"general", "config_editor", "open -a \"Sublime Text\"", "    config_editor = open -a \"Sublime Text\"   # Editor",
         [](const MosaroConfig& c) { return c.general.configEditor; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.value));
        const auto edited = Editor::setValue(c.value, c.key, c.section, fileText);
        ASSERT_TRUE(edited) << edited.error();
        EXPECT_NE(edited->find(std::string(c.line) + "\n"), std::string::npos) << *edited;
        const MosaroConfig parsed = ConfigParser{}.parse(*edited);
        EXPECT_EQ(c.field(parsed), c.value);
        EXPECT_TRUE(parsed.warnings.empty());
        EXPECT_EQ(parsed.general.gapsIn, 3);
        EXPECT_EQ(parsed.decoration.rounding, 4);
    }
}

// Keys read as they stand, and binding commands, have no form that keeps a final "{" or a
// "#" that starts a comment: the edit is refused and says why.
TEST(ConfigTextEditorReadBack, ValueThatCannotReadBackIsRefused) {
    const std::string brace = "a value ending in '{' would open a section.";
    const std::string comment = "a '#' in it would start a comment and cut it short.";
    struct Case {
        std::string_view section, key, value;
        std::string error;
    };
    const Case cases[] = {
        {"decoration", "active_border_color", "#fff {", "Cannot write 'active_border_color': " + brace},
        {"general", "ignore_apps", "Finder, Foo {", "Cannot write 'ignore_apps': " + brace},
        {"general", "gaps_in", "5 {", "Cannot write 'gaps_in': " + brace},
        {"decoration", "master_badge_text", "a #b", "Cannot write 'master_badge_text': " + comment},
        {"general", "config_editor", "vim #x {", "Cannot write 'config_editor': " + comment},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Editor::setValue(c.value, c.key, c.section, fileText), std::unexpected(c.error)) << c.value;
    }

    const KeyModifiers opt = KeyModifiers::option;
    EXPECT_EQ(Editor::upsertBind(fileText, opt, "t", Command::exec("foot {"), opt),
              std::unexpected("Cannot write the binding: " + brace));
    EXPECT_EQ(Editor::upsertBind(fileText, opt, "t", Command::exec("foot {"), opt, "a note"),
              std::unexpected("Cannot write the binding: " + brace));
    EXPECT_EQ(Editor::upsertBind(fileText, opt, "t", Command::exec("echo #1"), opt),
              std::unexpected("Cannot write the binding: " + comment));
    // A colour literal is no comment; a brace inside the command is harmless.
    const auto fine = Editor::upsertBind(fileText, opt, "t", Command::exec("echo #fff { x"), opt, "note");
    ASSERT_TRUE(fine) << fine.error();
    const MosaroConfig parsed = ConfigParser{}.parse(*fine);
    ASSERT_EQ(parsed.userBindings.size(), 1u);
    EXPECT_EQ(parsed.userBindings[0].command, Command::exec("echo #fff { x"));
}

}  // namespace
}  // namespace mosaro
