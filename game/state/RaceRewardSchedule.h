#pragma once

#include "game/state/RemoteConfig.h"
#include "game/state/Stores.h"

#include <spdlog/logger.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// Ten rungs per ladder: a letter (L levels, M money, P the last car pack)
// and the number as written.
inline constexpr std::string_view kBuiltInRaceRewards =
    "L3*M1300*L3*M3500*L3*M5000*P0*M10000*L3*M25000*L3*M10000*L3*M13000*L3*M16000*L3*M20000*L3*"
    "M30000";

inline constexpr int kRungsPerLadder = 10;
inline constexpr int kRaceRewardPack = 8;

// The schedule a race grants from and its results screen shows, one rule for
// both: the remote "raceRewards" when it holds a text, else `own` when it is
// not empty, else the built-in one.
std::string ChooseSchedule(const std::optional<std::string>& remote, std::string_view own = {});
std::string ScheduleInUse(const VelmoraSDK::RemoteConfig& config, const platform::Culture& culture,
                          std::string_view own = {});

// Every stretch between two "*" is an entry, empty ones included.
std::vector<std::string> SplitSchedule(std::string_view schedule);

struct RungLookup {
    int ladder = 0;
    // Wide enough for any win count on any ladder.
    std::int64_t rungIndex = 0;
    // Nothing when the index falls outside the schedule.
    std::optional<std::string> entry;
};

// The rung for a win count and a level index: the ladder is the level's
// hundred, capped at the schedule's last ladder. Wins that would take the
// rung past the schedule's end (more than ten races between two resets of
// the count) start the ladder again, so that every race won pays.
RungLookup LookupRung(std::string_view schedule, int winCount, int levelIndex);

// The rungs a ladder shows won after `winCount` wins: past ten, those of the
// ladder started again.
int RungsWon(int winCount);

// The ten entries of ladder b, or none when the schedule has no such ladder.
std::vector<std::string> LadderEntries(std::string_view schedule, int ladder);

// The label a rung shows on the results screen; nothing keeps the layout's own.
std::optional<std::string> RungLabel(std::string_view entry);

// The amount of an L or M entry (the text after its letter) in the device
// culture; nothing when it does not parse or is not finite (no reward is
// infinite, and NaN would spoil the store it is added to).
std::optional<float> RewardAmount(std::string_view entry, const platform::Culture& culture);

// What a rung grants once its amount is read in the device culture.
struct RaceGrant {
    char letter = 0;
    float amount = 0;  // L and M
    int pack = 0;      // P
};

// Nothing for an unknown letter, an empty entry or an amount that RewardAmount
// refuses; the last two are logged with the entry and its index.
std::optional<RaceGrant> GrantOf(const RungLookup& rung, const platform::Culture& culture,
                                 spdlog::logger& log);

// The win count the scene of a level index starts with; at level indices 0,
// 101, 202, ... the stored count is then reset to an integer 0.
int TakeWinCountAtLevelStart(Stores& stores, int levelIndex);

// Applies a grant to the progress stores; `log` hears of damaged money.
void ApplyGrant(const RaceGrant& grant, Stores& stores, spdlog::logger& log);

}  // namespace game
