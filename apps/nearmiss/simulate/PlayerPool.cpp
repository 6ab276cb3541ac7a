/*
 * Spreads players over threads through one shared counter, so a slow player holds up only the
 * worker that has it. The calling thread plays nobody: it draws progress, joins the workers and
 * hands back the first failure.
 */
#include "apps/nearmiss/simulate/PlayerPool.h"

#include "apps/nearmiss/common/ProgressBar.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <iomanip>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

namespace cli {

int WorkerCount(int asked, std::size_t players) {
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of one.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // Asking for 8 with 3 players gives 3; with no players the answer is still 1.
    return std::max(1, std::min<int>(asked > 0 ? asked : static_cast<int>(cores),
                                     static_cast<int>(std::max<std::size_t>(players, 1))));
}

std::string PlayOnWorkers(std::size_t players, int jobs,
                          const std::function<void(std::size_t player)>& play,
                          const std::atomic<long long>& done, long long total,
                          const std::string& what, std::ostream& err) {
    std::atomic<std::size_t> next{0};
    std::mutex failureMutex;
    std::string failure;
    auto work = [&] {
        // fetch_add hands out each index once, so no two workers play the same player.
        for (std::size_t k; (k = next.fetch_add(1)) < players;) {
            try {
                play(k);
            } catch (const std::exception& e) {
                const std::lock_guard lock(failureMutex);
                // Later failures are dropped, and the worker goes on to the next player.
                if (failure.empty()) failure = e.what();
            }
        }
    };
    const auto started = std::chrono::steady_clock::now();
    ProgressBar progress(err, total, "player-levels");
    std::vector<std::thread> workers;
    for (int j = 0; j < jobs; ++j) workers.emplace_back(work);
    while (progress.Shown() && done.load() < total) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        progress.Show(done.load(), "");
    }
    // Joining also makes `failure` readable below without the lock.
    for (std::thread& worker : workers) worker.join();
    if (!progress.Shown()) {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::ostringstream line;
        line << "simulate: " << what << " on " << jobs << " jobs in " << std::fixed
             << std::setprecision(1) << seconds << " s\n";
        err << line.str();
    }
    return failure;
}

}  // namespace cli
