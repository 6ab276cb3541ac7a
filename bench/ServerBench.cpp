#include "bench/BenchService.h"

#include "platform/HmacSha256.h"

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Signed event envelopes of about 600 bytes, as the game posts them, from
// keep-alive clients on loopback; each one is checked, stored and answered.
void BM_ServerStoresSignedEvents(benchmark::State& state) {
    const int clients = static_cast<int>(state.range(0));
    constexpr int kPostsPerClient = 250;
    const std::string secret(64, 'c');
    bench::BenchService service("server-bench", secret);

    std::atomic<int> order = 0;
    std::atomic<int> refused = 0;
    auto post = [&] {
        httplib::Client client("127.0.0.1", service.Port());
        client.set_keep_alive(true);
        client.set_tcp_nodelay(true);
        for (int i = 0; i < kPostsPerClient; ++i) {
            const nlohmann::json record = {{"type", "Level_start"},
                                           {"order", order++},
                                           {"level", 12},
                                           {"custom_data", std::string(400, 'p')}};
            const std::string body = nlohmann::json{
                {"data", record.dump()},
                {"current_session_id",
                 1700000000000}}.dump();
            const httplib::Headers headers = {{"Authorization", platform::HmacSha256(secret, body)},
                                              {"GameID", bench::BenchService::kGameId}};
            auto answer = client.Post("/v2/event", headers, body, "application/json");
            if (!answer || answer->status != 200) ++refused;
        }
    };
    for (auto _ : state) {
        std::vector<std::thread> threads;
        for (int c = 0; c < clients; ++c) threads.emplace_back(post);
        for (auto& thread : threads) thread.join();
    }
    service.Stop();
    if (refused > 0) state.SkipWithError("some posts were not accepted");
    state.SetItemsProcessed(state.iterations() * clients * kPostsPerClient);
}
BENCHMARK(BM_ServerStoresSignedEvents)
    ->Arg(1)
    ->Arg(4)
    ->Arg(8)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// One record replayed again and again, as a client that never hears the
// answers does: after N earlier copies, each new copy is stored and numbered.
void BM_StoreAddsAReplayedRecord(benchmark::State& state) {
    const int earlier = static_cast<int>(state.range(0));
    constexpr int kWriters = 8;
    bench::BenchService service("replay-bench", std::string(64, 'r'));
    service.Stop();
    const server::AcceptedRequest replay{.endpoint = "/v2/event",
                                         .body = std::string(600, 'b'),
                                         .record = std::string(500, 'r'),
                                         .type = "Level_start",
                                         .order = 7,
                                         .receivedMs = 1700000000000};
    std::atomic<int> failed = 0;
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            std::string error;
            for (int i = w; i < earlier; i += kWriters)
                if (!service.Store().Add(replay, error)) ++failed;
        });
    }
    for (auto& writer : writers) writer.join();
    std::string error;
    for (auto _ : state)
        if (!service.Store().Add(replay, error)) ++failed;
    if (failed > 0) state.SkipWithError("some copies were not stored");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreAddsAReplayedRecord)
    ->Arg(0)
    ->Arg(10'000)
    ->Arg(90'000)
    ->Iterations(3000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
