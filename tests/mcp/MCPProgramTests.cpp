#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/mcp/JSONValue.hpp"
#include "core/remote/StatusSnapshot.hpp"
#include "core/support/FileIO.hpp"
#include "mcp/MCPProgram.hpp"
#include "mcp/URLOpener.hpp"
#include "support/TempHome.hpp"

extern char** environ;

namespace mosaro {
namespace {

namespace fs = std::filesystem;

struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Starts the built program with the file `in` as its standard input and the descriptors
// `out` and `err` as its standard output and error, waits for it, and gives the wait status.
int spawnProgram(const fs::path& in, int out, int err) {
    const std::string program = std::string(MOSARO_BINARY_DIR) + "/src/mcp/mosaro-mcp";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_adddup2(&actions, err, 2);
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("ignored-argument"), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(rc, 0) << std::strerror(rc);
    if (rc != 0) return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// A temporary home with a configuration directory and a URL-opener stand-in that records
// every URL it is given (one per line) and exits with a chosen status.
class ProgramHome : public testing::TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        if (HasFatalFailure()) return;
        fs::create_directories(configDir());
        recorder_ = writeScript("record-url",
                                "printf '%s\\n' \"$1\" >> \"$(dirname \"$0\")/urls.txt\"\n"
                                "exit \"${RECORDER_STATUS:-0}\"\n");
        setEnv("MOSARO_URL_OPENER", recorder_.string());
    }
    // An executable shell script in the home; the body follows the "#!/bin/sh" line.
    fs::path writeScript(const std::string& name, const std::string& body) {
        const fs::path script = home_ / name;
        EXPECT_TRUE(fileio::writeFileAtomically(script, "#!/bin/sh\n" + body));
        fs::permissions(script, fs::perms::owner_all);
        return script;
    }
    fs::path configDir() const { return home_ / ".config" / "mosaro"; }
    void setSwitch(bool on) {
        ASSERT_TRUE(fileio::writeFileAtomically(configDir() / "mosaro.conf",
                                                std::string("general {\n    mcp_server = ") +
                                                    (on ? "true" : "false") + "\n}\n"));
    }
    std::string recordedURLs() const { return fileio::readFile(home_ / "urls.txt").value_or(""); }

    // Runs the built program with `input` on its standard input.
    ProgramRun runProgram(const std::string& input) {
        const fs::path in = home_ / "stdin.txt", out = home_ / "stdout.txt", err = home_ / "stderr.txt";
        EXPECT_TRUE(fileio::writeFileAtomically(in, input));
        const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        EXPECT_TRUE(outFd >= 0 && errFd >= 0) << std::strerror(errno);
        const int status = spawnProgram(in, outFd, errFd);
        ::close(outFd);
        ::close(errFd);
        ProgramRun run;
        run.status = status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = fileio::readFile(out).value_or("");
        run.err = fileio::readFile(err).value_or("");
        return run;
    }

    fs::path recorder_;
};

std::string dispatchRequest(int id, const std::string& dispatcher, const std::string& argument) {
    return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
           R"(,"method":"tools/call","params":{"name":"mosaro_dispatch","arguments":{"dispatcher":")" + dispatcher +
           R"(","argument":")" + argument + R"("}}})";
}

