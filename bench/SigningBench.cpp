#include "platform/HmacSha256.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Signing one analytics body of 2 KB with a 64-digit secret, as each post does.
void BM_SignTwoKilobyteBody(benchmark::State& state) {
    const std::string secret(64, 'f');
    std::string body = R"({"data":")";
    body.append(2048 - body.size() - 2, 'e');
    body += "\"}";
    for (auto _ : state) benchmark::DoNotOptimize(platform::HmacSha256(secret, body));
    state.SetBytesProcessed(static_cast<std::int64_t>(body.size()) * state.iterations());
}
BENCHMARK(BM_SignTwoKilobyteBody);

}  // namespace
