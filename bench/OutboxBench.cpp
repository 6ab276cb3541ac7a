#include "platform/desktop/SqliteAnalyticsOutbox.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::OutboxStage;

// A frame's requests, `state.range(0)` of them, each record different as
// their order numbers are, through a new outbox; `frame` does what the core
// does with them and the commit makes it durable.
using Frame = std::function<void(platform::AnalyticsOutbox&, const std::vector<std::int64_t>& ids,
                                 std::int64_t n)>;
void RunFrames(benchmark::State& state, const Frame& frame) {
    const auto perFrame = static_cast<int>(state.range(0));
    const fs::path dir =
        fs::temp_directory_path() / ("nearmiss-outbox-bench-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        auto log = std::make_shared<spdlog::logger>("bench");
        auto outbox = platform::SqliteAnalyticsOutbox::Open(dir / "outbox.db", log);
        if (!outbox) throw std::runtime_error("no outbox");
        const std::string url = "/v2/event";
        std::string record(1100, 'r');
        std::int64_t n = 0;
        std::vector<std::int64_t> ids(static_cast<std::size_t>(perFrame));
        for (auto _ : state) {
            for (auto& id : ids) {
                const std::string order = std::to_string(++n);
                record.replace(0, order.size(), order);
                id = outbox->Add(url, record, OutboxStage::Queued);
            }
            frame(*outbox, ids, n);
            outbox->Commit();
        }
        state.SetItemsProcessed(state.iterations() * perFrame);
    }
    fs::remove_all(dir);
}

// A delivered request's whole life, in the steady state of a frame: queued
// and handed to the native part, accepted the frame after.
void BM_OutboxCostPerDeliveredRequest(benchmark::State& state) {
    std::vector<std::int64_t> inFlight;
    RunFrames(state, [&](platform::AnalyticsOutbox& outbox, const std::vector<std::int64_t>& ids,
                         std::int64_t n) {
        for (auto id : ids) outbox.Update(id, OutboxStage::Sent, 1, n);
        for (auto id : inFlight) outbox.Remove(id);
        inFlight = ids;
    });
}
BENCHMARK(BM_OutboxCostPerDeliveredRequest)
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->Unit(benchmark::kMicrosecond);

// With no service: each request is sent, fails, and waits in the file once
// the retry list is full, as an offline run's records do.
void BM_OutboxCostPerParkedRequest(benchmark::State& state) {
    RunFrames(state, [](platform::AnalyticsOutbox& outbox, const std::vector<std::int64_t>& ids,
                        std::int64_t n) {
        for (auto id : ids) {
            outbox.Update(id, OutboxStage::Sent, 1, n);
            outbox.Update(id, OutboxStage::Parked, 1, n);
        }
    });
}
BENCHMARK(BM_OutboxCostPerParkedRequest)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

}  // namespace