// The "text" of a tools/call answer line, "!" in front for an error result.
std::string toolText(const std::string& line) {
    const auto v = JSONValue::decode(line);
    if (!v || !(*v)["result"]) return "<not a result: " + line + ">";
    const JSONValue& result = *(*v)["result"];
    return ((*result["isError"]).boolValue() == true ? "!" : "") +
           *(*result["content"]->ifArray())[0]["text"]->stringValue();
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST(MCPProgramLoop, SkipsBlankLinesAndNotificationsAndWritesOneLinePerReply) {
    MCPServer server(MCPEnvironment{[] { return false; }, [] { return std::nullopt; },
                                    [](const Command&) { return std::nullopt; }});
    std::istringstream in(
        "\n"
        " \t\xe3\x80\x80\r\n"  // tab and an ideographic space, CR LF
        "  {\"id\":1,\"method\":\"ping\"}\r\n"
        "{\"jsonrpc\":\"2.0\",\"method\":\"notifications/initialized\"}\n"
        "\xe2\x80\xa8\n"  // a line separator is not white space: not skipped, not JSON
        "{\"id\":2,\"method\":\"ping\"}");  // no final line feed
    std::vector<std::string> writes;
    EXPECT_EQ(MCPProgram::serve(in, server, [&](std::string_view s) { writes.emplace_back(s); }), 0);
    EXPECT_EQ(writes, (std::vector<std::string>{
                          "{\"id\":1,\"jsonrpc\":\"2.0\",\"result\":{}}\n",
                          "{\"error\":{\"code\":-32700,\"message\":\"Kein gültiges JSON.\"},\"id\":null,\"jsonrpc\":\"2.0\"}\n",
                          "{\"id\":2,\"jsonrpc\":\"2.0\",\"result\":{}}\n",
                      }));
}

TEST_F(ProgramHome, OpenerIsTheNamedProgramOrXdgOpen) {
    EXPECT_EQ(URLOpener::command("mosaro://dispatch/reload"),
              (std::vector<std::string>{recorder_.string(), "mosaro://dispatch/reload"}));
    // Unset or empty: the desktop's opener, whatever else is installed.
    ::setenv("MOSARO_URL_OPENER", "", 1);
    EXPECT_EQ(URLOpener::command("mosaro://x"), (std::vector<std::string>{"xdg-open", "mosaro://x"}));
    ::unsetenv("MOSARO_URL_OPENER");
    EXPECT_EQ(URLOpener::command("mosaro://x"), (std::vector<std::string>{"xdg-open", "mosaro://x"}));
}

// The failures name the program that ran, in German, whatever went wrong.
TEST_F(ProgramHome, OpenerReportsExitStatusAndStartFailure) {
    EXPECT_EQ(URLOpener::run({recorder_.string(), "a b;c$(d)"}), std::nullopt);
    EXPECT_EQ(recordedURLs(), "a b;c$(d)\n");  // one argument, never through a shell
    setEnv("RECORDER_STATUS", "3");
    EXPECT_EQ(URLOpener::run({recorder_.string(), "x"}), recorder_.string() + " endete mit Status 3 — ist Mosaro installiert?");
    const fs::path notExecutable = home_ / "not-executable";
    ASSERT_TRUE(fileio::writeFileAtomically(notExecutable, "#!/bin/sh\n"));
    fs::permissions(notExecutable, fs::perms::owner_read | fs::perms::owner_write);
    const std::vector<std::pair<std::string, std::string>> unstartable = {
        {(home_ / "missing-opener").string(), "nicht gefunden"},
        {"mosaro-no-such-opener", "nicht gefunden"},  // looked up in PATH
        {(home_ / "missing-opener" / "x").string(), "nicht gefunden"},
    };
    for (const auto& [program, why] : unstartable)
        EXPECT_EQ(URLOpener::run({program, "x"}), program + " ließ sich nicht starten: " + why);
    // Root may read a file without the right to run it, but not run it.
    EXPECT_EQ(URLOpener::run({notExecutable.string(), "x"}), notExecutable.string() + " ließ sich nicht starten: keine Berechtigung zum Ausführen");
    // An opener ended by a signal has not delivered anything.
    const fs::path killed = writeScript("killed-opener", "kill -KILL $$\n");
    EXPECT_EQ(URLOpener::run({killed.string(), "x"}), killed.string() + " wurde durch Signal 9 beendet — ist Mosaro installiert?");
    // The default opener is named as it is run.
    ::unsetenv("MOSARO_URL_OPENER");
    setEnv("PATH", home_.string());
    EXPECT_EQ(URLOpener::open("mosaro://dispatch/reload"), std::string("xdg-open ließ sich nicht starten: nicht gefunden"));
}

// Has the process ended (gone, or dead and waiting to be reaped)? Waits up to 10 s for it.
bool endsSoon(pid_t pid) {
    for (int i = 0; i < 1000; ++i) {
        const auto stat = fileio::readFile("/proc/" + std::to_string(pid) + "/stat");
        if (!stat) return true;
        const auto close = stat->rfind(')');
        if (close != std::string::npos && close + 2 < stat->size() && (*stat)[close + 2] == 'Z') return true;
        ::usleep(10000);
    }
    return false;
}

// An opener that never ends (as `mosaro` waiting on an instance that does not answer) is
// killed at the time limit together with everything it started, also what left its
// process group or its session, however deep, and the call fails with the text.
TEST_F(ProgramHome, AnOpenerThatHangsIsEndedAtTheTimeLimit) {
    // The helper writes its own process id, then sleeps.
    writeScript("helper", "echo $$ > \"$(dirname \"$0\")/helper.pid\"\nexec sleep 600\n");
    const std::vector<std::pair<std::string, std::string>> openers = {
        {"in its group", "\"$(dirname \"$0\")/helper\" &\nwait\n"},
        {"in a session of its own", "setsid \"$(dirname \"$0\")/helper\" &\nwait\n"},
        // Its parent ended before the time limit: the helper was re-parented.
        {"orphaned, in a session of its own", "sh -c 'setsid \"$0\" &' \"$(dirname \"$0\")/helper\"\nexec sleep 600\n"},
        // Below a process of a session of its own that lives on.
        {"below a process in a session of its own", "setsid sh -c '\"$0\" & wait' \"$(dirname \"$0\")/helper\" &\nwait\n"},
    };
    for (const auto& [name, body] : openers) {
        SCOPED_TRACE(name);
        fs::remove(home_ / "helper.pid");
        const fs::path hanging = writeScript("hanging-opener", body);
        EXPECT_EQ(URLOpener::run({hanging.string(), "x"}, 2.0),
                  "Der URL-Öffner " + hanging.string() + " antwortete nicht innerhalb von 2 s und wurde beendet.");
        const auto helper = fileio::readFile(home_ / "helper.pid");
        ASSERT_TRUE(helper && !helper->empty());
        const pid_t pid = static_cast<pid_t>(std::stoi(*helper));
        EXPECT_TRUE(endsSoon(pid));
        if (!endsSoon(pid)) ::kill(pid, SIGKILL);
    }
}

// The processes whose command line names `program` (a script run by /bin/sh).
std::vector<pid_t> processesRunning(const fs::path& program) {
    std::vector<pid_t> out;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const auto cmdline = fileio::readFile(entry.path() / "cmdline");
        if (cmdline && cmdline->find(program.string() + '\0') != std::string::npos) out.push_back(std::stoi(name));
    }
    return out;
}

