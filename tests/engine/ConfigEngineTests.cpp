/*
 * Tests how the engine loads, watches and writes its configuration file. ConfigEngineTest adds
 * helpers to EngineFixture that write the file with a chosen modification time relative to `base`,
 * read it back, take its inode and count log lines. Watcher tests move the virtual clock forward
 * so the engine polls the file, and they count reloads through the "Reloading configuration" log
 * line. Writing tests go through setSetting, setDisplayLayout and the settings bindings, and use
 * the inode to show when the file was not replaced.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "EngineFixture.hpp"
#include "core/config/ConfigParser.hpp"
#include "core/config/ConfigTextEditor.hpp"
#include "core/config/DefaultConfigTemplate.hpp"
#include "core/support/FileIO.hpp"
#include "engine/SettingsBinding.hpp"

using namespace mosaro;
using mosaro::testing::EngineFixture;
namespace fs = std::filesystem;

namespace {

class ConfigEngineTest : public EngineFixture {
protected:
    // Built from configDirectory on each call, so a test may point configDirectory elsewhere
    // before making the engine.
    fs::path file() const { return configDirectory / "mosaro.conf"; }
    // A missing file yields "<unreadable>", so comparisons fail instead of the helper throwing.
    std::string contents() const { return fileio::readFile(file()).value_or("<unreadable>"); }
    std::string currentText() const {
        // Falls back to the default template so settings can be edited before any file exists.
        return fileio::readFile(file()).value_or(std::string(DefaultConfigTemplate::contents));
    }
    // Writes the file as an editor would and gives it the modification time `base + tick`
    // seconds, so that every save the watcher should notice has a date of its own.
    void save(const std::string& text, int tick) const {
        {
            // The inner scope closes the stream before the date is set, so closing cannot move the
            // date set below.
            std::ofstream out(file(), std::ios::binary | std::ios::trunc);
            out << text;
        }
        fs::last_write_time(file(), base + std::chrono::seconds(tick));
    }
    void saveSetting(const std::string& value, const std::string& key, const std::string& section, int tick) const {
        // value() throws if setValue cannot edit the text, which fails the test at this point.
        save(ConfigTextEditor::setValue(value, key, section, currentText()).value(), tick);
    }
    void stamp(int tick) const { fs::last_write_time(file(), base + std::chrono::seconds(tick)); }
    // Returns 0 if stat fails; tests compare it before and after a call to show the file was not
    // replaced.
    ino_t inode() const {
        struct stat info {};
        return ::stat(file().c_str(), &info) == 0 ? info.st_ino : 0;
    }
    std::size_t reloads() const { return count("Reloading configuration"); }
    std::size_t countStartingWith(std::string_view prefix) const {
        std::size_t n = 0;
        for (const auto& r : log.records())
            if (r.message.starts_with(prefix)) ++n;
        return n;
    }
    // Starts the engine and lets the watcher take its first reading of a file dated `base`.
    WindowManager& startWatching() {
        auto& e = makeEngine();
        e.start();
        // The date is stamped after start so the first reading sees `base`, and runDue takes that
        // reading now, before any clock advance.
        stamp(0);
        clock.runDue();
        return e;
    }

    // One hour back, so every `base + tick` used here lies in the past.
    const fs::file_time_type base = fs::file_time_type::clock::now() - std::chrono::hours(1);
};

}  // namespace

// ------------------------------------------------------------------ loading

TEST_F(ConfigEngineTest, FirstStartWritesTheDefaultFileAndRunsOnIt) {
    // start must create the nested directory and write the default text into it.
    configDirectory = root / "Application Support" / "Mosaro";  // does not exist yet
    auto& e = makeEngine();
    e.start();
    EXPECT_EQ(contents(), DefaultConfigTemplate::contents);
    // The logged path writes the space in "Application Support" as %20.
    EXPECT_EQ(count("Wrote default config to " + root.string() + "/Application%20Support/Mosaro/mosaro.conf"), 1u);
    EXPECT_EQ(*e.config, ConfigParser{}.parse(DefaultConfigTemplate::contents));
    EXPECT_TRUE(e.configWarnings->empty());
    EXPECT_GT(e.bindings->count(), 0u);
    EXPECT_TRUE(e.registry().ignoredApplications().empty());

    // A later start finds the file and writes nothing.
    const auto before = inode();
    engine.reset();
    // Second start on the same directory: same inode and still one "Wrote default config" line.
    makeEngine().start();
    EXPECT_EQ(inode(), before);
    EXPECT_EQ(countStartingWith("Wrote default config"), 1u);
}

TEST_F(ConfigEngineTest, LoadAppliesIgnoredAppsAndEditorCommand) {
    // ignore_apps takes bare and quoted names alike; config_editor keeps the rest of the line,
    // "code -w".
    save("general {\n    ignore_apps = Finder, \"Mail\"\n    config_editor = code -w\n}\n", 0);
    auto& e = makeEngine();
    e.start();
    EXPECT_EQ(e.registry().ignoredApplications(), (std::set<std::string>{"Finder", "Mail"}));
    EXPECT_EQ(e.configEditorCommand(), "code -w");
}

TEST_F(ConfigEngineTest, WatcherReloadsOncePerSeenChangeOfTheDate) {
    auto& e = startWatching();
    EXPECT_EQ(reloads(), 0u);

    // Tick 1 differs from the baseline 0, so the poll one second later reloads and plays the
    // "Tink" sound.
    saveSetting("master", "layout", "general", 1);
    clock.advance(platform::Duration(1));
    EXPECT_EQ(e.config->general.layout, LayoutKind::master);
    EXPECT_EQ(reloads(), 1u);
    EXPECT_EQ(desktop.soundsPlayed(), std::vector<std::string>{"Tink"});

    clock.advance(platform::Duration(3));  // nothing changed
    EXPECT_EQ(reloads(), 1u);

    // Several saves between two polls: one reload, of the last text.
    saveSetting("grid", "layout", "general", 2);
    // Ticks 2 and 3 fall between two polls, so the watcher sees only the last date and reloads
    // once, to scrolling.
    saveSetting("scrolling", "layout", "general", 3);
    clock.advance(platform::Duration(1));
    EXPECT_EQ(reloads(), 2u);
    EXPECT_EQ(e.config->general.layout, LayoutKind::scrolling);

    // A save that keeps the date is not seen.
    saveSetting("grid", "layout", "general", 3);
    // The text changed but the date stayed at tick 3, so no poll notices it.
    clock.advance(platform::Duration(2));
    EXPECT_EQ(reloads(), 2u);
    EXPECT_EQ(e.config->general.layout, LayoutKind::scrolling);
}

// Any other date is a change, also one within the second of the last look: an editor that
// saves twice in a second must not have its second save missed.
TEST_F(ConfigEngineTest, WatcherSeesASaveWithinTheSecondOfItsLastLook) {
    // Floored to a whole second, so both dates below, 100 ms and 600 ms after it, fall in the same
    // second.
    const auto second = std::chrono::floor<std::chrono::seconds>(base);
    auto& e = makeEngine();
    e.start();
    fs::last_write_time(file(), second + std::chrono::milliseconds(100));
    clock.runDue();  // the baseline

    saveSetting("master", "layout", "general", 0);
    fs::last_write_time(file(), second + std::chrono::milliseconds(600));
    clock.advance(platform::Duration(1));
    EXPECT_EQ(reloads(), 1u);
    EXPECT_EQ(e.config->general.layout, LayoutKind::master);
}

TEST_F(ConfigEngineTest, DeletingTheFileGivesDefaultsWithoutRecreatingIt) {
    save(ConfigTextEditor::setValue("master", "layout", "general", DefaultConfigTemplate::contents).value(), 0);
    auto& e = startWatching();
    ASSERT_EQ(e.config->general.layout, LayoutKind::master);

    // Deleting is a change: one reload to the built-in defaults, after which later polls neither
    // recreate the file nor reload again.
    fs::remove(file());
    clock.advance(platform::Duration(1));
    EXPECT_EQ(reloads(), 1u);
    EXPECT_EQ(*e.config, MosaroConfig::defaults());
    clock.advance(platform::Duration(5));
    EXPECT_FALSE(fs::exists(file()));
    EXPECT_EQ(reloads(), 1u);

    // Creating it again is a change too.
    save("general {\n    layout = grid\n}\n", 1);
    // The file reappears with tick 1 after its absence, which counts as another change.
    clock.advance(platform::Duration(1));
    EXPECT_EQ(reloads(), 2u);
    EXPECT_EQ(e.config->general.layout, LayoutKind::grid);
}

TEST_F(ConfigEngineTest, StopEndsTheWatching) {
    auto& e = startWatching();
    e.stop();
    saveSetting("master", "layout", "general", 1);
    clock.advance(platform::Duration(5));
    EXPECT_EQ(reloads(), 0u);
    // After stop no timers remain on the virtual clock, so later saves go unseen.
    EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST_F(ConfigEngineTest, OwnWriteReloadsTwiceFirstUnderTheCallersSourceThenFromTheFile) {
    auto& e = startWatching();
    // Each load rebuilds the binding table, which tells its observers on every write.
    std::vector<std::optional<OperationSource>> sources;
    // Each rebuild notifies observers, so this list records under which source every load ran.
    auto subscription = e.bindings.observe([&](const KeybindingTable&) { sources.push_back(e.activeSource()); });

    // setSetting reloads at once under the settings source; the next poll sees the file's new date
    // and reloads again from the file, hence two sources and two sounds.
    e.setSetting("master", "layout", "general");
    EXPECT_EQ(e.config->general.layout, LayoutKind::master);
    EXPECT_EQ(count("settings: general.layout = master"), 1u);
    clock.advance(platform::Duration(1));
    EXPECT_EQ(sources, (std::vector<std::optional<OperationSource>>{OperationSource::settings,
                                                                    OperationSource::configurationFile}));
    EXPECT_EQ(desktop.soundsPlayed(), (std::vector<std::string>{"Tink", "Tink"}));
    EXPECT_FALSE(e.activeSource().has_value());

    // An operation in progress keeps its attribution.
    sources.clear();
    // A reload inside runUnder keeps the outer keyboard source rather than its own statusMenu.
    e.runUnder(OperationSource::keyboard, [&] { e.reload(OperationSource::statusMenu); });
    EXPECT_EQ(sources, (std::vector<std::optional<OperationSource>>{OperationSource::keyboard}));
}

TEST_F(ConfigEngineTest, WorkspaceCountChangeRebuildsTheModelAndReadoptsInIdentifierOrder) {
    const auto app = desktop.addApplication("Editor");
    // Eleven windows give the ids w1 to w11.
    for (int i = 0; i < 11; ++i) desktop.addWindow(app);
    auto& e = makeEngine();
    e.start();
    e.state.modify([](WorkspaceState& s) {
        s.floating.insert(WindowID("w3"));
        s.fullscreen = WindowID("w5");
        s.specialWorkspaces["scratch"] = {};
    });

    // Another key keeps the model as it is.
    const WorkspaceState kept = *e.state;
    e.rewriteSetting("master", "layout", "general");
    e.reload(OperationSource::statusMenu);
    EXPECT_EQ(*e.state, kept);

    // Changing workspace_count rebuilds the model: windows are readopted in string order of their
    // ids, so w10 and w11 come between w1 and w2, and floating, fullscreen and special workspaces
    // are cleared.
    e.rewriteSetting("5", "workspace_count", "general");
    e.reload(OperationSource::statusMenu);
    const WorkspaceState& s = *e.state;
    EXPECT_EQ(s.workspaceCount(), 5);
    EXPECT_EQ(s.activeWorkspace, 1);
    EXPECT_EQ(s.activeWindows(),
              (std::vector<WindowID>{"w1", "w10", "w11", "w2", "w3", "w4", "w5", "w6", "w7", "w8", "w9"}));
    EXPECT_TRUE(s.floating.empty());
    EXPECT_FALSE(s.fullscreen.has_value());
    EXPECT_TRUE(s.specialWorkspaces.empty());
}

TEST_F(ConfigEngineTest, ModKeyChangeRebuildsTheTableWithTheNewSuperKey) {
    save("bind = SUPER, T, exec, true\n", 0);
    auto& e = makeEngine();
    e.start();
    // Finds the user-config binding; KeyModifiers(-1) stands for "not found", so the comparisons
    // fail if it is missing.
    const auto chordFor = [&] {
        for (const auto& b : e.bindings->bindings())
            if (b.spec.origin == KeybindingSpec::Origin::userConfig) return b.modifiers;
        return KeyModifiers(-1);
    };
    // SUPER means option until mod_key is rewritten to ctrl+cmd and the table is rebuilt with
    // control | command.
    EXPECT_EQ(chordFor(), KeyModifiers::option);
    e.rewriteSetting("ctrl+cmd", "mod_key", "input");
    e.reload(OperationSource::settings);
    EXPECT_EQ(chordFor(), KeyModifiers::control | KeyModifiers::command);
}

// ------------------------------------------------------------------ writing

TEST_F(ConfigEngineTest, SettingTheValueAlreadyInTheFileWritesNothingButReloads) {
    auto& e = makeEngine();
    e.start();
    const auto before = inode();
    // The default file already says dwindle, so the inode is unchanged, yet the engine still
    // reloads once and plays the sound.
    e.setSetting("dwindle", "layout", "general");
    EXPECT_EQ(inode(), before);
    EXPECT_EQ(reloads(), 1u);
    EXPECT_EQ(desktop.soundsPlayed(), std::vector<std::string>{"Tink"});
}

TEST_F(ConfigEngineTest, SettingWithoutAFileCreatesItFromTheDefaultText) {
    auto& e = makeEngine();
    // The engine is never started, so no file exists and setSetting creates one from the default
    // text.
    e.setSetting("5", "workspace_count", "general");
    std::string expected(DefaultConfigTemplate::contents);
    // 26 is the length of "\n    workspace_count = 10\n": 1 + 4 + 15 + 3 + 2 + 1.
    expected.replace(expected.find("\n    workspace_count = 10\n"), 26, "\n    workspace_count = 5\n");
    EXPECT_EQ(contents(), expected);
    EXPECT_EQ(e.config->general.workspaceCount, 5);
}

TEST_F(ConfigEngineTest, DisplayLayoutOverrideIsWrittenAndRemoved) {
    auto& e = makeEngine();
    e.start();
    // The override is written under the display key in the file and reloaded into the config.
    e.setDisplayLayout(LayoutKind::grid, "dell-42", OperationSource::statusMenu);
    EXPECT_EQ(e.config->layout(std::string_view("dell-42")), LayoutKind::grid);
    EXPECT_NE(contents().find("    dell-42 = grid\n"), std::string::npos);

    e.setDisplayLayout(std::nullopt, "dell-42", OperationSource::statusMenu);
    EXPECT_TRUE(e.config->displayLayouts.empty());
    // Removing the only override leaves exactly the default template text.
    EXPECT_EQ(contents(), DefaultConfigTemplate::contents);

    // Removing an override that is not there: no write, the line says "default", a reload.
    const auto before = inode();
    // Removing it again writes nothing, but still logs "default" and reloads, which makes three
    // reloads in all.
    e.setDisplayLayout(std::nullopt, "dell-42", OperationSource::statusMenu);
    EXPECT_EQ(inode(), before);
    std::vector<std::string> lines;
    for (const auto& line : linesOf("layout"))
        if (line.starts_with("display layout:")) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"display layout: dell-42 \u2192 grid",
                                                           "display layout: dell-42 \u2192 default",
                                                           "display layout: dell-42 \u2192 default"}));
    EXPECT_EQ(reloads(), 3u);
}

TEST_F(ConfigEngineTest, SettingsBindingsWriteTokensAndShowTheReloadedValue) {
    auto& e = makeEngine();
    e.start();
    // numberBinding and binding take the type from the getter's return; the static_asserts below
    // check LayoutKind and std::int64_t.
    auto ratio = numberBinding(e, [](const MosaroConfig& c) { return c.master.ratio; }, "mfact", "master");
    auto gaps = numberBinding(e, [](const MosaroConfig& c) { return c.general.gapsOut; }, "gaps_out", "general");
    auto layout = binding(e, [](const MosaroConfig& c) { return c.general.layout; }, "layout", "general");
    auto count = binding(e, [](const MosaroConfig& c) { return c.general.workspaceCount; }, "workspace_count", "general");
    static_assert(std::is_same_v<decltype(layout), SettingBinding<LayoutKind>>);
    static_assert(std::is_same_v<decltype(count), SettingBinding<std::int64_t>>);

    std::vector<LayoutKind> seen;
    auto subscription = layout.observe([&](const LayoutKind& kind) { seen.push_back(kind); });

    // Numbers are written as tokens: 0.6 as "0.60", 1.0 as "1" and 20.0 as "20".
    ratio.set(0.6);
    EXPECT_NE(contents().find("    mfact = 0.60\n"), std::string::npos);
    EXPECT_EQ(ratio.get(), 0.6);
    ratio.set(1.0);
    EXPECT_NE(contents().find("    mfact = 1\n"), std::string::npos);
    gaps.set(20.0);
    EXPECT_NE(contents().find("    gaps_out = 20\n"), std::string::npos);
    layout.set(LayoutKind::masterLeft);
    EXPECT_EQ(layout.get(), LayoutKind::masterLeft);
    EXPECT_NE(contents().find("    layout = master-left"), std::string::npos);

    // A value the parser refuses springs back to what the file yields.
    count.set(50);
    // 50 is written to the file, but the parser refuses it, so the binding reads back 10 and a
    // warning is kept.
    EXPECT_NE(contents().find("    workspace_count = 50"), std::string::npos);
    EXPECT_EQ(count.get(), 10);
    EXPECT_FALSE(e.configWarnings->empty());

    EXPECT_EQ(seen.back(), LayoutKind::masterLeft);
    // Each of the five set calls reloads once.
    EXPECT_EQ(reloads(), 5u);
    EXPECT_EQ(countStartingWith("settings:"), 0u);  // bindings log nothing of their own
}
