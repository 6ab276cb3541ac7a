#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "platform/desktop/FilePreferenceStore.h"

namespace {

// One coalesced write of a hundred changed keys, synced to disk: the cost the
// game pays at most once a second and on every focus loss.
void BM_PreferenceWrite100Keys(benchmark::State& state) {
    engine::Logging logging;
    logging.SetConsoleLevel(spdlog::level::off);
    std::string folder =
        (std::filesystem::temp_directory_path() / "nearmiss-bench-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) {
        state.SkipWithError("cannot create a temporary folder");
        return;
    }
    std::vector<std::string> keys;
    for (int i = 0; i < 100; ++i) keys.push_back("rewardPack" + std::to_string(i));
    {
        platform::FilePreferenceStore store(std::filesystem::path(folder) / "prefs.json",
                                            logging.Get("platform"));
        int round = 0;
        for (auto _ : state) {
            ++round;
            for (const auto& key : keys) store.SetInt(key, round);
            store.Flush();
        }
        if (store.Dirty()) state.SkipWithError("the write failed");
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(keys.size()));
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_PreferenceWrite100Keys)->Unit(benchmark::kMicrosecond);

}  // namespace