// The program itself, with an opener that hangs while a descendant keeps forking a new
// process in a session of its own and ending (a new process id every few milliseconds):
// when the time limit ends the opener, that chain ends too, before the answer says so.
TEST_F(ProgramHome, AnOpenerEndedAtTheTimeLimitLeavesNoDescendantThatKeepsForking) {
    setSwitch(true);
    // Each link notes itself, starts the next in a new session and ends; all of them stop
    // once the file "stop" exists (the test's cleanup).
    const fs::path chain = writeScript("chain",
                                       "[ -e \"$(dirname \"$0\")/stop\" ] && exit 0\n"
                                       "echo $$ >> \"$(dirname \"$0\")/chain.pids\"\n"
                                       "setsid \"$0\" &\n");
    // The chain starts shortly before the time limit of 15 s.
    const fs::path opener = writeScript("forking-opener", "sleep 12\n\"$(dirname \"$0\")/chain\" &\nexec sleep 600\n");
    setEnv("MOSARO_URL_OPENER", opener.string());

    const ProgramRun run = runProgram(dispatchRequest(1, "reload", "") + "\n");
    std::size_t seen = 0;
    for (int i = 0; i < 20; ++i) {
        seen += processesRunning(chain).size();
        ::usleep(20000);
    }
    // Cleanup: a surviving chain stops at its next link.
    ASSERT_TRUE(fileio::writeFileAtomically(home_ / "stop", ""));

    EXPECT_EQ(run.status, 0);
    const auto out = lines(run.out);
    ASSERT_EQ(out.size(), 1u) << run.out;
    EXPECT_EQ(toolText(out[0]), "!Der Befehl 'reload' konnte nicht zugestellt werden: Der URL-Öffner " + opener.string() +
                                    " antwortete nicht innerhalb von 15 s und wurde beendet.");
    EXPECT_NE(fileio::readFile(home_ / "chain.pids").value_or("").find('\n'), std::string::npos) << "the chain never ran";
    EXPECT_EQ(seen, 0u) << "a descendant of the opener survived it";
    for (int i = 0; i < 500 && !processesRunning(chain).empty(); ++i) ::usleep(10000);
}

