#include "apps/nearmiss/simulate/SimulateCommand.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

// `nearmiss simulate` of 100 levels a player under one document, on 1, 2, 4
// and 8 jobs and on every core: player-levels per second per job, and the
// speed-up over one job, which wants to be at least 0.8 x the jobs.
double onePerJob = 0;

void BM_Simulate(benchmark::State& state) {
    const int jobs = state.range(0) > 0 ? static_cast<int>(state.range(0))
                                        : static_cast<int>(std::thread::hardware_concurrency());
    // Appended, not added: g++ 12 sees a false overlap in the sum's memcpy.
    std::string name = "nearmiss-simulate-bench-";
    name += std::to_string(::getpid());
    name += ".json";
    const auto config = std::filesystem::temp_directory_path() / name;
    std::ofstream(config) << R"({"tag":"A","data":{"keys":[],"values":[]}})";
    cli::SimulateOptions options;
    options.players = 6 * jobs;
    options.levels = 100;
    options.profiles = "casual:70,perfect:30";
    options.configs = {config.string()};
    options.jobs = jobs;
    options.json = true;
    double perJob = 0;
    for (auto _ : state) {
        std::istringstream in;
        std::ostringstream out, err;
        const auto started = std::chrono::steady_clock::now();
        if (cli::RunSimulate(options, in, out, err) != 0) state.SkipWithError(err.str().c_str());
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        perJob = options.players * options.levels / seconds / jobs;
    }
    std::filesystem::remove(config);
    state.counters["jobs"] = jobs;
    state.counters["player_levels_per_second_per_job"] = perJob;
    if (jobs == 1) onePerJob = perJob;
    if (jobs > 1 && onePerJob > 0) state.counters["speed_up"] = perJob * jobs / onePerJob;
}
BENCHMARK(BM_Simulate)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
