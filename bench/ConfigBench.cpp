// Parsing the default configuration file, as every reload does.

#include <benchmark/benchmark.h>

#include "core/config/ConfigParser.hpp"
#include "core/config/DefaultConfigTemplate.hpp"

namespace {

void BM_ParseDefaultConfig(benchmark::State& state) {
    // The parser is built once, outside the loop, so each iteration times only parse() of the
    // template text.
    const mosaro::ConfigParser parser;
    for (auto _ : state) {
        mosaro::MosaroConfig config = parser.parse(mosaro::DefaultConfigTemplate::contents);
        benchmark::DoNotOptimize(config);
    }
    // Iterations times the template's size gives the bytes parsed, so the report shows throughput.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(mosaro::DefaultConfigTemplate::contents.size()));
}
BENCHMARK(BM_ParseDefaultConfig)->Unit(benchmark::kMicrosecond);

}  // namespace
