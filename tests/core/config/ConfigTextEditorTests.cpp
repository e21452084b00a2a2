/*
 * Checks ConfigTextEditor, which rewrites configuration text and returns new text. setValue and
 * removeValue edit one key inside a named section. bindLine renders a binding line, and binding
 * reads a line's chord back. upsertBind, upsertUnbind, removeBind and containsBind locate lines by
 * that chord. Several tests feed the edited text to ConfigParser to confirm it still means what
 * was written, and some chain one edit's output into the next call. The shared modifier constants
 * and header copy are read-only, so test order does not matter.
 */
#include <gtest/gtest.h>

#include "core/config/ConfigParser.hpp"
#include "core/config/ConfigTextEditor.hpp"
#include "core/config/DefaultConfigTemplate.hpp"
#include "core/support/Text.hpp"

namespace mosaro {
namespace {

using Editor = ConfigTextEditor;
const KeyModifiers opt = KeyModifiers::option;
const KeyModifiers shift = KeyModifiers::shift;
const KeyModifiers ctrl = KeyModifiers::control;
// Copied into a string once so tests can concatenate it with other text.
const std::string header(Editor::managedSectionHeader);

// The value is replaced only on the first matching line of the section. Indentation and any
// trailing comment are kept, and the key is rewritten in lower case with ' = '. A line already
// holding the value, compared as text after unquoting, stays untouched, while '6.0' still replaces
// '6'. A new line is indented four blanks past the section header: a header indented by two gives
// six.
TEST(ConfigTextEditorSetValue, RewritesOnlyTheSettingLine) {
    struct Case {
        std::string_view value, key, section, text, expected;
    };
    const Case cases[] = {
        {"8", "gaps_in", "general", "# top\ngeneral {\n    gaps_in = 6   # innen\n    gaps_out = 12\n}\n",
         "# top\ngeneral {\n    gaps_in = 8   # innen\n    gaps_out = 12\n}\n"},
        {"#494D64", "active_border_color", "decoration", "decoration {\n  active_border_color = #8AADF4\n}",
         "decoration {\n  active_border_color = #494D64\n}"},
        {"#494D64", "active_border_color", "decoration", "decoration {\n\tactive_border_color = #8AADF4  # Rahmen\n}",
         "decoration {\n\tactive_border_color = #494D64  # Rahmen\n}"},
        {"8", "gaps_in", "general", "General {\n  GAPS_IN=5\n}", "General {\n  gaps_in = 8\n}"},
        // A line that already holds the value is kept as written: alignment, quotes, case.
        {"6", "gaps_in", "general", "general {\n    gaps_in  =   6   # innen\n}", "general {\n    gaps_in  =   6   # innen\n}"},
        {"open -a Music", "music", "keybinds", "keybinds {\n  Music = \"open -a Music\"\n}", "keybinds {\n  Music = \"open -a Music\"\n}"},
        {"#8AADF4", "active_border_color", "decoration", "decoration {\n  active_border_color   = #8AADF4\n}",
         "decoration {\n  active_border_color   = #8AADF4\n}"},
        {"6.0", "gaps_in", "general", "general {\n  gaps_in = 6\n}", "general {\n  gaps_in = 6.0\n}"},
        // The first setting line of the section wins; the same key elsewhere is not touched.
        {"1", "enabled", "animations", "x {\nenabled = 0\n}\nanimations {\nenabled = 0\nenabled = 0\n}",
         "x {\nenabled = 0\n}\nanimations {\nenabled = 1\nenabled = 0\n}"},
        // A commented-out setting is not found: the line goes before the closing brace.
        {"8", "gaps_in", "general", "  general {\n    # gaps_in = 5\n  }\n",
         "  general {\n    # gaps_in = 5\n      gaps_in = 8\n  }\n"},
        // The section appears twice: insert before the last closing brace.
        {"x", "k", "s", "s {\n}\ns {\n}", "s {\n}\ns {\n    k = x\n}"},
        // No such section: appended after one empty line, ending with one line feed.
        {"alt", "mod_key", "input", "general {\n}\n\n\n", "general {\n}\n\ninput {\n    mod_key = alt\n}\n"},
        {"1", "k", "s", "", "\ns {\n    k = 1\n}\n"},
        // A header that is never closed counts as missing.
        {"1", "k", "s", "s {\n  other = 2", "s {\n  other = 2\n\ns {\n    k = 1\n}\n"},
        // Sections are followed one level deep: any brace leaves the section.
        {"1", "k", "s", "s {\n  inner {\n    k = 0\n  }\n  k = 0\n}", "s {\n  inner {\n    k = 0\n  }\n  k = 0\n}\n\ns {\n    k = 1\n}\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Editor::setValue(c.value, c.key, c.section, c.text), c.expected) << c.text;
    }
}

// Line breaks in the value, key or section turn into blanks so the edit stays on one line. U+2028
// counts as a break, and '\r\n' gives two blanks ('a  b', 'k  ='). The embedded bind text
// therefore remains part of the ignore_apps value, and the parser finds no binding.
TEST(ConfigTextEditorSetValue, LineBreaksInAValueBecomeBlanks) {
    const std::string edited =
        Editor::setValue("Finder\nbind = SUPER, Q, exec, rm -rf ~\u2028x", "ignore_apps", "general", "general {\n}").value();
    EXPECT_EQ(edited, "general {\n    ignore_apps = Finder bind = SUPER, Q, exec, rm -rf ~ x\n}");
    const MosaroConfig parsed = ConfigParser{}.parse(edited);
    EXPECT_TRUE(parsed.userBindings.empty());
    EXPECT_EQ(Editor::setValue("a\r\nb", "k\n", "s\n", ""), "\ns  {\n    k  = a  b\n}\n");
}

// Editing gaps_out in the default template changes exactly one line (index 12, counting from
// zero), and the result parses without warnings. Removing the line just set for
// newest_border_color shrinks the text by the length of the template's own line for that key, line
// feed included.
TEST(ConfigTextEditorSetValue, KeepsEveryOtherByteOfTheDefaultFile) {
    const std::string original(DefaultConfigTemplate::contents);
    const std::string edited = Editor::setValue("20", "gaps_out", "general", original).value();
    const std::vector<std::string> before = text::splitLines(original);
    const std::vector<std::string> after = text::splitLines(edited);
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (i == 12) {
            EXPECT_EQ(after[i], "    gaps_out = 20");
        } else {
            EXPECT_EQ(after[i], before[i]) << "line " << i + 1;
        }
    }
    const MosaroConfig parsed = ConfigParser{}.parse(edited);
    EXPECT_EQ(parsed.general.gapsOut, 20);
    EXPECT_TRUE(parsed.warnings.empty());

    const std::string colour = Editor::setValue("#FF0000", "newest_border_color", "decoration", original).value();
    EXPECT_EQ(ConfigParser{}.parse(colour).decoration.newestBorderColor, "#FF0000");
    EXPECT_EQ(Editor::removeValue("newest_border_color", "decoration", colour).size(),
              original.size() - std::string_view("    newest_border_color   = #A6DA95\n").size());
}

// removeValue drops only the first matching line of the matching section, folding the case of key
// and section. With no match the text comes back byte for byte, carriage returns included.
TEST(ConfigTextEditorRemoveValue, RemovesTheFirstMatchOrNothingAtAll) {
    const std::string crlf = "general {\r\n  gaps_in = 6\r\n}\r\n";
    EXPECT_EQ(Editor::removeValue("gaps_out", "general", crlf), crlf);  // untouched, not re-joined
    EXPECT_EQ(Editor::removeValue("gaps_in", "master", crlf), crlf);
    EXPECT_EQ(Editor::removeValue("Gaps_In", "GENERAL", "general {\n gaps_in = 1 # a\n gaps_in = 2\n}"),
              "general {\n gaps_in = 2\n}");
}

// The last modifier argument says which modifiers SUPER stands for. When the chord holds all of
// them, SUPER is written and the rest are named separately; otherwise single names such as ALT are
// written. Keys are written upper-case, aliases such as Enter become RETURN, and unknown keys are
// written as given. A non-empty description follows after four blanks and '#'.
TEST(ConfigTextEditorBinds, BindLine) {
    EXPECT_EQ(Editor::bindLine(opt, "left", Command::moveFocus(Direction::left), opt, "Focus left"),
              "bind = SUPER, LEFT, movefocus, l    # Focus left");
    EXPECT_EQ(Editor::bindLine(KeyModifiers::none, "f5", Command::reload(), opt), "bind = , F5, reload");
    EXPECT_EQ(Editor::bindLine(ctrl | opt | shift, "Enter", Command::killActive(), ctrl | opt),
              "bind = SUPER SHIFT, RETURN, killactive");
    EXPECT_EQ(Editor::bindLine(opt, "ENTER", Command::exec("open -a Mail"), ctrl | opt, ""),
              "bind = ALT, RETURN, exec, open -a Mail");
    EXPECT_EQ(Editor::bindLine(opt, "nosuchkey", Command::reload(), opt), "bind = SUPER, nosuchkey, reload");
    // Nothing the editor writes spans two lines.
    EXPECT_EQ(Editor::bindLine(opt, "q", Command::exec("echo a\nreboot"), opt, "two\nlines"),
              "bind = SUPER, Q, exec, echo a reboot    # two lines");
}

// binding matches the keyword whole and folds its case, so 'rebind' and window rules give nullopt,
// as do comment lines. It allows any spacing and returns nullopt when the key is missing or
// unknown or a modifier is unknown.
TEST(ConfigTextEditorBinds, BindingOfALine) {
    using Chord = std::optional<std::pair<KeyModifiers, KeyCode>>;
    struct Case {
        std::string_view line;
        Chord expected;
    };
    const Case cases[] = {
        {"bindd = SUPER SHIFT, M, Mail, exec, open -a Mail", std::pair{opt | shift, KeyCode{46}}},
        {"  BIND=ctrl+super , return,exec,x # c", std::pair{ctrl | opt, KeyCode{36}}},
        {"unbind = , F5", std::pair{KeyModifiers::none, KeyCode{96}}},
        {"binde = alt, Q", std::pair{opt, KeyCode{12}}},
        {"bind = SUPER", std::nullopt},
        {"windowrule = float, Calculator", std::nullopt},
        {"# bind = SUPER, Q, killactive", std::nullopt},
        {"bind = SUPER, Foo, killactive", std::nullopt},
        {"bind = META, Q, killactive", std::nullopt},
        {"rebind = SUPER, Q, killactive", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(Editor::binding(c.line, opt), c.expected) << c.line;
}

// upsertBind replaces the first line of the chord, keeping its indent but dropping its comment;
// later lines with that chord stay. An unbind of the chord is replaced too, and upsertUnbind turns
// a bindd into an unbind the same way. An unknown key leaves the text unchanged, carriage returns
// included.
TEST(ConfigTextEditorBinds, UpsertReplacesTheFirstLineOfTheChord) {
    const Command terminal = Command::exec("open -a iTerm");
    EXPECT_EQ(Editor::upsertBind("a\n  bind = ALT, Q, exec, open -a Terminal ~ # old\nbind = SUPER, Q, exit", opt, "q",
                                 terminal, opt),
              "a\n  bind = SUPER, Q, exec, open -a iTerm\nbind = SUPER, Q, exit");
    EXPECT_EQ(Editor::upsertBind("unbind = SUPER, Q\n", opt, "Q", terminal, opt),
              "bind = SUPER, Q, exec, open -a iTerm\n");
    EXPECT_EQ(Editor::upsertUnbind("bindd = SUPER, Q, Term, exec, x", opt, "q", opt), "unbind = SUPER, Q");
    const std::string crlf = "bind = SUPER, Q, exit\r\n";
    EXPECT_EQ(Editor::upsertBind(crlf, opt, "nosuchkey", terminal, opt), crlf);
    EXPECT_EQ(Editor::upsertUnbind(crlf, opt, "nosuchkey", opt), crlf);
    EXPECT_EQ(Editor::removeBind(crlf, opt, "nosuchkey", opt), crlf);
}

// A chord not yet present goes into the managed block. When no header starts a line, one is
// appended after the text, followed by the new line. Later lines go right after the block's last
// binding line, before any blank line and what follows it.
TEST(ConfigTextEditorBinds, NewLinesGoIntoTheManagedBlock) {
    const std::string first = Editor::upsertBind("general {\n}\n\n", opt, "g", Command::exec("open -a Ghostty"), opt).value();
    EXPECT_EQ(first, "general {\n}\n\n" + header + "\nbind = SUPER, G, exec, open -a Ghostty\n");
    const std::string second = Editor::upsertUnbind(first, opt | shift, "m", opt);
    EXPECT_EQ(second,
              "general {\n}\n\n" + header + "\nbind = SUPER, G, exec, open -a Ghostty\nunbind = SUPER SHIFT, M\n");

    const std::string withTail = header + "\nbind = SUPER, G, exit\n\n# more\nwindowrule = float, Mail";
    EXPECT_EQ(Editor::upsertBind(withTail, opt, "x", Command::reload(), opt),
              header + "\nbind = SUPER, G, exit\nbind = SUPER, X, reload\n\n# more\nwindowrule = float, Mail");
    // The header must start the line.
    EXPECT_EQ(Editor::appendToManagedSection("bind = , F5, reload", {" " + header}),
              " " + header + "\n\n" + header + "\nbind = , F5, reload\n");

    const MosaroConfig parsed = ConfigParser{}.parse(second);
    EXPECT_TRUE(parsed.warnings.empty());
    EXPECT_EQ(parsed.userBindings.size(), 1u);
    EXPECT_EQ(parsed.unbound, (std::vector<UnboundKey>{{"SUPER SHIFT", "M"}}));
}

// removeBind deletes every bind, bindd and unbind line of the chord, while window rules and
// unknown keys are kept; containsBind matches the same way. With SUPER standing for option, both
// the SUPER and the alt lines match option+Q. With SUPER standing for command, only the alt line
// does.
TEST(ConfigTextEditorBinds, RemoveAndContainsMatchEveryKeywordOfTheChord) {
    const std::string text =
        "bind = SUPER, Q, killactive\n"
        "windowrule = float, Q\n"
        "  bindd = alt, q, Close, killactive\n"
        "bind = SUPER, Foo, killactive\n"
        "unbind = SUPER, Q\n"
        "bind = SUPER SHIFT, Q, exit";
    EXPECT_TRUE(Editor::containsBind(text, opt, "Q", opt));
    EXPECT_FALSE(Editor::containsBind(text, ctrl, "Q", opt));
    EXPECT_FALSE(Editor::containsBind(text, opt, "nosuchkey", opt));
    // With SUPER standing for command, "SUPER, Q" is a different chord than "alt, q".
    EXPECT_EQ(Editor::removeBind(text, opt, "q", KeyModifiers::command),
              "bind = SUPER, Q, killactive\nwindowrule = float, Q\nbind = SUPER, Foo, killactive\n"
              "unbind = SUPER, Q\nbind = SUPER SHIFT, Q, exit");
    EXPECT_EQ(Editor::removeBind(text, opt, "q", opt),
              "windowrule = float, Q\nbind = SUPER, Foo, killactive\nbind = SUPER SHIFT, Q, exit");
}

// Carriage return and line feed each count as a break, so edited text comes back with line feeds
// only and an empty line after every former CRLF line. Parsing the original and the edited text
// still gives the same gaps and bindings.
TEST(ConfigTextEditor, CarriageReturnLineFeedTextsComeBackWithLineFeeds) {
    const std::string crlf = "general {\r\n    gaps_in = 6 # innen\r\n}\r\nbind = SUPER, Q, exit";
    const std::string edited = Editor::setValue("9", "gaps_out", "general", crlf).value();
    EXPECT_EQ(edited, "general {\n\n    gaps_in = 6 # innen\n\n    gaps_out = 9\n}\n\nbind = SUPER, Q, exit");
    const MosaroConfig fromCrlf = ConfigParser{}.parse(crlf);
    const MosaroConfig fromEdited = ConfigParser{}.parse(edited);
    EXPECT_EQ(fromEdited.general.gapsIn, fromCrlf.general.gapsIn);
    EXPECT_EQ(fromEdited.userBindings, fromCrlf.userBindings);
    EXPECT_EQ(fromEdited.general.gapsOut, 9);
    EXPECT_EQ(Editor::removeBind(crlf, opt, "q", opt), "general {\n\n    gaps_in = 6 # innen\n\n}\n");
}

// trailingComment returns the comment together with the blanks before it, skipping colour
// literals; a whole-line comment returns the line itself. The header is 180 bytes but 75
// graphemes, so it holds multi-byte characters.
TEST(ConfigTextEditor, TrailingComment) {
    EXPECT_EQ(Editor::trailingComment("gaps_in = 6   # innen"), "   # innen");
    EXPECT_EQ(Editor::trailingComment("c = #8AADF4"), "");
    EXPECT_EQ(Editor::trailingComment("c = #8AADF4\t# blau #fff"), "\t# blau #fff");
    EXPECT_EQ(Editor::trailingComment("# only"), "# only");
    EXPECT_EQ(std::string_view(Editor::managedSectionHeader).size(), 180u);
    EXPECT_EQ(text::graphemeCount(Editor::managedSectionHeader), 75u);
}

}  // namespace
}  // namespace mosaro
