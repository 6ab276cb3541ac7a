#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <ostream>
#include <string>

namespace cli {

// The worker threads for `players` players: `asked`, or the machine's cores
// for 0; never more than there are players, nor fewer than one.
int WorkerCount(int asked, std::size_t players);

// Plays players 0 to `players` - 1 with `play` on `jobs` worker threads,
// each worker taking the next player left. Meanwhile a progress line on a
// terminal counts the `done` of `total` player-levels; without one, a line
// on `err` says, once all are done, how long `what` took on how many jobs.
// Returns the text of the first exception a player's play threw, or empty.
std::string PlayOnWorkers(std::size_t players, int jobs,
                          const std::function<void(std::size_t player)>& play,
                          const std::atomic<long long>& done, long long total,
                          const std::string& what, std::ostream& err);

}  // namespace cli
