/*
 * Measures the event service from two sides: over HTTP, with signed posts from many client
 * threads, and directly at its store. SignedPosts prepares the bodies, PostFromClients runs
 * PostAll on one thread a client and gathers latencies and acceptance, and the benchmarks turn
 * these into rates, a percentile or a worst case. A refused post or failed store marks the run as
 * an error instead of passing as a fast result.
 */
#include "bench/BenchService.h"

#include "platform/HmacSha256.h"
#include "tests/support/BlockingHttpClient.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// Signed event bodies of about 600 bytes, as the game posts them, each with
// its "Authorization" value, a client an install; made before the clock runs,
// so that only the service is measured.
struct SignedPost {
    std::string body;
    // The HMAC of exactly the bytes in `body`; changing the body afterwards would invalidate it.
    std::string authorization;
};
// `order` is the caller's counter and runs on across clients and calls, so no two records of a
// benchmark share a number. With 4 clients of 250 posts, the first batch takes 0 to 999 and the
// next starts at 1000.
std::vector<std::vector<SignedPost>> SignedPosts(int clients, int posts, const std::string& secret,
                                                 int& order) {
    std::vector<std::vector<SignedPost>> made(static_cast<std::size_t>(clients));
    for (std::size_t c = 0; c < made.size(); ++c) {
        for (int i = 0; i < posts; ++i) {
            const nlohmann::json record = {{"type", "Level_start"},
                                           {"order", order++},
                                           {"level", 12},
                                           {"idfv", "device-" + std::to_string(c)},
                                           {"session_id", 1700000000000},
                                           {"custom_data", std::string(400, 'p')}};
            // The record goes in as a string of JSON text, not as a nested object, so its quotes
            // are escaped inside the body.
            std::string body = nlohmann::json{
                {"data", record.dump()},
                {"current_session_id",
                 1700000000000}}.dump();
            // Signed before the body is moved into the list; after the move there would be nothing
            // reliable left to sign.
            std::string signature = platform::HmacSha256(secret, body);
            made[c].push_back({std::move(body), std::move(signature)});
        }
    }
    return made;
}

// The posts of one client over a kept-alive connection; the milliseconds
// each answer took go into `latencies`.
bool PostAll(int port, const std::vector<SignedPost>& posts, std::vector<double>& latencies) {
    testing_support::BlockingHttpClient client("127.0.0.1", port);
    bool accepted = true;
    for (const SignedPost& post : posts) {
        const testing_support::HttpFields headers = {{"Authorization", post.authorization},
                                                     {"GameID", bench::BenchService::kGameId}};
        const auto sent = std::chrono::steady_clock::now();
        auto answer = client.Post("/v2/event", headers, post.body);
        // Recorded whether or not the post succeeded, so there is one latency for each post. A
        // failure does not stop the remaining posts; it only turns the result false.
        latencies.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent)
                .count());
        accepted = accepted && answer && answer->status == 200;
    }
    return accepted;
}

// Every client's posts at once, a thread each; each client's latencies, in order.
struct ClientsRun {
    std::vector<std::vector<double>> latencies;
    bool allAccepted = true;
};
ClientsRun PostFromClients(int port, const std::vector<std::vector<SignedPost>>& posts) {
    ClientsRun run;
    // Both vectors get their full size before a thread starts, so each thread writes only its own
    // element and nothing is reallocated under it. `accepted` holds char because the elements of a
    // vector<bool> share bytes, and writing neighbours from different threads would race.
    run.latencies.resize(posts.size());
    std::vector<char> accepted(posts.size(), 0);
    std::vector<std::thread> threads;
    // `c` is captured by value, since the loop changes it while earlier threads may still be
    // starting.
    for (std::size_t c = 0; c < posts.size(); ++c)
        threads.emplace_back([&, c] { accepted[c] = PostAll(port, posts[c], run.latencies[c]); });
    for (auto& thread : threads) thread.join();
    for (const char each : accepted) run.allAccepted = run.allAccepted && each;
    return run;
}

// Takes its own copy because nth_element reorders the values. `share` runs from 0 to 1 and the
// rank is rounded down: for 250 values and 0.99, 0.99 x 249 = 246.51 picks index 246, the 247th
// smallest. An empty list gives 0.
double Percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    const auto at = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at),
                     values.end());
    return values[at];
}

