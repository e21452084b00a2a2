/*
 * Tests saving and resetting key bindings: each case writes a configuration file, starts an engine
 * on it, edits a binding through the engine and compares the rewritten file, the first config log
 * line and what the old and new chords now run. Files are built by configWith, which puts user
 * bind lines below the managed section header. The file's lines say SUPER while lookups use the
 * Alt modifier, matching the file's mod_key = alt.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "EngineFixture.hpp"
#include "core/config/ConfigTextEditor.hpp"
#include "core/keys/KeyCodeTable.hpp"
#include "core/support/FileIO.hpp"

using namespace mosaro;
using mosaro::testing::EngineFixture;
namespace fs = std::filesystem;

namespace {

const KeyModifiers alt = KeyModifiers::option;
// Dereferences unchecked, so only key names the table knows may be passed.
KeyCode code(const char* key) { return *KeyCodeTable::code(key); }

// A configuration of lines joined by LF, with a final line break.
std::string lines(std::initializer_list<std::string> list) {
    std::string out;
    for (const auto& line : list) out += line + "\n";
    return out;
}

// The managed section header; bind lines after it are the user's edits the engine rewrites.
const std::string header(ConfigTextEditor::managedSectionHeader);

std::string configWith(const char* profile, std::initializer_list<std::string> binds) {
    // A fixed preamble sets the modifier key and the binding profile; only the profile name and
    // the lines after the header vary.
    std::string text = lines({"input {", "    mod_key = alt", "}", "", "keybinds {", std::string("    profile = ") + profile, "}", "", header});
    for (const auto& b : binds) text += b + "\n";
    return text;
}

}  // namespace

class BindingEdits : public EngineFixture {
protected:
    fs::path file() const { return configDirectory / "mosaro.conf"; }
    std::string contents() const { return fileio::readFile(file()).value_or("<unreadable>"); }
    // Written in binary mode so the LF endings stay as given; the log is cleared after start so a
    // test sees only what its edit logs.
    WindowManager& startedWith(const std::string& text) {
        std::ofstream(file(), std::ios::binary | std::ios::trunc) << text;
        auto& e = makeEngine();
        e.start();
        log.clear();
        return e;
    }
    // On a miss the test fails but carries on with an empty binding.
    ResolvedBinding at(const char* key) const {
        auto b = engine->bindings->binding(alt, code(key));
        EXPECT_TRUE(b.has_value()) << "nothing bound to " << key;
        return b.value_or(ResolvedBinding{});
    }
    std::optional<Command> commandAt(const char* key) const {
        auto b = engine->bindings->binding(alt, code(key));
        return b ? std::optional<Command>(b->command) : std::nullopt;
    }
};

// One user file, four moves: a profile binding gains an unbind line and a bind line, a file
// binding loses its line, a bind line already on the target chord is overwritten where it stands,
// and a bindd description is kept as a trailing note.
TEST_F(BindingEdits, SavingRewritesTheBindLinesOfBothChords) {
    const std::string userBinds = configWith("hyprland", {"bind = SUPER, G, centerwindow", "    bind = SUPER, U, togglefloating",
                                                          "bindd = SUPER, H, Mitte, centerwindow"});
    struct Case {
        const char* name;
        const char* from;
        const char* to;
        std::string expected;
        const char* logLine;
    };
    const Case cases[] = {
        {"a profile binding is switched off by an unbind line", "J", "K",
         userBinds + lines({"unbind = SUPER, J", "bind = SUPER, K, togglesplit    # Toggle split orientation"}),
         "rebound togglesplit to Alt+K"},
        {"a binding from the file loses its line and needs no unbind", "G", "I",
         configWith("hyprland", {"    bind = SUPER, U, togglefloating", "bindd = SUPER, H, Mitte, centerwindow",
                                 "bind = SUPER, I, centerwindow"}),
         "rebound centerwindow to Alt+I"},
        {"a chord with a bind line of its own is replaced in place", "G", "U",
         configWith("hyprland", {"    bind = SUPER, U, centerwindow", "bindd = SUPER, H, Mitte, centerwindow"}),
         "rebound centerwindow to Alt+U"},
        {"a bindd description becomes the note", "H", "L",
         configWith("hyprland", {"bind = SUPER, G, centerwindow", "    bind = SUPER, U, togglefloating",
                                 "bind = SUPER, L, centerwindow    # Mitte"}),
         "rebound centerwindow to Alt+L"},
    };
    // Each case starts a fresh engine from the same text, so no case sees another's edits.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& e = startedWith(userBinds);
        const auto before = at(c.from);
        e.saveBinding(before, alt, code(c.to));
        EXPECT_EQ(contents(), c.expected);
        EXPECT_EQ(linesOf("config").front(), c.logLine);
        // The reload made the new chord the binding's.
        EXPECT_EQ(commandAt(c.to), std::optional<Command>(before.command));
        // The old chord may run something else or nothing, but no longer the moved command.
        EXPECT_NE(commandAt(c.from), std::optional<Command>(before.command));
    }
}

// After the move Alt+J is not consumed by the engine while Alt+K is and runs togglesplit.
TEST_F(BindingEdits, AMovedProfileChordPassesAndTheNewOneRuns) {
    auto& e = startedWith(configWith("hyprland", {}));
    e.saveBinding(at("J"), alt, code("K"));
    EXPECT_FALSE(desktop.pressKey(code("J"), platform::eventflags::option));
    EXPECT_TRUE(desktop.pressKey(code("K"), platform::eventflags::option));
    EXPECT_EQ(*e.lastCommand, std::optional<std::string>("togglesplit"));
}

// Resetting Alt+K removes its bind line and also the lines on the profile's default chord J,
// whether an unbind or another command; with the custom profile, which has no default for
// togglesplit, only the K line goes and J keeps centerwindow.
TEST_F(BindingEdits, ResettingRemovesTheLinesOfTheChordAndOfTheProfileDefault) {
    struct Case {
        const char* name;
        std::string start;
        const char* key;  // the binding reset
        std::string expected;
        std::optional<Command> atDefault;  // what Alt+J runs afterwards
    };
    const Case cases[] = {
        {"a moved profile binding goes back", configWith("hyprland", {"unbind = SUPER, J", "bind = SUPER, K, togglesplit"}), "K",
         configWith("hyprland", {}), Command::toggleSplit()},
        {"another command on the default chord goes too",
         configWith("hyprland", {"bind = SUPER, J, centerwindow", "  unbind = SUPER, J", "bind = SUPER, K, togglesplit"}), "K",
         configWith("hyprland", {}), Command::toggleSplit()},
        {"a command the profile lacks just loses its chord",
         configWith("custom", {"bind = SUPER, J, centerwindow", "bind = SUPER, K, togglesplit"}), "K",
         configWith("custom", {"bind = SUPER, J, centerwindow"}), Command::centerWindow()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& e = startedWith(c.start);
        e.resetBinding(at(c.key));
        EXPECT_EQ(contents(), c.expected);
        EXPECT_EQ(linesOf("config").front(), "reset binding SUPER|K to the profile default");
        EXPECT_EQ(commandAt(c.key), std::nullopt);
        EXPECT_EQ(commandAt("J"), c.atDefault);
    }
}

// 0xFFFF has no name in the key table, so nothing is written and the one log line gives the code
// in decimal.
TEST_F(BindingEdits, AKeyCodeWithoutANameChangesNothing) {
    const std::string text = configWith("hyprland", {"bind = SUPER, G, centerwindow"});
    auto& e = startedWith(text);
    e.saveBinding(at("G"), alt, 0xFFFF);
    EXPECT_EQ(contents(), text);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"config: Cannot save binding: unknown key code 65535"}));
}

// The exec argument would open a section when written back: the old chord is kept rather
// than losing the binding altogether, whether it comes from the profile (no unbind line is
// written) or from a line of the file (the line stays).
TEST_F(BindingEdits, ABindingThatCannotBeWrittenBackKeepsItsOldChord) {
    struct Case {
        const char* name;
        const char* key;
        KeybindingSpec::Origin origin;
        Command command;  // what the chord runs before and after
    };
    const Case cases[] = {
        {"from the profile", "J", KeybindingSpec::Origin::profile, Command::toggleSplit()},
        {"from a line of the file", "G", KeybindingSpec::Origin::userConfig, Command::centerWindow()},
    };
    // Only the command is changed in memory, so the file and the chord still run the command they
    // had.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = configWith("hyprland", {"bind = SUPER, G, centerwindow"});
        auto& e = startedWith(text);
        ResolvedBinding odd = at(c.key);
        ASSERT_EQ(odd.spec.origin, c.origin);
        // The brace in the argument is what would open a section if written back.
        odd.command = Command::exec("echo {");
        e.saveBinding(odd, alt, code("K"));
        EXPECT_EQ(contents(), text);
        ASSERT_EQ(linesOf("config").size(), 1u);
        EXPECT_TRUE(linesOf("config")[0].starts_with("Cannot save binding: ")) << linesOf("config")[0];
        EXPECT_EQ(commandAt(c.key), std::optional<Command>(c.command));
    }
}
