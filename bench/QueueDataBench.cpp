/*
 * Measures saving and loading a full event queue as JSON text. FullQueue builds the same list for
 * both benchmarks outside their timed loops; one then turns it into text again and again, the
 * other parses that text back.
 */
#include "engine/Engine.h"
#include "engine/Log.h"
#include "game/services/analytics/records/QueueData.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using VelmoraSDK::QueueData;

constexpr int kRequests = 10'000;

// Ten thousand event records of about 600 bytes of text each, the most the
// core's queue holds, as a focus loss saves them.
QueueData FullQueue() {
    QueueData data;
    for (int i = 0; i < kRequests; ++i) {
        // The record is itself JSON with an escaped JSON string inside, so writing it as a string
        // in the queue's own JSON escapes its quotes once more. Only `order` differs between
        // records.
        std::string record =
            R"({"platform":"Android","game_id":"nearmiss-development","idfv":"6c1f0e2a-94d3-4b7a-8e15-2d9c7b3f4a61","idfa":"00000000-0000-0000-0000-000000000000","build_number":"142","user_id":"","consent_status":"NotDetermined","session_id":1700000000123,"real_session_id":1700000000123,"order":)" +
            std::to_string(i) +
            R"(,"type":"Level_start","level":12,"params":{"pack":"city","placement":"level_start","cars_owned":14,"attempt":1,"progress":0.6},"custom_data":"{\"offer\":\"car_12\",\"shown\":true,\"slot\":\"shop_button\"}","mirror":[{"key":"cohort","value":"b"}],"time":1700000123456})";
        // The last two values vary by record: i % 7 cycles through 0 to 6, and the time advances 1
        // ms a record, so record 8 gets 1 and 1700000000008.
        data.queue.push_back(
            {"http://127.0.0.1:8080/v2/event", std::move(record), i % 7, 1700000000000 + i});
    }
    return data;
}

void BM_QueueDataToJson(benchmark::State& state) {
    engine::Engine world;
    auto& log = *world.Log("Velmora");
    const QueueData data = FullQueue();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = data.ToJson(log);
        // Each pass writes the same queue, so the last size stands for all of them in the byte
        // rate.
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations() * kRequests);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_QueueDataToJson)->Unit(benchmark::kMillisecond);

void BM_QueueDataParse(benchmark::State& state) {
    engine::Engine world;
    auto& log = *world.Log("Velmora");
    const std::string text = FullQueue().ToJson(log);
    for (auto _ : state) {
        auto read = QueueData::Parse(text, log);
        // A short or failed read would make the timing meaningless, so the size is checked on
        // every pass. Freeing the parsed list at the end of the pass is timed too.
        if (!read || read->queue.size() != kRequests)
            state.SkipWithError("the list did not read back");
        benchmark::DoNotOptimize(read);
    }
    state.SetItemsProcessed(state.iterations() * kRequests);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_QueueDataParse)->Unit(benchmark::kMillisecond);

}  // namespace
