/*
 * Tests where the configuration lives and how it gets there. Paths follow XDG_CONFIG_HOME; an
 * older folder under ~/Library is moved item by item into the new folder; a default file is
 * written only when no configuration exists in either place. Files that cannot be read still load
 * as the defaults with one warning. Each test runs in a fresh temporary home from TempHome, and
 * migrate, createDefaultConfigIfNeeded and load are called in the order the program calls them at
 * start-up. The editor command tests check that the file path is shell-quoted, and a real shell
 * reads that quoting back.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <set>
#include <fstream>

#include "core/config/ConfigEditorCommand.hpp"
#include "core/config/ConfigLocation.hpp"
#include "core/config/DefaultConfigTemplate.hpp"
#include "core/support/FileIO.hpp"
#include "core/support/MosaroLog.hpp"
#include "support/TempHome.hpp"

namespace mosaro {
namespace {

namespace fs = std::filesystem;

class ConfigLocationTest : public testing::TempHome {
protected:
    // Writes with plain ofstream rather than the atomic writer, so test files can hold any bytes,
    // including ones the loader rejects.
    static void write(const fs::path& path, std::string_view contents) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << contents;
    }
    // A file that cannot be read shows up as "<unreadable>" in a failed comparison.
    static std::string read(const fs::path& path) { return fileio::readFile(path).value_or("<unreadable>"); }
};

TEST_F(ConfigLocationTest, PathsFollowTheXdgConfigurationHome) {
    // The old and new directory paths end in a slash; files are joined onto them.
    EXPECT_EQ(ConfigLocation::directory().string(), home_.string() + "/.config/mosaro/");
    EXPECT_EQ(ConfigLocation::configFile().string(), home_.string() + "/.config/mosaro/mosaro.conf");
    EXPECT_EQ(ConfigLocation::legacyDirectory().string(), home_.string() + "/Library/Application Support/Mosaro/");
    EXPECT_EQ(ConfigLocation::legacyConfigFile().string(), home_.string() + "/Library/Application Support/Mosaro/mosaro.conf");

    setEnv("XDG_CONFIG_HOME", (home_ / "xdg").string());
    EXPECT_EQ(ConfigLocation::configFile().string(), home_.string() + "/xdg/mosaro/mosaro.conf");
    // Only an absolute path counts; anything else falls back to ~/.config.
    for (const char* ignored : {"", "relative/config", "~/config"}) {
        // An empty, relative or tilde path is ignored, and the home's .config is used.
        setEnv("XDG_CONFIG_HOME", ignored);
        EXPECT_EQ(ConfigLocation::directory().string(), home_.string() + "/.config/mosaro/") << ignored;
    }
}

TEST_F(ConfigLocationTest, AFreshHomeGetsTheDefaultFileInDotConfigAndNoLibrary) {
    // With no file anywhere, load returns exactly the defaults and no warnings.
    EXPECT_EQ(ConfigLocation::load(ConfigParser{}), MosaroConfig::defaults());
    EXPECT_FALSE(fs::exists(ConfigLocation::directory()));  // loading creates nothing

    // Returns true only when it writes the template; it returns false once any file exists there,
    // however broken.
    EXPECT_EQ(ConfigLocation::createDefaultConfigIfNeeded(), true);
    EXPECT_EQ(read(home_ / ".config" / "mosaro" / "mosaro.conf"), DefaultConfigTemplate::contents);
    EXPECT_FALSE(fs::exists(home_ / "Library"));
    write(ConfigLocation::configFile(), "general {\ngaps_in = 3\n}\nbogus");
    EXPECT_EQ(ConfigLocation::createDefaultConfigIfNeeded(), false);
    EXPECT_EQ(read(ConfigLocation::configFile()), "general {\ngaps_in = 3\n}\nbogus");

    const MosaroConfig loaded = ConfigLocation::load(ConfigParser{});
    EXPECT_EQ(loaded.general.gapsIn, 3);
    EXPECT_EQ(loaded.warnings, (std::vector<ConfigWarning>{{4, "bogus", "Expected 'key = value'"}}));
    // Home then holds only .config; no Library folder is created along the way.
    EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(home_), fs::directory_iterator()),
              std::vector<fs::path>{home_ / ".config"});
}

TEST_F(ConfigLocationTest, CreationFailsWhenTheDirectoryCannotBeMade) {
    // A plain file named .config blocks creating the directory, so creation fails with an error
    // message that is not empty.
    write(home_ / ".config", "a file where a directory belongs");
    const auto created = ConfigLocation::createDefaultConfigIfNeeded();
    ASSERT_FALSE(created);
    EXPECT_FALSE(created.error().empty());
}

TEST_F(ConfigLocationTest, UnreadableFilesGiveTheDefaultsAndOneWarning) {
    // The bytes 0xFF and 0xFE are not valid UTF-8, so the whole file is rejected and gaps_in = 3
    // does not take effect.
    write(ConfigLocation::configFile(), "general {\ngaps_in = 3\n}\n\xff\xfe");
    MosaroConfig loaded = ConfigLocation::load(ConfigParser{});
    ASSERT_EQ(loaded.warnings.size(), 1u);
    EXPECT_EQ(loaded.warnings[0].line, 0);
    EXPECT_EQ(loaded.warnings[0].text, "mosaro.conf");
    EXPECT_TRUE(loaded.warnings[0].message.starts_with("Could not read config: ")) << loaded.warnings[0].message;
    loaded.warnings.clear();
    EXPECT_EQ(loaded, MosaroConfig::defaults());

    fs::remove(ConfigLocation::configFile());
    fs::create_directories(ConfigLocation::configFile());  // a directory in the file's place
    const MosaroConfig fromDirectory = ConfigLocation::load(ConfigParser{});
    ASSERT_EQ(fromDirectory.warnings.size(), 1u);
    EXPECT_EQ(fromDirectory.warnings[0].line, 0);
}

// A folder an earlier build left under ~/Library moves into the XDG directory, item by
// item; the emptied chain of folders above it goes, anything the user keeps there stays.
TEST_F(ConfigLocationTest, MigrationFromTheLibraryFolder) {
    // One migration scenario: the files to create, whether a move is expected, and the paths that
    // must or must not exist afterwards.
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;  // relative to HOME
        bool migrates;
        std::vector<std::string> present;  // afterwards, relative to HOME
        std::vector<std::string> absent;
    };
    const std::string old = "Library/Application Support/Mosaro/";
    const std::string now = ".config/mosaro/";
    const std::vector<Case> cases{
        {"everything moves and the emptied chain goes",
         {{old + "mosaro.conf", "general {\ngaps_in = 9\n}"}, {old + "status.json", "{}"}, {old + ".hidden/inner", "h"}},
         true,
         {now + "mosaro.conf", now + "status.json", now + ".hidden/inner"},
         {"Library"}},
        {"other things in Library stay, with their folders",
         {{old + "mosaro.conf", "general {\ngaps_in = 9\n}"}, {"Library/Application Support/Other/x", "x"}, {"Library/y", "y"}},
         true,
         {now + "mosaro.conf", "Library/Application Support/Other/x", "Library/y"},
         {"Library/Application Support/Mosaro"}},
        {"an item of the same name in the new folder keeps the old folder",
         {{old + "mosaro.conf", "general {\ngaps_in = 9\n}"}, {old + "status.json", "old"}, {now + "status.json", "new"}},
         true,
         {now + "mosaro.conf", old + "status.json"},
         {old + "mosaro.conf"}},
        {"a configuration in both places moves nothing",
         {{old + "mosaro.conf", "old"}, {now + "mosaro.conf", "general {\ngaps_in = 9\n}"}},
         false,
         {old + "mosaro.conf", now + "mosaro.conf"},
         {}},
        {"an old folder without mosaro.conf is left alone",
         {{old + "status.json", "{}"}},
         false,
         {old + "status.json"},
         {now + "status.json"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both folders are cleared so that each case starts from its own files only.
        fs::remove_all(home_ / "Library");
        fs::remove_all(home_ / ".config");
        for (const auto& [path, contents] : c.files) write(home_ / path, contents);

        ScopedLogCapture log;
        ASSERT_EQ(ConfigLocation::migrateLegacyDirectoryIfNeeded(), c.migrates);
        for (const std::string& path : c.present) EXPECT_TRUE(fs::exists(home_ / path)) << path;
        for (const std::string& path : c.absent) EXPECT_FALSE(fs::exists(home_ / path)) << path;
        if (c.migrates) {
            // A migration logs exactly one line, naming the old and new configuration paths.
            EXPECT_EQ(log.lines(), std::vector<std::string>{"config: moved configuration from " +
                                                            ConfigLocation::legacyConfigFile().string() + " to " +
                                                            ConfigLocation::configFile().string()});
            EXPECT_EQ(ConfigLocation::load(ConfigParser{}).general.gapsIn, 9);
        } else {
            EXPECT_TRUE(log.lines().empty());
        }
        // Nothing moved is ever overwritten, and nothing is lost.
        for (const auto& [path, contents] : c.files) {
            // A file placed in the new folder beforehand keeps its contents after the migration.
            if (path.starts_with(now)) {
                EXPECT_EQ(read(home_ / path), contents) << path;
            }
        }
    }
}

TEST_F(ConfigLocationTest, TheDefaultFileIsWrittenOnlyWhenNothingMoved) {
    write(ConfigLocation::legacyConfigFile(), "general {\ngaps_in = 9\n}");
    // createDefaultConfigIfNeeded migrates first, and returns false because the moved file now
    // occupies the new path.
    EXPECT_EQ(ConfigLocation::createDefaultConfigIfNeeded(), false);  // the moved file is kept
    EXPECT_EQ(read(ConfigLocation::configFile()), "general {\ngaps_in = 9\n}");
    EXPECT_FALSE(fs::exists(home_ / "Library"));
}

TEST_F(ConfigLocationTest, ALinkedLibraryFolderStays) {
    write(home_ / "elsewhere" / "Application Support" / "Mosaro" / "mosaro.conf", "general {\ngaps_in = 9\n}");
    fs::create_directory_symlink("elsewhere", home_ / "Library");
    // The link under home is kept, and the emptied folders behind it are removed inside the link's
    // target.
    EXPECT_EQ(ConfigLocation::migrateLegacyDirectoryIfNeeded(), true);
    EXPECT_TRUE(fs::is_symlink(home_ / "Library"));
    EXPECT_FALSE(fs::exists(home_ / "elsewhere" / "Application Support"));
    EXPECT_EQ(read(ConfigLocation::configFile()), "general {\ngaps_in = 9\n}");
}

TEST_F(ConfigLocationTest, MigrationSkipsItemsThatExistInTheNewDirectory) {
    const fs::path fixture = fs::path(MOSARO_SOURCE_DIR) / "tests/core/config/fixtures/legacy-mosaro";
    fs::create_directories(ConfigLocation::legacyDirectory());
    fs::copy(fixture, ConfigLocation::legacyDirectory(), fs::copy_options::recursive);
    // status.json in the new folder clashes with the fixture's copy, so that one item stays
    // behind.
    write(ConfigLocation::directory() / "status.json", "{\"kept\":true}");

    EXPECT_EQ(ConfigLocation::migrateLegacyDirectoryIfNeeded(), true);
    EXPECT_EQ(read(ConfigLocation::configFile()), read(fixture / "mosaro.conf"));
    EXPECT_EQ(read(ConfigLocation::directory() / "themes" / "dark.conf"), read(fixture / "themes" / "dark.conf"));
    EXPECT_EQ(read(ConfigLocation::directory() / "status.json"), "{\"kept\":true}");
    // The clashing item stays behind, and so does the older directory.
    EXPECT_EQ(read(ConfigLocation::legacyDirectory() / "status.json"), read(fixture / "status.json"));
    // mosaro.conf itself moved, so the old path no longer exists even though the old folder does.
    EXPECT_FALSE(fs::exists(ConfigLocation::legacyConfigFile()));
    EXPECT_EQ(ConfigLocation::load(ConfigParser{}).general.layout, LayoutKind::grid);
}

TEST_F(ConfigLocationTest, AFailedMoveLosesNothingAndStopsNothing) {
    // A target path beyond the system's path limit makes the move of the long-named item
    // fail, whoever runs the test. It sorts before mosaro.conf and status.json, which move
    // all the same.
    const fs::path from = home_ / "old";
    fs::path to = home_;
    while (to.string().size() < 3900) to /= std::string(200, 'd');
    const std::string longName(250, 'a');
    write(from / "mosaro.conf", "old");
    write(from / longName, "long");
    write(from / "status.json", "{}");

    ScopedLogCapture log;
    const auto migrated = ConfigLocation::migrate(from, to);
    // migrate returns an expected holding a bool; one failed item is logged and is not treated as
    // an error of the whole migration.
    ASSERT_TRUE(migrated) << migrated.error();
    EXPECT_TRUE(*migrated);
    EXPECT_EQ(read(to / "mosaro.conf"), "old");
    EXPECT_EQ(read(to / "status.json"), "{}");
    EXPECT_EQ(read(from / longName), "long");
    EXPECT_FALSE(fs::exists(from / "mosaro.conf"));
    const auto records = log.records();
    const auto errors = std::count_if(records.begin(), records.end(), [](const LogRecord& r) { return r.level == LogLevel::error; });
    // Exactly one error record, and it is the first one, because the long name sorts before the
    // other items.
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(records[0].message.starts_with("could not move " + (from / longName).string() + " to "))
        << records[0].message;
}

// Items that cannot be moved, whichever they are: the others move, each failure is logged
// once and keeps its item in the old folder, and the user's settings are in effect; while
// their mosaro.conf could not move, no default file hides it (it is read where it is), and
// the next start tries again.
TEST_F(ConfigLocationTest, UnmovableItemsNeverCostTheUsersSettings) {
    const fs::path old = ConfigLocation::legacyDirectory();
    struct Case {
        std::string name;
        std::set<std::string> unmovable;
    };
    for (const Case& c : std::vector<Case>{{"an item sorting first", {"0-locked"}},
                                           {"mosaro.conf itself", {"mosaro.conf"}},
                                           {"everything", {"0-locked", "mosaro.conf", "status.json"}}}) {
        SCOPED_TRACE(c.name);
        fs::remove_all(home_ / "Library");
        fs::remove_all(home_ / ".config");
        write(old / "0-locked", "locked");
        write(old / "mosaro.conf", "general {\ngaps_in = 9\n}");
        write(old / "status.json", "{}");
        // A mover that reports permission denied for the chosen names and really renames
        // everything else; createDefaultConfigIfNeeded uses it in place of its own move.
        const auto refuse = [&](const fs::path& from, const fs::path& to) {
            if (c.unmovable.contains(from.filename().string())) return std::make_error_code(std::errc::permission_denied);
            std::error_code ec;
            fs::rename(from, to, ec);
            return ec;
        };

        ScopedLogCapture log;
        // Succeeds in every case; moves that fail do not make the call fail.
        ASSERT_TRUE(ConfigLocation::createDefaultConfigIfNeeded(refuse));
        const auto lines = log.lines();
        for (const std::string name : {"0-locked", "mosaro.conf", "status.json"}) {
            const bool stays = c.unmovable.contains(name);
            EXPECT_EQ(fs::exists(old / name), stays) << name;
            EXPECT_EQ(fs::exists(ConfigLocation::directory() / name), !stays) << name;
            // Each failure is counted by the log line naming the item's old path.
            const auto failures = std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
                return line.starts_with("config: could not move " + (old / name).string());
            });
            EXPECT_EQ(failures, stays ? 1 : 0) << name;
        }
        EXPECT_EQ(ConfigLocation::load(ConfigParser{}).general.gapsIn, 9);
        const bool confStays = c.unmovable.contains("mosaro.conf");
        // The settings are read from whichever path still holds mosaro.conf.
        EXPECT_EQ(ConfigLocation::fileInUse(), confStays ? ConfigLocation::legacyConfigFile() : ConfigLocation::configFile());
        if (confStays) {
            // The last log line explains why no default file was written.
            EXPECT_EQ(lines.back(), "config: reading " + ConfigLocation::legacyConfigFile().string() + ": it could not be moved to " +
                                              ConfigLocation::configFile().string() +
                                              ", and no default file is written while it is there");
            // Once it can be moved, the next start moves it.
            EXPECT_EQ(ConfigLocation::createDefaultConfigIfNeeded(), false);
            // Called without the refusing mover, the second run moves the file that stayed behind.
            EXPECT_EQ(read(ConfigLocation::configFile()), "general {\ngaps_in = 9\n}");
        }
    }
}

// An older folder that is a link (to a dotfiles repository, say) is not emptied: the new
// folder becomes a link to the same folder, whatever the link's text is relative to.
TEST_F(ConfigLocationTest, ALinkedOlderFolderIsLinkedNotEmptied) {
    const fs::path dotfiles = home_ / "dotfiles" / "mosaro";
    const fs::path oldLink = home_ / "Library" / "Application Support" / "Mosaro";
    // Both a relative and an absolute link text; the relative one is taken from
    // Library/Application Support, so its two ".." steps reach home.
    for (const fs::path& text : {fs::path("../../dotfiles/mosaro"), dotfiles}) {
        SCOPED_TRACE(text.string());
        fs::remove_all(home_ / "Library");
        fs::remove_all(home_ / ".config");
        fs::remove_all(home_ / "dotfiles");
        write(dotfiles / "mosaro.conf", "general {\ngaps_in = 9\n}");
        write(dotfiles / "themes" / "dark.conf", "dark");
        fs::create_directories(oldLink.parent_path());
        fs::create_directory_symlink(text, oldLink);
        // An empty new folder does not stop the new folder from being turned into a link.
        fs::create_directories(ConfigLocation::directory());  // an empty new folder is replaced

        // Returns false: the linked folder already holds mosaro.conf, so no template is written.
        EXPECT_EQ(ConfigLocation::createDefaultConfigIfNeeded(), false);
        const fs::path newFolder = home_ / ".config" / "mosaro";
        ASSERT_TRUE(fs::is_symlink(newFolder));
        // The new link sits at a different depth from the old one, so the old link text cannot
        // simply be copied; comparing the resolved paths holds whichever text was written.
        EXPECT_EQ(fs::canonical(newFolder), fs::canonical(dotfiles));
        EXPECT_EQ(read(dotfiles / "mosaro.conf"), "general {\ngaps_in = 9\n}");
        EXPECT_EQ(read(dotfiles / "themes" / "dark.conf"), "dark");
        // The old link is left in place, and so are the files it points to.
        EXPECT_TRUE(fs::is_symlink(oldLink));
        EXPECT_EQ(ConfigLocation::load(ConfigParser{}).general.gapsIn, 9);
    }

    // A new folder that already holds files is not replaced: the settings are read through
    // the older link, and no default file is written beside those files.
    fs::remove(home_ / ".config" / "mosaro");
    write(ConfigLocation::directory() / "status.json", "{}");
    ScopedLogCapture log;
    EXPECT_EQ(ConfigLocation::createDefaultConfigIfNeeded(), false);
    // The status file keeps the new folder from being replaced, and no mosaro.conf is written
    // beside it.
    EXPECT_FALSE(fs::exists(ConfigLocation::configFile()));
    EXPECT_EQ(read(dotfiles / "mosaro.conf"), "general {\ngaps_in = 9\n}");
    EXPECT_EQ(ConfigLocation::load(ConfigParser{}).general.gapsIn, 9);
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST(ConfigEditorCommand, CommandLines) {
    const std::string path = "/home/a b/.config/mosaro/mosaro.conf";
    const std::string quoted = "'/home/a b/.config/mosaro/mosaro.conf'";
    // An editor string that is empty or only spaces falls back to xdg-open.
    EXPECT_EQ(ConfigEditorCommand::command("", path), "xdg-open " + quoted);
    EXPECT_EQ(ConfigEditorCommand::command("   ", path), "xdg-open " + quoted);
    // Spaces around the editor command are trimmed, and one space joins it to the quoted path.
    EXPECT_EQ(ConfigEditorCommand::command("  code -w ", path), "code -w " + quoted);
    EXPECT_EQ(ConfigEditorCommand::command("gedit --new-window", path), "gedit --new-window " + quoted);

    EXPECT_EQ(ConfigEditorCommand::shellQuoted(""), "''");
    EXPECT_EQ(ConfigEditorCommand::shellQuoted("a b"), "'a b'");
    // A single quote closes the quoted text, adds an escaped quote, and opens a new one: it's
    // becomes 'it'\''s'.
    EXPECT_EQ(ConfigEditorCommand::shellQuoted("it's"), "'it'\\''s'");
    EXPECT_EQ(ConfigEditorCommand::shellQuoted("'"), "''\\'''");
}

TEST(ConfigEditorCommand, AShellReadsTheQuotedTextBack) {
    // Each text goes through printf '%s' in a real shell; getting back the same bytes shows that
    // no substitution, glob or escape was applied.
    for (const std::string text : {"plain", "it's", "$(touch x) `y` \"z\" \\ ;|&", "''", ""}) {
        const std::string cmd = "printf '%s' " + ConfigEditorCommand::shellQuoted(text);
        FILE* pipe = ::popen(cmd.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string out;
        char buffer[256];
        while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
        ::pclose(pipe);
        // The empty string must come back empty, which shows '' passes a single empty argument.
        EXPECT_EQ(out, text);
    }
}

}  // namespace
}  // namespace mosaro
