#pragma once

#include "apps/nearmiss/simulate/ProfileShares.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// Failures in a row at one level that make a player stuck.
inline constexpr int kStuckFailures = 5;
// The packs a player can unlock: 1 to 8 (pack 0 is owned from the start).
inline constexpr int kUnlockablePacks = 8;

// What one player did under one settings document. Levels are numbered from
// 1; the per-level arrays hold levels 1 to L.
struct PlayerFigures {
    // The player's place in the profile list.
    int profile = 0;
    // The highest level number started (0: none).
    int levelsReached = 0;
    bool stuck = false;
    int interstitials = 0;
    // Rewarded videos watched to the end (their rewards granted).
    int rewarded = 0;
    std::vector<int> interstitialsByLevel;
    std::vector<int> rewardedByLevel;
    double revenue = 0;
    bool noads = false;
    // The money reported as each level was completed; none where it was not.
    std::vector<std::optional<double>> money;
    // These three the records do not carry: the host reads them from the game.
    int raceWins = 0;
    int packsOwned = 1;
    // The level number at which each pack 1..8 was first owned; 0: never.
    std::vector<int> packUnlockLevel;
    std::int64_t records = 0;
    std::int64_t bytes = 0;

    friend bool operator==(const PlayerFigures&, const PlayerFigures&) = default;
};

// Folds one player's analytics records, as the game makes them and in their
// order, into its figures: the levels from "level_started", "level_failed"
// and "level_completed" (with its "cash"), rewarded videos from the
// "rw_...Success" events, the no-ads purchase from "iap_item_purchased",
// interstitials and revenue from the ad revenue records (an interstitial
// counts for the level last started). Each record is parsed as a service would.
class PlayerRecords {
public:
    PlayerRecords(int levels, int profile);

    void Add(std::string_view url, std::string_view record);

    PlayerFigures& Figures() { return figures_; }

private:
    int Slot(int level) const;

    PlayerFigures figures_;
    int levels_;
    int levelInPlay_ = 0;
    int failLevel_ = 0;
    int failStreak_ = 0;
};

// The largest run: simulate's arguments are held to these, and so are a part's.
inline constexpr int kMaxPlayers = 10'000'000;
inline constexpr int kMaxLevels = 100'000;

// Everything the figures document is made from: the players' figures for
// each document, in player order.
struct SimulateResults {
    int players = 0;
    int levels = 0;
    std::uint64_t seed = 1;
    std::vector<ProfileShare> profiles;
    std::vector<std::string> documents;
    // SHA-256 of each document's bytes, which a part carries.
    std::vector<std::string> documentDigests;
    // [document][player]
    std::vector<std::vector<PlayerFigures>> played;
};

// The figures document: per document and profile group (then "all"), and the
// paired bootstrap differences of each later document against the first.
nlohmann::ordered_json FiguresDocument(const SimulateResults& results);

// The figures compared between documents, in the document's order.
const std::vector<std::string>& DifferenceFigures();

}  // namespace cli