// An opener the kill cannot end (as another user's program would be) is given up on after
// a wait of its own, not waited for until it ends by itself.
TEST_F(ProgramHome, AnOpenerThatCannotBeKilledIsGivenUpOn) {
    const fs::path stubborn = writeScript("stubborn-opener", "echo $$ > \"$(dirname \"$0\")/opener.pid\"\nexec sleep 20\n");
    const auto result = URLOpener::run({stubborn.string(), "x"}, 0.5, [](pid_t, int) { return -1; });
    EXPECT_EQ(result, "Der URL-Öffner " + stubborn.string() + " antwortete nicht innerhalb von 0.5 s und ließ sich nicht beenden.");
    if (const auto pid = fileio::readFile(home_ / "opener.pid")) ::kill(static_cast<pid_t>(std::stoi(*pid)), SIGKILL);
}

// The switch reads as off unless the file can be read and says so.
TEST_F(ProgramHome, SwitchIsOffWhenTheConfigurationIsMissingOrUnreadable) {
    const fs::path conf = configDir() / "mosaro.conf";
    EXPECT_FALSE(MCPProgram::isEnabled());  // no file
    setSwitch(true);
    EXPECT_TRUE(MCPProgram::isEnabled());
    // The key is there, but the file is not UTF-8 text: unreadable, so the default.
    ASSERT_TRUE(fileio::writeFileAtomically(conf, "general {\n    mcp_server = true\n}\n# \xff\xfe\n"));
    EXPECT_FALSE(MCPProgram::isEnabled());
    fs::remove(conf);
    fs::create_directories(conf / "x");  // a directory in the file's place
    EXPECT_FALSE(MCPProgram::isEnabled());
}

// Whatever the opener prints goes nowhere: standard output carries the replies only and
// standard error the start-up line only.
TEST_F(ProgramHome, OpenerOutputNeverReachesTheProtocolStreams) {
    setSwitch(true);
    const fs::path chatty = writeScript("chatty-opener",
                                        "echo '{\"id\":99,\"jsonrpc\":\"2.0\",\"result\":{}}'\n"
                                        "echo 'opening' >&2\n"
                                        "printf '%s\\n' \"$1\" >> \"$(dirname \"$0\")/urls.txt\"\n");
    setEnv("MOSARO_URL_OPENER", chatty.string());
    const ProgramRun run = runProgram(dispatchRequest(1, "reload", "") + "\n" + R"({"id":2,"method":"ping"})" "\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "mosaro-mcp 0.1.0 bereit\n");
    const auto out = lines(run.out);
    ASSERT_EQ(out.size(), 2u) << run.out;
    EXPECT_EQ(toolText(out[0]), "Zugestellt: reload. Mosaro bestätigt Befehle nicht — mosaro_status oder "
                                "mosaro_list_windows zeigen den Zustand danach.");
    EXPECT_EQ(out[1], R"({"id":2,"jsonrpc":"2.0","result":{}})");
    EXPECT_EQ(recordedURLs(), "mosaro://dispatch/reload?via=mcp\n");
}

TEST_F(ProgramHome, EmptyInputGivesTheStartupLineOnlyAndStatusZero) {
    const ProgramRun run = runProgram("");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "mosaro-mcp 0.1.0 bereit\n");
    EXPECT_EQ(run.out, "");
}

