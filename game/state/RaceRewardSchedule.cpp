/*
 * Turns a schedule text, split at "*", into race rewards. ChooseSchedule settles which text
 * applies, LookupRung finds the entry for a win count and level, GrantOf parses it and ApplyGrant
 * writes the result to the stores. An entry starts with a letter: L adds to a start level, M adds
 * money and P unlocks a pack. A new letter needs a case in RungLabel, GrantOf and ApplyGrant
 * alike.
 */
#include "game/state/RaceRewardSchedule.h"

#include "engine/Quote.h"
#include "game/state/ProgressKeys.h"
#include "game/state/RemoteSettings.h"
#include "game/state/TextSplit.h"

#include <algorithm>
#include <cmath>

namespace game {

std::vector<std::string> SplitSchedule(std::string_view schedule) {
    return SplitKeepingEmpty(schedule, '*');
}

// The level picks the ladder, one per 100 levels, held at the last full one: index 250 asks for
// ladder 2 but gets 1 when the schedule has two. A schedule shorter than one ladder gives ladder
// -1. The sums are 64-bit, so a huge win count cannot overflow them.
RungLookup LookupRung(std::string_view schedule, int winCount, int levelIndex) {
    std::vector<std::string> entries = SplitSchedule(schedule);
    const auto count = static_cast<std::int64_t>(entries.size());
    RungLookup rung;
    rung.ladder =
        static_cast<int>(std::min<std::int64_t>(count / kRungsPerLadder - 1, levelIndex / 100));
    rung.rungIndex = std::int64_t{winCount} + std::int64_t{kRungsPerLadder} * rung.ladder;
    // Wraps within the ladder once the index passes the end of the whole schedule; before that, a
    // high win count runs on into the next ladder.
    if (rung.ladder >= 0 && rung.rungIndex >= count)
        rung.rungIndex = std::int64_t{kRungsPerLadder} * rung.ladder + winCount % kRungsPerLadder;
    if (rung.rungIndex >= 0 && rung.rungIndex < count)
        rung.entry = entries[static_cast<std::size_t>(rung.rungIndex)];
    return rung;
}

// Shifting by one before the remainder makes a full ladder count as full: twice kRungsPerLadder
// gives kRungsPerLadder, not 0, and one win more gives 1.
int RungsWon(int winCount) {
    if (winCount <= kRungsPerLadder) return std::max(winCount, 0);
    return (winCount - 1) % kRungsPerLadder + 1;
}

std::string ChooseSchedule(const std::optional<std::string>& remote, std::string_view own) {
    if (remote && !remote->empty()) return *remote;
    return std::string(own.empty() ? kBuiltInRaceRewards : own);
}

std::string ScheduleInUse(const VelmoraSDK::RemoteConfig& config, const platform::Culture& culture,
                          std::string_view own) {
    return ChooseSchedule(remote::kRaceRewards.Read(config, culture), own);
}

// Gives a whole ladder or nothing; a partly filled last ladder counts as absent.
std::vector<std::string> LadderEntries(std::string_view schedule, int ladder) {
    std::vector<std::string> entries = SplitSchedule(schedule);
    if (ladder < 0 || (ladder + 1) * kRungsPerLadder > static_cast<int>(entries.size())) return {};
    auto first = entries.begin() + ladder * kRungsPerLadder;
    return {first, first + kRungsPerLadder};
}

// "L5" becomes "+5 Lvl" and "M200" becomes "200$"; for P the rest of the entry is ignored. The
// empty check must come first, since front() and substr(1) need a character.
std::optional<std::string> RungLabel(std::string_view entry) {
    if (entry.empty()) return std::nullopt;
    std::string number(entry.substr(1));
    switch (entry.front()) {
        case 'L':
            return "+" + number + " Lvl";
        case 'M':
            return number + "$";
        case 'P':
            return std::string("NEW \n PACK !");
        default:
            return std::nullopt;
    }
}

// Skips the first character without looking at it, so the caller checks the letter. Infinity and
// NaN are refused, which keeps them out of the stored totals.
std::optional<float> RewardAmount(std::string_view entry, const platform::Culture& culture) {
    if (entry.empty()) return std::nullopt;
    auto amount = culture.ParseFloat(entry.substr(1));
    return amount && std::isfinite(*amount) ? amount : std::nullopt;
}

std::optional<RaceGrant> GrantOf(const RungLookup& rung, const platform::Culture& culture,
                                 spdlog::logger& log) {
    if (!rung.entry) {
        log.warn("race reward rung {} not granted: it lies outside the schedule", rung.rungIndex);
        return std::nullopt;
    }
    const std::string& entry = *rung.entry;
    if (entry.empty()) {
        log.warn("race reward rung {} not granted: the schedule entry is empty", rung.rungIndex);
        return std::nullopt;
    }
    char letter = entry.front();
    // Decided before the amount is parsed, so a pack entry needs no number after its letter.
    if (letter == 'P') return RaceGrant{letter, 0, kRaceRewardPack};
    if (letter != 'L' && letter != 'M') return std::nullopt;
    auto amount = RewardAmount(entry, culture);
    if (!amount) {
        log.warn("race reward rung {} ({}) not granted: its amount is not a finite number",
                 rung.rungIndex, engine::Quote(entry));
        return std::nullopt;
    }
    return RaceGrant{letter, *amount, 0};
}

// The count is read before the reset, so the caller still gets the old value at the levels that
// clear it: indices 0, 101, 202 and so on.
int TakeWinCountAtLevelStart(Stores& stores, int levelIndex) {
    int winCount = ReadWinCount(stores.saved);
    if (levelIndex % 101 == 0) stores.saved.Set(keys::kRaceWinCount, 0);
    return winCount;
}

void ApplyGrant(const RaceGrant& grant, Stores& stores, spdlog::logger& log) {
    switch (grant.letter) {
        case 'L':
            AddToFloatText(stores.saved, keys::kNonButtonStartLevel, grant.amount);
            break;
        case 'M':
            AddMoney(stores, grant.amount, log);
            break;
        case 'P':
            // A pack grant takes three writes: the unlock in the preferences, then the pack in use
            // and its activated mark among the saved variables.
            stores.prefs.SetInt(keys::RewardPack(grant.pack), 1);
            stores.saved.Set(keys::kActivePack, grant.pack);
            stores.saved.Set(keys::PackActive(grant.pack), true);
            break;
        default:
            break;
    }
}

}  // namespace game
