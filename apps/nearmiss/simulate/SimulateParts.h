#pragma once

#include "apps/nearmiss/simulate/SimulateFigures.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cli {

inline constexpr int kMaxShards = 1'000'000;

// One of `count` slices of a run's players, numbered from 1.
struct Shard {
    int index = 1;
    int count = 1;
};

// "K/N", as --shard gives it; none, with `error`, unless 1 <= K <= N <= kMaxShards.
std::optional<Shard> ParseShard(std::string_view text, std::string& error);

// The players of a slice: the indices from `first` up to, not including, `second`.
std::pair<int, int> SliceOf(const Shard& shard, int players);

// "part-K-of-N.json".
std::string PartName(const Shard& shard);

// A slice's part: the run it belongs to, with a digest of each document and
// profile it was played from, and the figures of the slice's players, which
// `results` holds.
nlohmann::ordered_json PartDocument(const SimulateResults& results, const Shard& shard);

// The one run the parts in `files` make up. A part is held to what simulate
// writes, member by member, so a forged or damaged one is refused rather than
// folded into figures; so are parts played from other documents or profiles,
// and players missing or held twice. None, with one line in `error`, then.
std::optional<SimulateResults> MergeParts(const std::vector<std::string>& files,
                                          std::string& error);

}  // namespace cli
