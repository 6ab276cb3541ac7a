#include "apps/nearmiss/CommandLine.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <nlohmann/json.hpp>

#include <unistd.h>
#include <filesystem>
#include <sstream>
#include <string>

namespace {

// A 100-level run of `nearmiss play` with its defaults on a fresh data folder:
// game time played per second of machine time, and the process's peak
// resident memory (run this benchmark alone for a figure of its own).
void BM_Play100Levels(benchmark::State& state) {
    const auto data = std::filesystem::temp_directory_path() /
                      ("nearmiss-play-bench-" + std::to_string(::getpid()));
    double speed = 0;
    for (auto _ : state) {
        std::istringstream in;
        std::ostringstream out, err;
        const int status = cli::RunCommandLine(
            {"play", "--fresh", "--levels", "100", "--json", "--data", data.string()}, in, out,
            err);
        if (status != 0) state.SkipWithError(err.str().c_str());
        const std::string text = out.str();
        const auto lastLine = text.rfind('\n', text.size() - 2);
        const auto summary = nlohmann::json::parse(text.substr(lastLine + 1));
        speed = summary["speed"].get<double>();
    }
    std::filesystem::remove_all(data);
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["game_seconds_per_second"] = speed;
    state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_Play100Levels)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
