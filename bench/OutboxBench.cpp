#include "platform/desktop/SqliteAnalyticsOutbox.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::OutboxStage;

// A request's whole life in the outbox as a delivered one lives it, in the
// steady state of a frame: `state.range(0)` requests are queued and handed to
// the native part, those of the frame before are accepted, and one commit
// makes it all durable.
void BM_OutboxCostPerDeliveredRequest(benchmark::State& state) {
    const auto perFrame = static_cast<int>(state.range(0));
    const fs::path dir =
        fs::temp_directory_path() / ("nearmiss-outbox-bench-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        auto log = std::make_shared<spdlog::logger>("bench");
        auto outbox = platform::SqliteAnalyticsOutbox::Open(dir / "outbox.db", log);
        if (!outbox) throw std::runtime_error("no outbox");
        const std::string url = "http://127.0.0.1:8080/v2/event";
        std::string record(600, 'r');
        std::int64_t n = 0;
        std::vector<std::int64_t> ids(static_cast<std::size_t>(perFrame));
        std::vector<std::int64_t> inFlight;
        for (auto _ : state) {
            for (auto& id : ids) {
                // Records differ, as their order numbers do.
                record.replace(0, 20, std::to_string(++n));
                id = outbox->Add(url, record, OutboxStage::Queued);
            }
            for (auto id : ids) outbox->Update(id, OutboxStage::Sent, 1, n);
            for (auto id : inFlight) outbox->Remove(id);
            outbox->Commit();
            inFlight.swap(ids);
        }
        state.SetItemsProcessed(state.iterations() * perFrame);
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_OutboxCostPerDeliveredRequest)
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