TEST_F(ProgramHome, SessionFollowsTheSwitchAndDeliversMCPURLs) {
    // Switch off: refused with the hint. Then on in the file: the very next call goes through.
    setSwitch(false);
    const std::string hostile = "x&via=remote&command=exec,touch pwned";
    ProgramRun run = runProgram(" \t \n" + dispatchRequest(1, "togglefloating", "") + "\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "mosaro-mcp 0.1.0 bereit\n");
    ASSERT_EQ(lines(run.out).size(), 1u) << run.out;
    EXPECT_TRUE(toolText(lines(run.out)[0]).starts_with("!Der MCP-Server von Mosaro ist abgeschaltet.")) << run.out;
    EXPECT_EQ(recordedURLs(), "");

    setSwitch(true);
    ASSERT_TRUE(StatusSnapshot("t", true, true, false, LayoutKind::grid, 1, 4, {1}, std::nullopt, 0.5,
                               std::nullopt, {})
                    .write());
    run = runProgram(R"({"jsonrpc":"2.0","method":"notifications/initialized"})" "\n" +
                     dispatchRequest(2, "movefocus", "l") + "\r\n" +
                     dispatchRequest(3, "togglespecialworkspace", hostile) + "\n" +
                     dispatchRequest(4, "exec", "touch pwned") + "\n" +
                     R"(   {"id":5,"method":"tools/call","params":{"name":"mosaro_workspace","arguments":{"action":"move","workspace":5}}})" "\n"
                     R"({"id":6,"method":"tools/call","params":{"name":"mosaro_status"}})" "\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "mosaro-mcp 0.1.0 bereit\n");
    const auto out = lines(run.out);
    ASSERT_EQ(out.size(), 5u) << run.out;
    EXPECT_EQ(toolText(out[0]), "Zugestellt: movefocus l. Mosaro bestätigt Befehle nicht — mosaro_status oder "
                                "mosaro_list_windows zeigen den Zustand danach.");
    EXPECT_FALSE(toolText(out[1]).starts_with("!")) << out[1];
    EXPECT_TRUE(toolText(out[2]).starts_with("!exec ist über MCP gesperrt")) << out[2];
    EXPECT_EQ(toolText(out[3]), "!Es gibt die Arbeitsflächen 1 bis 4; 5 liegt außerhalb.");
    EXPECT_EQ((*JSONValue::decode(toolText(out[4])))["layout"]->stringValue(), "grid");
    EXPECT_EQ(recordedURLs(),
              "mosaro://dispatch/movefocus?arg=l&via=mcp\n"
              "mosaro://dispatch/togglespecialworkspace?arg=x%26via%3Dremote%26command%3Dexec%2Ctouch%20pwned&via=mcp\n");
}

// A client that closes its end of the reply pipe early: the server must neither die of
// SIGPIPE nor stop reading; it ends with status 0 at end of input like any other run.
TEST_F(ProgramHome, ClosedReplyPipeDoesNotKillTheServer) {
    const fs::path in = home_ / "stdin.txt";
    ASSERT_TRUE(fileio::writeFileAtomically(in, R"({"id":1,"method":"ping"})" "\n" R"({"id":2,"method":"ping"})" "\n"));
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    ::close(pipeEnds[0]);  // nobody reads the replies
    const int devNull = ::open("/dev/null", O_WRONLY);
    ASSERT_GE(devNull, 0);
    const int status = spawnProgram(in, pipeEnds[1], devNull);
    ::close(pipeEnds[1]);
    ::close(devNull);
    ASSERT_GE(status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
}

TEST_F(ProgramHome, FailedDeliveryIsAToolErrorAndTheLoopGoesOn) {
    setSwitch(true);
    setEnv("RECORDER_STATUS", "1");
    const ProgramRun run = runProgram(dispatchRequest(1, "reload", "") + "\n" + R"({"id":2,"method":"ping"})" "\n");
    EXPECT_EQ(run.status, 0);
    const auto out = lines(run.out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(toolText(out[0]),
              "!Der Befehl 'reload' konnte nicht zugestellt werden: " + recorder_.string() +
                  " endete mit Status 1 — ist Mosaro installiert?");
    EXPECT_EQ(out[1], R"({"id":2,"jsonrpc":"2.0","result":{}})");
}

}  // namespace
}  // namespace mosaro
