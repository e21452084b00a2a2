// MCPServer::handle for the requests a client sends most: ping, tools/list and one
// mosaro_dispatch call, against an in-memory environment (no files, no child process).

#include <benchmark/benchmark.h>

#include <string>

#include "core/mcp/MCPServer.hpp"

namespace {

using namespace mosaro;

MCPServer inMemoryServer() {
    return MCPServer(MCPEnvironment{
        [] { return true; },
        [] { return std::optional<StatusSnapshot>(); },
        [](const Command&) { return std::optional<std::string>(); },
    });
}

void run(benchmark::State& state, const std::string& line) {
    const MCPServer server = inMemoryServer();
    for (auto _ : state) {
        auto answer = server.handle(line);
        benchmark::DoNotOptimize(answer);
    }
}

void BM_MCPPing(benchmark::State& state) { run(state, R"({"jsonrpc":"2.0","id":1,"method":"ping"})"); }
BENCHMARK(BM_MCPPing);

void BM_MCPToolsList(benchmark::State& state) { run(state, R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})"); }
BENCHMARK(BM_MCPToolsList);

void BM_MCPDispatchCall(benchmark::State& state) {
    run(state, R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"mosaro_dispatch",)"
               R"("arguments":{"dispatcher":"movefocus","argument":"l"}}})");
}
BENCHMARK(BM_MCPDispatchCall);

}  // namespace