// Keep-alive clients posting at once on loopback; each post is checked,
// stored and answered. Events a second, and the 99th percentile of the
// answers' latency.
void BM_ServerStoresSignedEvents(benchmark::State& state) {
    const int clients = static_cast<int>(state.range(0));
    constexpr int kPostsPerClient = 250;
    const std::string secret(64, 'c');
    bench::BenchService service("server-bench", secret);
    int order = 0;
    bool refused = false;
    std::vector<double> latencies;
    for (auto _ : state) {
        // Building and signing the posts is kept off the clock, as is merging the latencies below.
        state.PauseTiming();
        const auto posts = SignedPosts(clients, kPostsPerClient, secret, order);
        state.ResumeTiming();
        const ClientsRun run = PostFromClients(service.Port(), posts);
        state.PauseTiming();
        refused = refused || !run.allAccepted;
        for (const auto& each : run.latencies)
            latencies.insert(latencies.end(), each.begin(), each.end());
        state.ResumeTiming();
    }
    service.Stop();
    if (refused) state.SkipWithError("some posts were not accepted");
    state.SetItemsProcessed(state.iterations() * clients * kPostsPerClient);
    state.counters["p99_ms"] = Percentile(latencies, 0.99);
}
// Real time, because the work happens on other threads while the benchmark's own thread mostly
// waits in join.
BENCHMARK(BM_ServerStoresSignedEvents)
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Arg(64)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// 64 clients that connect and post at the same moment: how long the last of
// them waits for its first answer.
void BM_ServerFirstAnswerOfSixtyFourClients(benchmark::State& state) {
    constexpr int kClients = 64;
    const std::string secret(64, 'f');
    bench::BenchService service("first-answer-bench", secret);
    int order = 0;
    double slowest = 0;
    bool refused = false;
    for (auto _ : state) {
        state.PauseTiming();
        // One post a client, so the front of each latency list is that client's first answer.
        const auto posts = SignedPosts(kClients, 1, secret, order);
        state.ResumeTiming();
        const ClientsRun run = PostFromClients(service.Port(), posts);
        refused = refused || !run.allAccepted;
        // The maximum over every client and iteration, not an average, so one slow start in 20
        // rounds shows.
        for (const auto& each : run.latencies) slowest = std::max(slowest, each.front());
    }
    service.Stop();
    if (refused) state.SkipWithError("some posts were not accepted");
    state.counters["slowest_first_answer_ms"] = slowest;
}
BENCHMARK(BM_ServerFirstAnswerOfSixtyFourClients)
    ->Iterations(20)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// One record replayed again and again, as a client that never hears the
// answers does: after N earlier copies, each new copy is stored and numbered.
void BM_StoreAddsAReplayedRecord(benchmark::State& state) {
    const int earlier = static_cast<int>(state.range(0));
    constexpr int kWriters = 8;
    bench::BenchService service("replay-bench", std::string(64, 'r'));
    // From here on, records go straight to the store through Store(), with no HTTP or signature
    // checking in the measured time.
    service.Stop();
    const server::AcceptedRequest replay{.endpoint = "/v2/event",
                                         .body = std::string(600, 'b'),
                                         .record = std::string(500, 'r'),
                                         .type = "Level_start",
                                         .order = 7,
                                         .level = 12,
                                         .install = "device-0",
                                         .session = 1700000000000,
                                         .receivedMs = 1700000000000};
    std::atomic<int> failed = 0;
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            std::string error;
            // Each writer takes every eighth index from its own number, so the copies are split
            // without a shared counter: 10,000 earlier copies make 1,250 a writer, and 0 makes
            // none.
            for (int i = w; i < earlier; i += kWriters)
                if (!service.Store().Add(replay, error)) ++failed;
        });
    }
    // All earlier copies must be in before the clock starts; the timed adds then come from this
    // thread alone.
    for (auto& writer : writers) writer.join();
    std::string error;
    for (auto _ : state)
        if (!service.Store().Add(replay, error)) ++failed;
    if (failed > 0) state.SkipWithError("some copies were not stored");
    state.SetItemsProcessed(state.iterations());
}
// The timed adds enlarge the store as well, so the iteration count is fixed: the largest case goes
// from 90,000 copies to 93,000, whatever the machine's speed.
BENCHMARK(BM_StoreAddsAReplayedRecord)
    ->Arg(0)
    ->Arg(10'000)
    ->Arg(90'000)
    ->Iterations(3000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
