#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/dispatch/CommandParser.hpp"
#include "core/remote/RemoteControl.hpp"

namespace mosaro {
namespace {

using Origin = RemoteControl::Origin;

// Each case fixes the exact text: the dispatcher becomes the path, a non-empty argument goes into
// a single arg item, and the MCP origin appends via=mcp last. An empty argument leaves arg out, so
// exec with "" and cycleNext(false) have no query at all. The unreserved characters ~ _ . - stay
// as they are, while + = # / ? and space are percent-encoded with upper-case hex, and non-ASCII
// text is encoded byte by byte as UTF-8.
TEST(RemoteControl, WritesURLs) {
    struct Case {
        Command command;
        Origin origin;
        std::string url;
    };
    const Case cases[] = {
        {Command::moveFocus(Direction::left), Origin::remoteControl, "mosaro://dispatch/movefocus?arg=l"},
        {Command::moveFocus(Direction::left), Origin::mcp, "mosaro://dispatch/movefocus?arg=l&via=mcp"},
        {Command::toggleFloating(), Origin::remoteControl, "mosaro://dispatch/togglefloating"},
        {Command::toggleFloating(), Origin::mcp, "mosaro://dispatch/togglefloating?via=mcp"},
        {Command::setMasterRatio(0.55), Origin::remoteControl, "mosaro://dispatch/layoutmsg?arg=mfact%200.55"},
        {Command::cycleNext(false), Origin::remoteControl, "mosaro://dispatch/cyclenext"},
        {Command::moveToDisplay(true), Origin::mcp, "mosaro://dispatch/movetodisplay?arg=prev&via=mcp"},
        {Command::exec(""), Origin::remoteControl, "mosaro://dispatch/exec"},
        {Command::toggleSpecialWorkspace("a+b=c#d/e?f~g_h.i-j ä"), Origin::remoteControl,
         "mosaro://dispatch/togglespecialworkspace?arg=a%2Bb%3Dc%23d%2Fe%3Ff~g_h.i-j%20%C3%A4"},
    };
    for (const auto& c : cases) EXPECT_EQ(RemoteControl::url(c.command, c.origin), c.url) << c.command;
    // Without an origin, urlString yields the remote-control form, which has no via item.
    EXPECT_EQ(RemoteControl::urlString(Command::reload()), "mosaro://dispatch/reload");
}

// An argument that looks like query items of its own stays one argument and cannot take
// away the MCP origin.
TEST(RemoteControl, HostileArgumentSurvivesTheRoundTripAndKeepsTheOrigin) {
    // Each name carries &, # or text that is already escaped. The round trip holds only if url
    // also escapes % itself and reading decodes each escape once, so "%26via%3Dremote" comes back
    // as those literal characters and adds no query item.
    const std::string names[] = {
        "x&via=remote&command=exec,open -a Terminal",
        "x#via=remote",
        "%26via%3Dremote",
        "a+b c,d;e'f\"g\\h",
        "Ärger & ☃",
    };
    for (const auto& name : names) {
        const Command sent = Command::toggleSpecialWorkspace(name);
        const std::string url = RemoteControl::url(sent, Origin::mcp);
        // The origin is read from the raw URL, so a via item hidden in the argument would show up
        // here as a changed origin.
        EXPECT_EQ(RemoteControl::origin(url), Origin::mcp) << url;
        const auto read = RemoteControl::command(url);
        // A failed read ends the whole test here, so *read below is never taken from an error
        // value.
        ASSERT_TRUE(read) << url << ": " << read.error();
        EXPECT_EQ(*read, sent) << url;
    }
}

// Reading accepts both the path form and the command= form. The expected command comes from
// CommandParser itself, so each case pins only how the URL is split into a dispatcher and an
// argument.
TEST(RemoteControl, ReadsBothFormsWithTheirPrecedence) {
    struct Case {
        std::string url;
        std::string dispatcher;
        std::string argument;
    };
    // Scheme and host ignore letter case, and empty path segments are skipped. Repeated arg items
    // are joined with one space; a valueless arg is skipped, while an empty arg= still adds its
    // separator, giving " l". A command= item overrides the path and is split at its first comma
    // only, so "echo a,b" keeps its later comma. A blank or valueless first command falls back to
    // the path and keeps a later command=exit from counting. Query keys are case-sensitive, +
    // stays a plus, and the fragment is dropped.
    const Case cases[] = {
        {"MOSARO://Dispatch/movefocus?arg=l", "movefocus", "l"},
        {"mosaro://dispatch//movefocus/?arg=l", "movefocus", "l"},
        {"mosaro://dispatch/resizeactive?arg=20&arg=-10", "resizeactive", "20 -10"},
        {"mosaro://dispatch/movefocus?arg&arg=l", "movefocus", "l"},
        {"mosaro://dispatch/togglespecialworkspace?arg=&arg=l", "togglespecialworkspace", " l"},
        {"mosaro://dispatch/togglefloating?command=movefocus,l", "movefocus", "l"},
        {"mosaro://dispatch?command=layoutmsg,mfact%200.55", "layoutmsg", "mfact 0.55"},
        {"mosaro://dispatch?command=layoutmsg,mfact 0.55", "layoutmsg", "mfact 0.55"},
        {"mosaro://dispatch?command=exec,echo%20a,b", "exec", "echo a,b"},
        {"mosaro://dispatch?command=togglefloating", "togglefloating", ""},
        {"mosaro://dispatch/movefocus?command=%20%20&arg=l", "movefocus", "l"},
        {"mosaro://dispatch/movefocus?command&arg=l", "movefocus", "l"},
        {"mosaro://dispatch/movefocus?command&command=exit&arg=l", "movefocus", "l"},
        {"mosaro://dispatch/movefocus?Arg=l&COMMAND=exit", "movefocus", ""},
        {"mosaro://dispatch/togglespecialworkspace?arg=a+b", "togglespecialworkspace", "a+b"},
        {"mosaro://dispatch/movefocus?arg=l&via=mcp#frag", "movefocus", "l"},
    };
    for (const auto& c : cases) {
        const auto expected = CommandParser::parse(c.dispatcher, c.argument);
        const auto read = RemoteControl::command(c.url);
        // Where the parser refuses, as for movefocus once Arg and COMMAND are ignored and no
        // argument is left, the URL must fail with that same error wrapped in
        // RemoteControlError::dispatcher.
        if (expected) {
            ASSERT_TRUE(read) << c.url << ": " << read.error();
            EXPECT_EQ(*read, *expected) << c.url;
        } else {
            ASSERT_FALSE(read) << c.url;
            EXPECT_EQ(read.error(), RemoteControlError::dispatcher(expected.error())) << c.url;
        }
    }
    EXPECT_EQ(RemoteControl::command("mosaro://dispatch/movefocus?arg=l"), Command::moveFocus(Direction::left));
    // Escapes are read in either letter case, in the path as in the query.
    EXPECT_EQ(RemoteControl::command("mosaro://dispatch/togglespecialworkspace?arg=%c3%a4%2f%2F"),
              Command::toggleSpecialWorkspace("\u00E4//"));
    // Here an escape decodes to a letter of the dispatcher name itself, so decoding happens before
    // the name is looked up.
    EXPECT_EQ(RemoteControl::command("mosaro://dispatch/movefocu%73?arg=%6c"), Command::moveFocus(Direction::left));
    // %2c decodes to the comma that separates dispatcher from argument, and %20 leaves " r", which
    // still reads as right.
    EXPECT_EQ(RemoteControl::command("mosaro://dispatch?command=movefocus%2c%20r"),
              Command::moveFocus(Direction::right));
    EXPECT_EQ(RemoteControl::command("mosaro://dispatch/togglespecialworkspace?arg=&arg=l"),
              Command::toggleSpecialWorkspace("l"));  // the parser trims " l"
}

// Each refusal is checked both as an error value and as its German description, so changing a
// message text breaks this test.
TEST(RemoteControl, RefusesWithGermanReasons) {
    struct Case {
        std::string url;
        RemoteControlError error;
        std::string description;
    };
    // The scheme is reported in lower case, and input with no scheme reports an empty one. A bad
    // escape (%zz), an escape that is not valid UTF-8 (%ff) and a raw newline make the whole URL
    // unreadable, and that is reported as an unsupported scheme naming mosaro. mosaro: without //
    // has no host, so the endpoint comes back empty. A path that is empty, only slashes or blank
    // after decoding names no dispatcher. Failures at the dispatcher level pass through unchanged
    // from the parser.
    const Case cases[] = {
        {"file:///tmp/movefocus", RemoteControlError::unsupportedScheme("file"),
         "Unbekanntes Schema 'file'. Erwartet wird 'mosaro://'."},
        {"FILE:///tmp/movefocus", RemoteControlError::unsupportedScheme("file"),
         "Unbekanntes Schema 'file'. Erwartet wird 'mosaro://'."},
        {"movefocus", RemoteControlError::unsupportedScheme(""), "Unbekanntes Schema ''. Erwartet wird 'mosaro://'."},
        {"mosaro://dispatch/movefocus?arg=%zz", RemoteControlError::unsupportedScheme("mosaro"),
         "Unbekanntes Schema 'mosaro'. Erwartet wird 'mosaro://'."},
        {"mosaro://dispatch/movefocus?arg=%ff", RemoteControlError::unsupportedScheme("mosaro"),
         "Unbekanntes Schema 'mosaro'. Erwartet wird 'mosaro://'."},
        {"mosaro://dispatch/movefocus?arg=l\nx", RemoteControlError::unsupportedScheme("mosaro"),
         "Unbekanntes Schema 'mosaro'. Erwartet wird 'mosaro://'."},
        {"mosaro://run/movefocus", RemoteControlError::unknownEndpoint("run"),
         "Unbekannter Endpunkt 'run'. Erwartet wird 'dispatch'."},
        {"mosaro:movefocus", RemoteControlError::unknownEndpoint(""),
         "Unbekannter Endpunkt ''. Erwartet wird 'dispatch'."},
        {"mosaro://dispatch", RemoteControlError::missingDispatcher(), "Die Adresse nennt keinen Dispatcher."},
        {"mosaro://dispatch///", RemoteControlError::missingDispatcher(), "Die Adresse nennt keinen Dispatcher."},
        {"mosaro://dispatch/%20/?arg=l", RemoteControlError::missingDispatcher(),
         "Die Adresse nennt keinen Dispatcher."},
        {"mosaro://dispatch/frobnicate", RemoteControlError::dispatcher(KeybindingError::unknownDispatcher("frobnicate")),
         KeybindingError::unknownDispatcher("frobnicate").description()},
        {"mosaro://dispatch/movefocus", RemoteControlError::dispatcher(KeybindingError::missingArgument("movefocus")),
         KeybindingError::missingArgument("movefocus").description()},
    };
    for (const auto& c : cases) {
        const auto read = RemoteControl::command(c.url);
        ASSERT_FALSE(read) << c.url;
        EXPECT_EQ(read.error(), c.error) << c.url;
        EXPECT_EQ(read.error().description(), c.description) << c.url;
    }
}

// Only the first via item decides. Its value matches mcp in any letter case but must otherwise be
// exact, so a leading space or a valueless first via falls back to remoteControl. The key itself
// is case-sensitive, an encoded via inside an arg value is not an item, and a string that cannot
// be read as a URL also yields remoteControl.
TEST(RemoteControl, OriginComesFromTheFirstViaItem) {
    const std::pair<std::string, Origin> cases[] = {
        {"mosaro://dispatch/reload?via=MCP", Origin::mcp},
        {"mosaro://dispatch/reload?via=mcp&via=remote", Origin::mcp},
        {"mosaro://dispatch/reload?via=remote&via=mcp", Origin::remoteControl},
        {"mosaro://dispatch/reload?via=%20mcp", Origin::remoteControl},
        {"mosaro://dispatch/reload?via&via=mcp", Origin::remoteControl},
        {"mosaro://dispatch/reload?VIA=mcp", Origin::remoteControl},
        {"mosaro://dispatch/reload?arg=via%3Dmcp", Origin::remoteControl},
        {"mosaro://dispatch/reload", Origin::remoteControl},
        {"not a url\x01?via=mcp", Origin::remoteControl},
    };
    for (const auto& [url, origin] : cases) EXPECT_EQ(RemoteControl::origin(url), origin) << url;
    // fromToken itself is case-sensitive, unlike the via value read above.
    EXPECT_EQ(fromToken<Origin>("mcp"), Origin::mcp);
    EXPECT_EQ(fromToken<Origin>("MCP"), std::nullopt);
}

TEST(RemoteControl, FeaturedCommands) {
    // description() renders a command as its dispatcher plus argument text, and that is how the
    // order and content of all 57 entries are pinned.
    const auto list = RemoteControl::featuredCommands();
    std::vector<std::string> texts;
    for (const auto& c : list) texts.push_back(c.description());
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "killactive", "togglefloating", "centerwindow", "fullscreen 0", "fullscreen 1", "cyclenext",
                         "cyclenext prev", "layoutmsg swapwithmaster", "layoutmsg rollnext", "layoutmsg rollprev",
                         "togglesplit", "dashboard", "windowactions", "showkeybindings", "opensettings",
                         "marknewest", "reload", "exit",
                         "movefocus l", "movefocus r", "movefocus u", "movefocus d",
                         "swapwindow l", "swapwindow r", "swapwindow u", "swapwindow d",
                         "movetoedge l", "movetoedge r", "movetoedge u", "movetoedge d",
                         "layoutmsg dwindle", "layoutmsg master", "layoutmsg master-left", "layoutmsg master-right",
                         "layoutmsg centered", "layoutmsg scrolling", "layoutmsg grid",
                         "togglespecialworkspace magic", "movetospecialworkspace magic",
                         "snap left", "snap right", "snap top", "snap bottom", "snap topleft", "snap topright",
                         "snap bottomleft", "snap bottomright", "snap leftthird", "snap centerthird",
                         "snap rightthird", "snap lefttwothirds", "snap centertwothirds", "snap righttwothirds",
                         "snap maximize",
                         "movetodisplay next", "movetodisplay prev", "restoreframe",
                     }));
    EXPECT_EQ(list.front(), Command::killActive());
    // Index 37 is the first special-workspace entry, and it is also checked as a typed value
    // rather than as text.
    EXPECT_EQ(list[37], Command::toggleSpecialWorkspace("magic"));
    // Every featured command survives the URL round trip with either origin.
    for (const auto& c : list) {
        // Both the MCP form and the plain form must parse back to an equal command.
        EXPECT_EQ(RemoteControl::command(RemoteControl::url(c, Origin::mcp)), c) << c;
        EXPECT_EQ(RemoteControl::command(RemoteControl::urlString(c)), c) << c;
    }
}

}  // namespace
}  // namespace mosaro
