/*
 * Exercises the code that writes single values into the configuration file: the text form of
 * numbers, modifier sets and setting values, and how `ConfigRewriter` and
 * `ConfigFileEditor::transform` read, rewrite and replace the file. Each file test runs in its own
 * fresh temporary directory and captures the log, so expected log lines are exact. Whether
 * anything was written is judged by the file's inode: an edit puts a new file in place and so
 * changes it, while an edit that changes nothing leaves the old inode. The transform tests save
 * the file from inside the callback to imitate a user's editor saving during an edit.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <locale>
#include <string>

#include "core/config/ConfigTextEditor.hpp"
#include "core/config/DefaultConfigTemplate.hpp"
#include "core/support/FileIO.hpp"
#include "core/support/MosaroLog.hpp"
#include "engine/ConfigFileEditor.hpp"
#include "engine/SettingsBinding.hpp"

using namespace mosaro;
namespace fs = std::filesystem;

namespace {

// Each test gets a unique directory made by `mkdtemp`, and `file` inside it starts out absent, so
// tests that never call `put` see a missing file.
class ConfigFileEditorTest : public ::testing::Test {
protected:
    ConfigFileEditorTest() {
        // `mkdtemp` rewrites the trailing X's in place, so the pattern must be a writable array
        // rather than a string literal.
        char pattern[] = "/tmp/mosaro-editor-XXXXXX";
        root = mkdtemp(pattern);
        file = root / "mosaro.conf";
    }
    // Removal uses the `error_code` overload so that a directory that cannot be removed never
    // throws from the destructor.
    ~ConfigFileEditorTest() override {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // Writes the bytes exactly as given, truncating first, so tests can create files with no final
    // line feed or with bytes that are not UTF-8.
    void put(const std::string& bytes) const {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    // The placeholder lets a comparison fail with a readable value instead of the test stopping on
    // an empty optional.
    std::string contents() const { return fileio::readFile(file).value_or("<unreadable>"); }
    // Returns 0 when the path cannot be stat'ed, so a vanished file compares unequal to any real
    // inode taken before.
    ino_t inode() const {
        struct stat info {};
        return ::stat(file.c_str(), &info) == 0 ? info.st_ino : 0;
    }

    fs::path root;
    fs::path file;
    ScopedLogCapture log;
};

// A locale whose decimal point is a comma, as a German user's would be.
struct CommaDecimal : std::numpunct<char> {
    // Comma as decimal point and dot as thousands separator: if `configToken` followed the global
    // locale, 0.6 would come out as "0,60" and 1234.5 with a grouping dot.
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

}  // namespace

TEST(ConfigTokenTest, NumbersAreIntegersOrTwoDecimalsWithTiesToEven) {
    // Installs the comma locale globally for the duration of the loop and restores the previous
    // one afterwards, showing that tokens do not depend on the user's locale.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    struct Case {
        double value;
        const char* token;
    };
    // Whole numbers lose their fraction and -0.0 loses its sign; others get exactly two decimals,
    // with ties going to the even digit: 0.125 becomes 0.12 and 0.375 becomes 0.38. The double
    // nearest 2.675 lies just below it, so it gives 2.67, and 1e19 is written out in full.
    const Case cases[] = {
        {6, "6"},          {12.0, "12"},         {1.0, "1"},       {-3, "-3"},       {-0.0, "0"},
        {0.6, "0.60"},     {0.55, "0.55"},       {0.5, "0.50"},    {0.125, "0.12"},  {0.375, "0.38"},
        {-0.125, "-0.12"}, {1234.5, "1234.50"},  {1e6, "1000000"}, {2.675, "2.67"},  {1e19, "10000000000000000000"},
    };
    for (const auto& c : cases) EXPECT_EQ(configToken(c.value), c.token) << c.value;
    std::locale::global(previous);
}

TEST(ConfigTokenTest, ModifierTokensInFixedOrderWithAltForTheEmptySet) {
    const KeyModifiers ctrl = KeyModifiers::control, alt = KeyModifiers::option, shift = KeyModifiers::shift,
                       cmd = KeyModifiers::command;
    struct Case {
        KeyModifiers modifiers;
        const char* token;
    };
    // Whatever order the bits are combined in, the token lists ctrl, alt, shift, logo in that
    // order; an empty set and a set with only unknown bits both give "alt".
    const Case cases[] = {
        {ctrl | alt, "ctrl+alt"},
        {cmd | shift | alt, "alt+shift+logo"},
        {cmd | alt | ctrl, "ctrl+alt+logo"},
        {cmd | shift | alt | ctrl, "ctrl+alt+shift+logo"},
        {shift, "shift"},
        {KeyModifiers::none, "alt"},
        {KeyModifiers(16), "alt"},  // bits outside the four modifiers mean nothing
    };
    for (const auto& c : cases) EXPECT_EQ(ConfigRewriter::token(c.modifiers), c.token) << c.modifiers.rawValue;
}

TEST(ConfigTokenTest, SettingValuesWriteTheirConfigurationText) {
    EXPECT_EQ(ConfigTokenConvertible<bool>::configToken(false), "false");
    EXPECT_EQ(ConfigTokenConvertible<std::int64_t>::configToken(-4), "-4");
    EXPECT_EQ(ConfigTokenConvertible<double>::configToken(0.6), "0.60");
    EXPECT_EQ(ConfigTokenConvertible<LayoutKind>::configToken(LayoutKind::masterRight), "master-right");
    EXPECT_EQ(ConfigTokenConvertible<MasterNewStatus>::configToken(MasterNewStatus::inherit), "inherit");
    EXPECT_EQ(ConfigTokenConvertible<MosaroConfig::HideStrategy>::configToken(MosaroConfig::HideStrategy::minimize),
              "minimize");
    EXPECT_EQ(ConfigTokenConvertible<KeybindingProfileKind>::configToken(KeybindingProfileKind::omarchy), "omarchy");
}

// With no file on disk the edit starts from the default template and changes only the one line, so
// the expected text is the template with that line replaced.
TEST_F(ConfigFileEditorTest, MissingFileStartsFromTheDefaultText) {
    ConfigRewriter::setValue(file, "master", "layout", "general");
    std::string expected(DefaultConfigTemplate::contents);
    // The 22 characters are the whole line with its leading and trailing line feed: 1 + 4 spaces +
    // "layout = dwindle" (16) + 1.
    expected.replace(expected.find("\n    layout = dwindle\n"), 22, "\n    layout = master\n");
    EXPECT_EQ(contents(), expected);
    EXPECT_TRUE(log.records().empty());
}

// Setting a value it already has and removing a key that is not there both leave the text as it
// was, so neither may touch the file.
TEST_F(ConfigFileEditorTest, UnchangedTextWritesNothing) {
    put("general {\n    layout = master\n}\n");
    const auto before = inode();
    ConfigRewriter::setValue(file, "master", "layout", "general");
    ConfigRewriter::removeValue(file, "missing", "displays");
    EXPECT_EQ(inode(), before);  // an atomic write would have put a new file in place
    EXPECT_EQ(contents(), "general {\n    layout = master\n}\n");
}

// The line's trailing spaces and comment survive; only the value token is swapped.
TEST_F(ConfigFileEditorTest, EditReplacesTheFileAtomically) {
    put("# mine\ngeneral {\n    layout = master   # keep\n}\n");
    const auto before = inode();
    ConfigRewriter::setValue(file, "grid", "layout", "general");
    EXPECT_NE(inode(), before);
    EXPECT_EQ(contents(), "# mine\ngeneral {\n    layout = grid   # keep\n}\n");
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 1);
}

// A file without a final line feed gets one with the first edit, so that a line appended by
// `echo … >>` afterwards is a line of its own.
TEST_F(ConfigFileEditorTest, AnEditedFileEndsWithALineFeed) {
    // Written without a final line feed, so the edited result must add one.
    put("general {\n    layout = master\n}");
    ConfigRewriter::setValue(file, "grid", "layout", "general");
    EXPECT_EQ(contents(), "general {\n    layout = grid\n}\n");
    put("bind = SUPER, Q, exit");
    ConfigRewriter::setValue(file, "grid", "layout", "general");
    EXPECT_EQ(contents().back(), '\n');
    // In the 21-character line the word "exit" starts at index 17, so finding "exit\n" there shows
    // the added line feed sits right after the original last line.
    EXPECT_EQ(contents().find("exit\n"), std::string("bind = SUPER, Q, exit").size() - 4);
}

TEST_F(ConfigFileEditorTest, AValueThatWouldNotReadBackIsRefused) {
    put("keybinds {\n    terminal = kitty\n}\n");
    const auto before = inode();
    // The value would be read back only up to the '#', so it is refused with a log line and the
    // file is left untouched.
    ConfigRewriter::setValue(file, "kitty # big", "terminal", "keybinds");
    EXPECT_EQ(inode(), before);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"config: Cannot write 'terminal': a '#' in it would start a comment and cut it short."});
}

TEST_F(ConfigFileEditorTest, AFileThatCannotBeReadIsNeverReplaced) {
    // Not UTF-8 (a configuration saved in Latin-1).
    const std::string latin1 = "general {\n    config_editor = \"\xE9\x64itor\"\n}\n";
    put(latin1);
    bool edited = false;
    ConfigFileEditor::transform(file, [&](std::string_view text) {
        edited = true;
        return std::string(text) + "x";
    });
    EXPECT_FALSE(edited);
    EXPECT_EQ(contents(), latin1);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"config: Could not read config: not UTF-8 text \u2014 left unchanged"});

    // Something that is not a file at all.
    fs::remove(file);
    // A directory at the config path: the edit must not replace it or put anything inside it.
    fs::create_directory(file);
    ConfigRewriter::setValue(file, "grid", "layout", "general");
    EXPECT_TRUE(fs::is_directory(file));
    EXPECT_TRUE(fs::is_empty(file));
}

TEST_F(ConfigFileEditorTest, FailedWriteLogsAndLeavesNothingBehind) {
    // The parent directory does not exist; the write fails with the system error text and the
    // directory is not created.
    const fs::path inMissingDirectory = root / "gone" / "mosaro.conf";
    ConfigRewriter::setValue(inMissingDirectory, "grid", "layout", "general");
    EXPECT_FALSE(fs::exists(root / "gone"));
    EXPECT_EQ(log.lines(), std::vector<std::string>{"config: Could not write config: No such file or directory"});
}

TEST_F(ConfigFileEditorTest, ASaveByTheUsersEditorDuringTheEditIsKept) {
    put("general {\n    layout = master\n}\n");
    int calls = 0;
    ConfigFileEditor::transform(file, [&](std::string_view text) {
        // Only on the first call is the file saved behind the editor's back; the transform notices
        // the change, reads the new text and calls the callback again, which no longer saves.
        if (++calls == 1) put("general {\n    layout = master\n    gaps_in = 3\n}\n");  // the editor saves now
        return ConfigTextEditor::setValue("grid", "layout", "general", text).value();
    });
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(contents(), "general {\n    layout = grid\n    gaps_in = 3\n}\n");
    EXPECT_EQ(log.lines(), std::vector<std::string>{
                               "config: Config file changed while it was being edited \u2014 applying the edit to the new text"});
}

TEST_F(ConfigFileEditorTest, TheEditIsRedoneOnlyOnce) {
    put("a\n");
    int calls = 0;
    ConfigFileEditor::transform(file, [&](std::string_view text) {
        // Every call saves again, first "uu" then "uuu", so the file changes under both the first
        // and the second attempt.
        put(std::string(static_cast<std::size_t>(++calls) + 1, 'u'));  // the editor keeps saving
        return std::string(text) + "edit\n";
    });
    EXPECT_EQ(calls, 2);
    // After the single retry the result built from the second reading ("uu") is written even
    // though "uuu" was saved in between.
    EXPECT_EQ(contents(), "uu" "edit\n");  // the second reading, edited, wins over the third save
}
