#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/mcp/JSONValue.hpp"
#include "core/remote/StatusSnapshot.hpp"
#include "core/support/FileIO.hpp"
#include "mcp/MCPProgram.hpp"
#include "mcp/URLOpener.hpp"

extern char** environ;

namespace mosaro {
namespace {

namespace fs = std::filesystem;

struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

// A temporary home with a configuration directory and a URL-opener stand-in that records
// every URL it is given (one per line) and exits with a chosen status.
class ProgramHome : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = fs::temp_directory_path() /
                ("mosaro-mcp-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(home_);
        fs::create_directories(configDir());
        recorder_ = home_ / "record-url";
        ASSERT_TRUE(fileio::writeFileAtomically(
            recorder_, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$(dirname \"$0\")/urls.txt\"\n"
                       "exit \"${RECORDER_STATUS:-0}\"\n"));
        fs::permissions(recorder_, fs::perms::owner_all);
        saveAndSet("HOME", home_.string());
        saveAndSet("MOSARO_URL_OPENER", recorder_.string());
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
        fs::remove_all(home_);
    }
    void saveAndSet(const std::string& name, const std::string& value) {
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    fs::path configDir() const { return home_ / "Library" / "Application Support" / "Mosaro"; }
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
        const std::string program = std::string(MOSARO_BINARY_DIR) + "/src/mcp/mosaro-mcp";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("ignored-argument"), nullptr};
        pid_t pid = 0;
        ProgramRun run;
        const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(rc, 0) << std::strerror(rc);
        if (rc != 0) return run;
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = fileio::readFile(out).value_or("");
        run.err = fileio::readFile(err).value_or("");
        return run;
    }

    fs::path home_;
    fs::path recorder_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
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

TEST_F(ProgramHome, OpenerReportsExitStatusAndStartFailure) {
    EXPECT_EQ(URLOpener::run({recorder_.string(), "a b;c$(d)"}), std::nullopt);
    EXPECT_EQ(recordedURLs(), "a b;c$(d)\n");  // one argument, never through a shell
    saveAndSet("RECORDER_STATUS", "3");
    EXPECT_EQ(URLOpener::run({recorder_.string(), "x"}), "open endete mit Status 3 — ist Mosaro installiert?");
    EXPECT_EQ(URLOpener::run({(home_ / "missing-opener").string(), "x"}), std::string(std::strerror(ENOENT)));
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
    const std::string program = std::string(MOSARO_BINARY_DIR) + "/src/mcp/mosaro-mcp";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    ASSERT_EQ(rc, 0) << std::strerror(rc);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
}

TEST_F(ProgramHome, FailedDeliveryIsAToolErrorAndTheLoopGoesOn) {
    setSwitch(true);
    saveAndSet("RECORDER_STATUS", "1");
    const ProgramRun run = runProgram(dispatchRequest(1, "reload", "") + "\n" + R"({"id":2,"method":"ping"})" "\n");
    EXPECT_EQ(run.status, 0);
    const auto out = lines(run.out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(toolText(out[0]),
              "!Der Befehl 'reload' konnte nicht zugestellt werden: open endete mit Status 1 — ist Mosaro installiert?");
    EXPECT_EQ(out[1], R"({"id":2,"jsonrpc":"2.0","result":{}})");
}

}  // namespace
}  // namespace mosaro
