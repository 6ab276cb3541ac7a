/*
 * Turns each player's analytics records into figures, and all players' figures into the document
 * that reports are made from. A PlayerRecords takes one player's records in the order they were
 * made, because the level in play and the run of failures carry over from one to the next.
 * FiguresDocument groups the players by profile and once more all together, averages each group
 * under each document, and compares each later document with the first by a paired bootstrap.
 * Scalars is the one list of names and formulas behind the averages and the comparisons.
 */
#include "apps/nearmiss/simulate/SimulateFigures.h"

#include "apps/nearmiss/simulate/RecordMembers.h"
#include "engine/FloatFromChars.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <utility>

namespace cli {

namespace {

using Json = nlohmann::ordered_json;

// A bootstrap's resamples of the players.
constexpr int kResamples = 1000;

// Takes what follows the last "/v2/", so an address ending in "/v2/event" gives "event". An
// address without it comes back whole and so matches no endpoint that Add knows.
std::string_view Endpoint(std::string_view url) {
    const auto at = url.rfind("/v2/");
    return at == std::string_view::npos ? url : url.substr(at + 4);
}

// "cash" is written in the device's number format: group separators go.
std::optional<double> Cash(std::string text) {
    // "1,234.5" becomes 1234.5. The number must use up the whole text, so "12x" gives none and not
    // 12.
    text.erase(std::remove(text.begin(), text.end(), ','), text.end());
    double value = 0;
    const auto [end, error] = engine::FloatFromChars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A bounded draw that is the same on every standard library (whose
// distributions differ); its bias is far below a bootstrap's noise.
std::size_t Below(std::mt19937_64& draw, std::size_t n) {
    // `n` must not be 0; the caller draws only for a group that has players.
    return static_cast<std::size_t>(draw() % n);
}

// The SplitMix64 step: it spreads neighbouring inputs, such as streams 1000 and 1001, into
// unrelated seeds. The unsigned arithmetic wraps on purpose.
std::uint64_t Mix(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// Linear between the two nearest ranks of sorted values.
double Percentile(const std::vector<double>& sorted, double p) {
    // Expects ascending values and p from 0 to 1. For {0, 10, 20, 30} and p = 0.25 the rank is
    // 0.75, so the result lies three quarters of the way from 0 to 10, at 7.5. No values give 0.
    if (sorted.empty()) return 0;
    const double rank = p * static_cast<double>(sorted.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(rank));
    // Keeps the upper neighbour inside the vector when the rank is the last one, as for p = 1 or a
    // single value.
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    return sorted[below] + (sorted[above] - sorted[below]) * (rank - static_cast<double>(below));
}

// A figure that is one number per player, so that a group's value is a plain mean; `levels` is
// there for the figures given per level.
struct Scalar {
    std::string name;
    std::function<double(const PlayerFigures&, int levels)> of;
};

// The order here is the order of the differences in the document. GroupJson looks entries up by
// name, so a name changed here must change there as well. A yes or no counts as 1 or 0, which
// makes its mean a share of the players.
const std::vector<Scalar>& Scalars() {
    static const std::vector<Scalar> scalars = {
        {"stuck_share", [](const PlayerFigures& p, int) { return p.stuck ? 1.0 : 0.0; }},
        {"interstitials_per_player",
         [](const PlayerFigures& p, int) { return double(p.interstitials); }},
        {"rewarded_per_player", [](const PlayerFigures& p, int) { return double(p.rewarded); }},
        {"revenue_per_player", [](const PlayerFigures& p, int) { return p.revenue; }},
        {"noads_purchases", [](const PlayerFigures& p, int) { return p.noads ? 1.0 : 0.0; }},
        {"race_wins_per_player", [](const PlayerFigures& p, int) { return double(p.raceWins); }},
        {"packs_owned_per_player",
         [](const PlayerFigures& p, int) { return double(p.packsOwned); }},
        {"records_per_player_per_level",
         [](const PlayerFigures& p, int levels) { return double(p.records) / levels; }},
        {"bytes_per_player_per_level",
         [](const PlayerFigures& p, int levels) { return double(p.bytes) / levels; }},
        {"mean_level_reached", [](const PlayerFigures& p, int) { return double(p.levelsReached); }},
    };
    return scalars;
}

double Mean(const std::vector<const PlayerFigures*>& group, int levels, const Scalar& scalar) {
    // A profile can end up with no players; its means are 0 instead of a division by zero.
    if (group.empty()) return 0;
    double sum = 0;
    for (const PlayerFigures* p : group) sum += scalar.of(*p, levels);
    return sum / static_cast<double>(group.size());
}

Json GroupJson(const std::string& name, const std::vector<const PlayerFigures*>& group,
               int levels) {
    // Finds the formula by its name; a name that is not in the list gives 0 without any error.
    auto mean = [&](const char* figure) {
        for (const Scalar& scalar : Scalars())
            if (scalar.name == figure) return Mean(group, levels, scalar);
        return 0.0;
    };
    // One place more than there are levels, because place 0 counts the players who started none.
    std::vector<int> reached(levels + 1, 0);
    std::vector<double> interstitials(levels, 0), rewarded(levels, 0), money(levels, 0);
    std::vector<int> played(levels, 0), moneyPlayers(levels, 0);
    std::vector<double> revenue;
    std::vector<int> unlocked(kUnlockablePacks, 0);
    std::vector<double> unlockLevels(kUnlockablePacks, 0);
    int noads = 0;
    for (const PlayerFigures* p : group) {
        ++reached[std::clamp(p->levelsReached, 0, levels)];
        for (int i = 0; i < levels; ++i) {
            // A player counts only for the levels reached, so levelsReached = 3 adds to indexes 0,
            // 1 and 2. The averages below are thus per player who got there: 4 ads among 10 such
            // players give 0.4, however many stopped earlier.
            if (p->levelsReached < i + 1) break;
            ++played[i];
            interstitials[i] += p->interstitialsByLevel[i];
            rewarded[i] += p->rewardedByLevel[i];
        }
        for (int i = 0; i < levels; ++i) {
            // Money is known only for levels whose completion gave a readable amount, so it has a
            // count of its own as divisor.
            if (!p->money[i]) continue;
            ++moneyPlayers[i];
            money[i] += *p->money[i];
        }
        for (int pack = 0; pack < kUnlockablePacks; ++pack) {
            // Level 0 means that the pack was not unlocked; it must not pull down the mean unlock
            // level.
            if (p->packUnlockLevel[pack] == 0) continue;
            ++unlocked[pack];
            unlockLevels[pack] += p->packUnlockLevel[pack];
        }
        revenue.push_back(p->revenue);
        noads += p->noads ? 1 : 0;
    }
    for (int i = 0; i < levels; ++i) {
        // A level that nobody reached keeps its 0 and is not divided.
        if (played[i] > 0) {
            interstitials[i] /= played[i];
            rewarded[i] /= played[i];
        }
        if (moneyPlayers[i] > 0) money[i] /= moneyPlayers[i];
    }
    // Percentile needs its values in ascending order.
    std::sort(revenue.begin(), revenue.end());
    Json distribution = Json::array();
    for (double p : {0.10, 0.25, 0.50, 0.75, 0.90}) distribution.push_back(Percentile(revenue, p));
    Json packs = Json::array();
    for (int pack = 0; pack < kUnlockablePacks; ++pack) {
        // Packs are numbered from 1 in the document and from 0 in the arrays.
        packs.push_back(
            {{"pack", pack + 1},
             {"players", unlocked[pack]},
             {"mean_level", unlocked[pack] ? unlockLevels[pack] / unlocked[pack] : 0.0}});
    }
    // noads_purchases is the number of buyers here, whereas the scalar of that name averages to a
    // share of the players in the differences.
    return {{"profile", name},
            {"players", group.size()},
            {"levels_reached", reached},
            {"stuck_share", mean("stuck_share")},
            {"interstitials_per_player", mean("interstitials_per_player")},
            {"rewarded_per_player", mean("rewarded_per_player")},
            {"interstitials_per_level", interstitials},
            {"rewarded_per_level", rewarded},
            {"revenue_per_player", mean("revenue_per_player")},
            {"revenue_per_player_distribution", distribution},
            {"noads_purchases", noads},
            {"money_over_levels", money},
            {"race_wins_per_player", mean("race_wins_per_player")},
            {"packs_owned_per_player", mean("packs_owned_per_player")},
            {"pack_unlock_levels", packs},
            {"records_per_player_per_level", mean("records_per_player_per_level")},
            {"bytes_per_player_per_level", mean("bytes_per_player_per_level")}};
}

// The paired bootstrap of every scalar figure for one group: the same
// resampled players for each figure.
void Differences(const SimulateResults& results, std::size_t to, const std::string& group,
                 const std::vector<std::size_t>& members, std::uint64_t stream, Json& out) {
    const auto& scalars = Scalars();
    const std::size_t n = members.size();
    // One row per figure and one column per member, each holding document `to` minus document 0,
    // so a positive value means more under `to`. Subtracting within a player removes what differs
    // between players and leaves the effect of the settings.
    std::vector<std::vector<double>> diffs(scalars.size(), std::vector<double>(n));
    for (std::size_t s = 0; s < scalars.size(); ++s) {
        for (std::size_t i = 0; i < n; ++i) {
            diffs[s][i] = scalars[s].of(results.played[to][members[i]], results.levels) -
                          scalars[s].of(results.played[0][members[i]], results.levels);
        }
    }
    std::vector<std::vector<double>> means(scalars.size());
    if (n > 0) {
        // Seeded from the run's seed and the stream, so a repeated run gives the same intervals,
        // while each pair of document and group has draws of its own.
        std::mt19937_64 draw(Mix(results.seed ^ Mix(stream)));
        std::vector<double> sums(scalars.size());
        for (int r = 0; r < kResamples; ++r) {
            std::fill(sums.begin(), sums.end(), 0.0);
            for (std::size_t k = 0; k < n; ++k) {
                // Drawn with replacement, n times per resample. The one draw serves all figures,
                // so they stay comparable; drawing inside the inner loop would change every
                // interval.
                const std::size_t i = Below(draw, n);
                for (std::size_t s = 0; s < scalars.size(); ++s) sums[s] += diffs[s][i];
            }
            for (std::size_t s = 0; s < scalars.size(); ++s)
                means[s].push_back(sums[s] / static_cast<double>(n));
        }
    }
    // For a group without players the means are empty, so the difference and both bounds are 0 and
    // nothing is significant.
    for (std::size_t s = 0; s < scalars.size(); ++s) {
        double difference = 0;
        for (double d : diffs[s]) difference += d;
        if (n > 0) difference /= static_cast<double>(n);
        std::sort(means[s].begin(), means[s].end());
        // The middle 95 % of the resampled means. With 1000 of them the lower rank is 0.025 * 999
        // = 24.975, between the 25th and 26th smallest.
        const double low = Percentile(means[s], 0.025);
        const double high = Percentile(means[s], 0.975);
        // Significant means that the interval leaves out 0: 0.1 to 0.4 does, -0.1 to 0.4 does not,
        // and a bound of exactly 0 does not either.
        out.push_back({{"from", results.documents[0]},
                       {"to", results.documents[to]},
                       {"profile", group},
                       {"figure", scalars[s].name},
                       {"difference", difference},
                       {"low", low},
                       {"high", high},
                       {"significant", low > 0 || high < 0}});
    }
}

}  // namespace

// Built once from Scalars, so the names and their order match the "figure" entries of the
// differences.
const std::vector<std::string>& DifferenceFigures() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const Scalar& scalar : Scalars()) out.push_back(scalar.name);
        return out;
    }();
    return names;
}

// Gives each list its full length at once, because GroupJson indexes them without checking. The
// start values have a meaning there: no amount known for a level's money, and level 0 for a pack
// not unlocked.
PlayerRecords::PlayerRecords(int levels, int profile) : levels_(levels) {
    figures_.profile = profile;
    figures_.interstitialsByLevel.assign(levels, 0);
    figures_.rewardedByLevel.assign(levels, 0);
    figures_.money.assign(levels, std::nullopt);
    figures_.packUnlockLevel.assign(kUnlockablePacks, 0);
}

// Maps level 1 to index 0. With 20 levels, 20 gives 19, while 0 and 21 give -1, which callers must
// test before indexing.
int PlayerRecords::Slot(int level) const { return level >= 1 && level <= levels_ ? level - 1 : -1; }

void PlayerRecords::Add(std::string_view url, std::string_view text) {
    // Counted before anything is parsed, so records that cannot be read or are of no use below
    // still add to the volume.
    ++figures_.records;
    figures_.bytes += static_cast<std::int64_t>(text.size());
    const std::string_view endpoint = Endpoint(url);
    if (endpoint == "adrevenue") {
        const auto record = RecordMembers::Read(text, {"ironsourceRevenueData"});
        if (!record) return;
        // The member is a text that itself holds a JSON object, hence a second read. If it is
        // missing, the empty text is no object and the record adds no revenue.
        const auto data =
            RecordMembers::Read(record->Text("ironsourceRevenueData"), {"revenue", "adUnit"});
        if (!data) return;
        // Revenue counts for all ad units, the number of ads only for interstitials.
        if (const auto revenue = data->Number("revenue")) figures_.revenue += *revenue;
        if (data->Text("adUnit") == "interstitial") {
            ++figures_.interstitials;
            // No level is read from an ad record, so the ad goes to the level started last.
            // Outside the counted levels it still counts in the total.
            if (const int slot = Slot(levelInPlay_); slot >= 0)
                ++figures_.interstitialsByLevel[slot];
        }
        return;
    }
    if (endpoint != "event") return;
    const auto record = RecordMembers::Read(text, {"type", "level", "value_string1"});
    if (!record) return;
    const std::string type = record->Text("type");
    // A missing level becomes -1, which Slot turns away.
    const int level = record->Integer("level").value_or(-1);
    if (type == "level_started") {
        levelInPlay_ = level;
        // Capped because a player may start the level after the last counted one: with 20 levels,
        // a start of 21 counts as 20. levelInPlay_ keeps the 21, so ads shown there are not
        // charged to level 20.
        figures_.levelsReached = std::max(figures_.levelsReached, std::min(level, levels_));
    } else if (type == "level_failed") {
        // Counts failures in a row on one level: failing 7, 7 and 8 gives 1, 2 and 1. Once set,
        // `stuck` stays, even if the level is completed later.
        failStreak_ = level == failLevel_ ? failStreak_ + 1 : 1;
        failLevel_ = level;
        if (failStreak_ >= kStuckFailures) figures_.stuck = true;
    } else if (type == "level_completed") {
        // Completing any level ends the streak, so a later failure starts again at 1.
        failStreak_ = 0;
        // A level completed twice keeps the later amount, and an unreadable one leaves none.
        if (const int slot = Slot(level); slot >= 0)
            figures_.money[slot] = Cash(record->Text("value_string1"));
    } else if (type.starts_with("rw_") && type.ends_with("Success")) {
        ++figures_.rewarded;
        // The record's own level is preferred; one that is missing or below 1 falls back to the
        // level in play.
        if (const int slot = Slot(level >= 1 ? level : levelInPlay_); slot >= 0)
            ++figures_.rewardedByLevel[slot];
    } else if (type == "iap_item_purchased" && record->Text("value_string1") == "noads") {
        figures_.noads = true;
    }
}

nlohmann::ordered_json FiguresDocument(const SimulateResults& results) {
    Json profiles = Json::array();
    for (const ProfileShare& profile : results.profiles)
        profiles.push_back(
            {{"name", profile.name}, {"share", profile.share}, {"players", profile.players}});
    // The groups' members by player index, the same under every document.
    std::vector<std::string> groupNames;
    // Holds player indexes and not figures, so that the same group can be looked up under each
    // document and paired between two of them.
    std::vector<std::vector<std::size_t>> members;
    for (const ProfileShare& profile : results.profiles) groupNames.push_back(profile.name);
    // Must stay last: members.back() below relies on it, and the profiles before it keep their own
    // indexes.
    groupNames.push_back("all");
    members.resize(groupNames.size());
    // Read from the first document alone, since a player keeps one profile under all of them. That
    // profile must be an index into results.profiles.
    if (!results.played.empty()) {
        for (std::size_t i = 0; i < results.played[0].size(); ++i) {
            members[static_cast<std::size_t>(results.played[0][i].profile)].push_back(i);
            members.back().push_back(i);
        }
    }
    Json documents = Json::array();
    for (std::size_t d = 0; d < results.documents.size(); ++d) {
        Json groups = Json::array();
        for (std::size_t g = 0; g < groupNames.size(); ++g) {
            std::vector<const PlayerFigures*> group;
            // Points into `results`, which stays unchanged while the group is in use.
            for (std::size_t i : members[g]) group.push_back(&results.played[d][i]);
            groups.push_back(GroupJson(groupNames[g], group, results.levels));
        }
        documents.push_back({{"name", results.documents[d]}, {"groups", groups}});
    }
    Json differences = Json::array();
    // Starts at 1 because document 0 is the baseline; a run with a single document gives an empty
    // list. The stream for document 2 and group 1 is 2001, distinct from the others as long as
    // there are fewer than 1000 groups.
    for (std::size_t to = 1; to < results.documents.size(); ++to) {
        for (std::size_t g = 0; g < groupNames.size(); ++g)
            Differences(results, to, groupNames[g], members[g], to * 1000 + g, differences);
    }
    return {{"kind", "simulate"},        {"players", results.players}, {"levels", results.levels},
            {"seed", results.seed},      {"profiles", profiles},       {"documents", documents},
            {"differences", differences}};
}

}  // namespace cli
