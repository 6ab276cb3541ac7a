/*
 * Writes one shard of a simulate run as a JSON part and joins parts back into the results of the
 * whole run. PartDocument stores the run's header, the shard and its players' figures; MergeParts
 * reads the files, holds their members to what is expected, and appends the slices in player
 * order. Both get a shard's range from SliceOf, so writer and reader agree on who is in it. The
 * first file's header is checked in full and later files must equal it. Checks deep in a part
 * throw Unsound, which MergeParts turns into an error that names the file.
 */
#include "apps/nearmiss/simulate/SimulateParts.h"

#include "apps/nearmiss/common/ArgumentChecks.h"
#include "engine/Quote.h"
#include "platform/JsonNumbers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <set>
#include <sstream>
#include <tuple>

namespace cli {

namespace {

using Json = nlohmann::ordered_json;
using engine::Quote;

// These counts are kept in an int, so holding them to its range first makes the later casts
// lossless.
constexpr std::int64_t kMaxCount = std::numeric_limits<int>::max();
// JSON can hold unsigned numbers above this, which would not fit the signed 64-bit fields for
// records and bytes.
constexpr std::int64_t kMaxTally = std::numeric_limits<std::int64_t>::max();

// PlayerOf reads these same keys back and refuses a part that lacks one, so a key added or renamed
// here must change there too.
Json PlayerJson(const PlayerFigures& p) {
    Json money = Json::array();
    // A level that was not completed is written as null and not left out, so the position still
    // gives the level.
    for (const auto& m : p.money) money.push_back(m ? Json(*m) : Json());
    return {{"profile", p.profile},
            {"levels_reached", p.levelsReached},
            {"stuck", p.stuck},
            {"interstitials", p.interstitials},
            {"rewarded", p.rewarded},
            {"interstitials_by_level", p.interstitialsByLevel},
            {"rewarded_by_level", p.rewardedByLevel},
            {"revenue", p.revenue},
            {"noads", p.noads},
            {"money", money},
            {"race_wins", p.raceWins},
            {"packs_owned", p.packsOwned},
            {"pack_unlock_levels", p.packUnlockLevel},
            {"records", p.records},
            {"bytes", p.bytes}};
}

// MergeParts compares this whole object between parts, so it may hold only what is the same for
// every shard. `players` is therefore the run's total and not the shard's. Each document needs its
// digest at the same position in documentDigests.
Json RunJson(const SimulateResults& results) {
    Json profiles = Json::array();
    for (const ProfileShare& p : results.profiles)
        profiles.push_back(
            {{"name", p.name}, {"share", p.share}, {"players", p.players}, {"sha256", p.digest}});
    Json documents = Json::array();
    for (std::size_t d = 0; d < results.documents.size(); ++d)
        documents.push_back(
            {{"name", results.documents[d]}, {"sha256", results.documentDigests[d]}});
    return {{"players", results.players},
            {"levels", results.levels},
            {"seed", results.seed},
            {"profiles", profiles},
            {"documents", documents}};
}

// Why a part is refused, from wherever in it the reading found out.
struct Unsound {
    // Finishes the sentence that MergeParts begins with the file's name.
    std::string why;
};

// Does not return, so the code after a failed check can take the checked condition as given.
[[noreturn]] void Refuse(std::string why) { throw Unsound{std::move(why)}; }

// A value as one line shows it: ASCII, cut short.
std::string Shown(const nlohmann::json& value) {
    // Escaping everything beyond ASCII lets the text be cut at any byte without splitting a
    // character. A long list shows its first 40 characters and "...".
    std::string text = value.dump(-1, ' ', true);
    if (text.size() > 40) text = text.substr(0, 40) + "...";
    return text;
}

// The members of one object of a part, each held to what simulate writes there.
class Members {
public:
    // Keeps a reference to the object, so the parsed JSON must outlive this. `where` leads each
    // message; it is empty for the part itself, which has already been found to be an object.
    Members(const nlohmann::json& object, std::string where)
        : object_(object), where_(std::move(where)) {
        if (!object_.is_object()) Refuse(where_ + " is not an object");
    }

    // Refuses a missing key by name. Indexing a const JSON object with a key it lacks is
    // undefined, so reads go through here.
    const nlohmann::json& operator[](std::string_view key) const {
        const auto found = object_.find(key);
        if (found == object_.end()) Refuse(Where() + Quote(key) + " is missing");
        return *found;
    }

    // Looks the value up itself to show it in the message, so a missing key is reported as missing
    // instead.
    [[noreturn]] void Wrong(std::string_view key, const std::string& wanted) const {
        Wrong(Quote(key), (*this)[key], wanted);
    }

    std::int64_t Whole(std::string_view key, std::int64_t low, std::int64_t high) const {
        return WholeOf((*this)[key], Quote(key), low, high);
    }

    // A list of `size` whole numbers, each from `low` to `high`.
    std::vector<int> Wholes(std::string_view key, std::size_t size, std::int64_t low,
                            std::int64_t high) const {
        std::vector<int> numbers;
        // The cast to int below is lossless only while `low` and `high` lie within int; callers
        // pass at most kMaxCount or the level count.
        const nlohmann::json& list = List(key, size);
        for (std::size_t i = 0; i < size; ++i)
            numbers.push_back(static_cast<int>(WholeOf(list[i], Label(key, i), low, high)));
        return numbers;
    }

    // A number of 0 or more.
    double Amount(std::string_view key) const {
        const nlohmann::json& value = (*this)[key];
        // The type is tested before the value is read: get<double>() on a text would throw the
        // JSON library's own exception, which MergeParts does not catch.
        if (!IsFinite(value) || value.get<double>() < 0) Wrong(key, "a number of 0 or more");
        return value.get<double>();
    }

    // A list of `size` numbers, each of any sign or null.
    std::vector<std::optional<double>> Numbers(std::string_view key, std::size_t size) const {
        std::vector<std::optional<double>> numbers;
        const nlohmann::json& list = List(key, size);
        for (std::size_t i = 0; i < size; ++i) {
            // Null is a proper entry and keeps its place as an empty optional, the way PlayerJson
            // writes a level that was not completed.
            if (!list[i].is_null() && !IsFinite(list[i]))
                Wrong(Label(key, i), list[i], "a number or null");
            numbers.push_back(list[i].is_null() ? std::nullopt
                                                : std::optional<double>(list[i].get<double>()));
        }
        return numbers;
    }

    bool Flag(std::string_view key) const {
        if (!(*this)[key].is_boolean()) Wrong(key, "true or false");
        return (*this)[key].get<bool>();
    }

    std::string Text(std::string_view key) const {
        if (!(*this)[key].is_string()) Wrong(key, "a text");
        return (*this)[key].get<std::string>();
    }

    // As a digest of SHA-256 is written: 64 lowercase hexadecimal digits.
    std::string Digest(std::string_view key) const {
        const std::string text = Text(key);
        if (text.size() != 64 || text.find_first_not_of("0123456789abcdef") != std::string::npos)
            Wrong(key, "a SHA-256 digest");
        return text;
    }

    // A list of `size` items, or of one or more when `size` is 0.
    const nlohmann::json& List(std::string_view key, std::size_t size = 0) const {
        const nlohmann::json& value = (*this)[key];
        // A `size` of 0 means "any length but empty", so it cannot be used to ask for an empty
        // list. The sizes passed in are 1 or more: levels and documents are both checked by RunOf,
        // and the pack count is fixed.
        if (!value.is_array() || (size ? value.size() != size : value.empty()))
            Wrong(key, size ? "a list of " + std::to_string(size) : "a list of one or more");
        return value;
    }

    // The position counts from 0, so for an array by level the entry [0] is level 1.
    static std::string Label(std::string_view key, std::size_t i) {
        return Quote(key) + "[" + std::to_string(i) + "]";
    }

    // Builds a message of the form "the run: players is 0, not a whole number from 1 to 10000000",
    // so `wanted` has to read well after "not".
    [[noreturn]] void Wrong(const std::string& label, const nlohmann::json& value,
                            const std::string& wanted) const {
        Refuse(Where() + label + " is " + Shown(value) + ", not " + wanted);
    }

private:
    static bool IsFinite(const nlohmann::json& value) {
        return value.is_number() && std::isfinite(value.get<double>());
    }

    std::string Where() const { return where_.empty() ? "" : where_ + ": "; }

    // The range is tested on the JSON value before it is converted, so a fraction or a number too
    // large is refused and not cut to fit.
    std::int64_t WholeOf(const nlohmann::json& value, const std::string& label, std::int64_t low,
                         std::int64_t high) const {
        if (!platform::IsWholeIn(value, low, high))
            Wrong(label, value,
                  "a whole number from " + std::to_string(low) + " to " + std::to_string(high));
        return value.get<std::int64_t>();
    }

    const nlohmann::json& object_;
    std::string where_;
};

// The run a part belongs to, held to what simulate can play: the players each
// profile has follow from the shares.
SimulateResults RunOf(const nlohmann::json& json) {
    const Members run(json, "the run");
    SimulateResults results;
    results.players = static_cast<int>(run.Whole("players", 1, kMaxPlayers));
    results.levels = static_cast<int>(run.Whole("levels", 1, kMaxLevels));
    // The seed uses all 64 bits, beyond what Whole can express with its signed limits. The parser
    // stores whole numbers without a minus sign as unsigned, so -1 and 1.5 both fail here.
    if (!run["seed"].is_number_unsigned()) run.Wrong("seed", "a whole number of 0 or more");
    results.seed = run["seed"].get<std::uint64_t>();
    const nlohmann::json& profiles = run.List("profiles");
    // Kept beside results.profiles, position for position, so that the later check of player
    // counts can still name the profile at fault.
    std::vector<Members> shares;
    for (std::size_t i = 0; i < profiles.size(); ++i) {
        const Members& profile =
            shares.emplace_back(profiles[i], "the run's profile " + std::to_string(i + 1));
        ProfileShare share{
            profile.Text("name"), static_cast<int>(profile.Whole("share", 1, kMaxShare)),
            static_cast<int>(profile.Whole("players", 0, kMaxPlayers)), profile.Digest("sha256")};
        // Profiles are told apart by name, so an empty or repeated one is refused. The name is
        // compared with the profiles already added, so the second of a pair is the one reported.
        if (share.name.empty() ||
            std::any_of(results.profiles.begin(), results.profiles.end(),
                        [&](const ProfileShare& seen) { return seen.name == share.name; }))
            profile.Wrong("name", "a name of its own");
        results.profiles.push_back(std::move(share));
    }
    // The players are shared out again on a copy and compared with what the part states. A part
    // whose counts do not follow from its shares would otherwise be matched with the wrong
    // profiles later.
    std::vector<ProfileShare> dealt = results.profiles;
    Apportion(dealt, results.players);
    for (std::size_t i = 0; i < dealt.size(); ++i) {
        if (dealt[i].players != results.profiles[i].players)
            shares[i].Wrong("players",
                            "the " + std::to_string(dealt[i].players) + " its share gives");
    }
    const nlohmann::json& documents = run.List("documents");
    for (std::size_t d = 0; d < documents.size(); ++d) {
        const Members document(documents[d], "the run's document " + std::to_string(d + 1));
        results.documents.push_back(document.Text("name"));
        results.documentDigests.push_back(document.Digest("sha256"));
    }
    return results;
}

// One player's figures, which can only be what a player of `results` can do;
// `profile` is the one the run deals it.
PlayerFigures PlayerOf(const nlohmann::json& json, const std::string& where,
                       const SimulateResults& results, int profile) {
    const Members m(json, where);
    const int levels = results.levels;
    const auto size = static_cast<std::size_t>(levels);
    PlayerFigures p;
    // Positions in the profile list, so the last one allowed is its size less 1. The list has at
    // least one entry, which keeps this range from being empty.
    p.profile = static_cast<int>(
        m.Whole("profile", 0, static_cast<std::int64_t>(results.profiles.size()) - 1));
    // The seed and shares settle each player's profile, so a different one means that the players
    // are out of order or belong to another run.
    if (p.profile != profile)
        m.Wrong("profile", "the profile " + std::to_string(profile) + " the run deals this player");
    p.levelsReached = static_cast<int>(m.Whole("levels_reached", 0, levels));
    p.stuck = m.Flag("stuck");
    p.interstitials = static_cast<int>(m.Whole("interstitials", 0, kMaxCount));
    p.rewarded = static_cast<int>(m.Whole("rewarded", 0, kMaxCount));
    p.interstitialsByLevel = m.Wholes("interstitials_by_level", size, 0, kMaxCount);
    p.rewardedByLevel = m.Wholes("rewarded_by_level", size, 0, kMaxCount);
    p.revenue = m.Amount("revenue");
    p.noads = m.Flag("noads");
    p.money = m.Numbers("money", size);
    p.raceWins = static_cast<int>(m.Whole("race_wins", 0, kMaxCount));
    // Pack 0 is owned from the start, so the count runs from 1 to 8 + 1 = 9.
    p.packsOwned = static_cast<int>(m.Whole("packs_owned", 1, kUnlockablePacks + 1));
    // One entry for each pack from 1 to 8, with 0 for a pack that was not unlocked.
    p.packUnlockLevel = m.Wholes("pack_unlock_levels", kUnlockablePacks, 0, levels);
    p.records = m.Whole("records", 0, kMaxTally);
    p.bytes = m.Whole("bytes", 0, kMaxTally);
    return p;
}

// Why a part's run is not the first part's, naming the document or profile
// that was edited between them when that is the reason.
std::string AnotherRun(const nlohmann::json& run, const nlohmann::json& header,
                       const std::string& firstFile) {
    // Looks for an entry with the same name at the same position but another digest, and returns
    // its name, or "" when there is none. `theirs` has passed RunOf, but `run` has not, so its
    // types are tested before each read; find() on something that is not an object gives end().
    const auto edited = [&](const char* list) -> std::string {
        const auto mine = run.find(list);
        const nlohmann::json& theirs = header[list];
        // Lists of different lengths mean different runs and not an edited entry, so no name is
        // given.
        if (mine == run.end() || !mine->is_array() || mine->size() != theirs.size()) return {};
        for (std::size_t i = 0; i < theirs.size(); ++i) {
            const nlohmann::json& a = (*mine)[i];
            const nlohmann::json& b = theirs[i];
            if (a.is_object() && a.value("name", nlohmann::json()) == b["name"] &&
                a.value("sha256", nlohmann::json()) != b["sha256"])
                return b["name"].get<std::string>();
        }
        return {};
    };
    // The result is added to "is a part of another run", so it begins with ": its ..." or with "
    // than ...". Documents come first: if both a document and a profile were edited, the document
    // is named.
    if (const std::string document = edited("documents"); !document.empty())
        return ": its " + Quote(document) + " is not the document " + Quote(firstFile) +
               " was played from";
    if (const std::string profile = edited("profiles"); !profile.empty())
        return ": its profile " + Quote(profile) + " is not the one " + Quote(firstFile) +
               " was played with";
    // Reached when no edited entry explains it, for instance when only the seed or the number of
    // levels differs.
    return " than " + Quote(firstFile);
}

// The players of one part, from its first.
struct Slice {
    // Kept for the message when two slices overlap. The range is half open: `first` is held,
    // `last` is the player after the end.
    std::string file;
    int first = 0;
    int last = 0;
    // [document][player of the slice]
    std::vector<std::vector<PlayerFigures>> played;
};

}  // namespace

// "2/4" gives shard 2 of 4, counted from 1. On failure `error` is set and nothing is returned; on
// success `error` is left alone.
std::optional<Shard> ParseShard(std::string_view text, std::string& error) {
    const auto slash = text.find('/');
    const std::optional<long long> k =
        slash == std::string_view::npos ? std::nullopt : WholeNumber(text.substr(0, slash));
    const std::optional<long long> n =
        slash == std::string_view::npos ? std::nullopt : WholeNumber(text.substr(slash + 1));
    // Both numbers must be there before either is read, so these tests come first. A text without
    // a slash leaves both empty and ends here too.
    if (!k || !n || *n < 1 || *n > kMaxShards || *k < 1 || *k > *n) {
        error = "--shard: " + engine::Quote(std::string(text)) + " is not K/N with 1 <= K <= N";
        return std::nullopt;
    }
    return Shard{static_cast<int>(*k), static_cast<int>(*n)};
}

// Each edge is players * k / count, rounded down, and a shard ends on the edge where the next
// begins, so the shards cover all players with no gap or overlap. Ten players in 3 shards have the
// edges 0, 3, 6 and 10. With more shards than players some are empty: 2 players in 4 shards give
// 0, 0, 1, 1, 2. The product is taken in long long because millions of players times the shard
// number can exceed an int.
std::pair<int, int> SliceOf(const Shard& shard, int players) {
    auto edge = [&](int k) {
        return static_cast<int>(static_cast<long long>(players) * k / shard.count);
    };
    return {edge(shard.index - 1), edge(shard.index)};
}

std::string PartName(const Shard& shard) {
    return "part-" + std::to_string(shard.index) + "-of-" + std::to_string(shard.count) + ".json";
}

// `results.players` must be the whole run's count, while `results.played` holds only this shard's
// players, in order. MergeParts refuses the part if each document's list is not as long as the
// shard's range.
nlohmann::ordered_json PartDocument(const SimulateResults& results, const Shard& shard) {
    Json figures = Json::array();
    for (const auto& document : results.played) {
        Json players = Json::array();
        for (const PlayerFigures& player : document) players.push_back(PlayerJson(player));
        figures.push_back(std::move(players));
    }
    return {{"kind", "simulate-part"},
            {"run", RunJson(results)},
            {"shard", shard.index},
            {"shards", shard.count},
            {"first", SliceOf(shard, results.players).first},
            {"players_figures", std::move(figures)}};
}

// Stops at the first problem, with `error` saying what it is. The files may come in any order, but
// the first one given sets the run that the others are compared with.
std::optional<SimulateResults> MergeParts(const std::vector<std::string>& files,
                                          std::string& error) {
    SimulateResults results;
    std::optional<nlohmann::json> header;
    std::vector<int> profileOf;
    std::vector<Slice> slices;
    std::set<std::pair<int, int>> shards;
    for (const std::string& file : files) {
        std::ifstream stream(file, std::ios::binary);
        std::stringstream text;
        text << stream.rdbuf();
        // A file that cannot be opened fails here. An empty one passes, since then it is `text`
        // and not `stream` that records the failure, and is refused below as no part.
        if (!stream) {
            error = Quote(file) + " cannot be read";
            return std::nullopt;
        }
        // With exceptions turned off, bad JSON gives a discarded value, which is not an object, so
        // it meets the same refusal as a file of another kind.
        const auto part = nlohmann::json::parse(text.str(), nullptr, false);
        if (!part.is_object() || !part.contains("kind") || part["kind"] != "simulate-part") {
            error = Quote(file) + " is not a part of a simulate run";
            return std::nullopt;
        }
        try {
            const Members members(part, "");
            const nlohmann::json& run = members["run"];
            // Only the first header needs the full check: a later one that equals it is just as
            // sound.
            if (!header) {
                results = RunOf(run);
                header = run;
                // Gives each player's profile by its number in the whole run. It follows from the
                // header alone, so it is worked out once for all the parts.
                profileOf = AssignProfiles(results.profiles, results.seed);
            } else if (run != *header) {
                error = Quote(file) + " is a part of another run" +
                        AnotherRun(run, *header, files.front());
                return std::nullopt;
            }
            Shard shard;
            // Read before the shard's number, which may not exceed it.
            shard.count = static_cast<int>(members.Whole("shards", 1, kMaxShards));
            shard.index = static_cast<int>(members.Whole("shard", 1, shard.count));
            // Parts may come from different splits as long as their players fit together: with 8
            // players, 1/2, 3/4 and 4/4 hold 0 to 3, 4 to 5 and 6 to 7. Only the same shard of the
            // same split is refused here; other overlaps show up when the slices are joined.
            if (!shards.emplace(shard.index, shard.count).second)
                Refuse("it is shard " + std::to_string(shard.index) + " of " +
                       std::to_string(shard.count) + ", as another part is");
            Slice slice{file, 0, 0, {}};
            std::tie(slice.first, slice.last) = SliceOf(shard, results.players);
            // A range of one number, so the stored start must equal the one worked out from the
            // shard.
            if (!platform::IsWholeIn(members["first"], slice.first, slice.first))
                members.Wrong("first",
                              "player " + std::to_string(slice.first) + ", where its shard begins");
            const nlohmann::json& figures =
                members.List("players_figures", results.documents.size());
            // May be 0 for an empty shard; each document must then hold an empty list.
            const auto count = static_cast<std::size_t>(slice.last - slice.first);
            for (std::size_t d = 0; d < figures.size(); ++d) {
                if (!figures[d].is_array() || figures[d].size() != count)
                    members.Wrong(Members::Label("players_figures", d), figures[d],
                                  "the " + std::to_string(count) + " players of its shard");
                std::vector<PlayerFigures>& played = slice.played.emplace_back();
                for (std::size_t k = 0; k < count; ++k) {
                    // The player's number in the whole run, needed because `k` starts again at 0
                    // in every part while profileOf covers all players.
                    const std::size_t index = static_cast<std::size_t>(slice.first) + k;
                    played.push_back(PlayerOf(
                        figures[d][k],
                        "player " + std::to_string(index) + " under " + Quote(results.documents[d]),
                        results, profileOf[index]));
                }
            }
            slices.push_back(std::move(slice));
        } catch (const Unsound& unsound) {
            // Adds the file's name, which the checks inside a part do not know.
            error = Quote(file) + ": " + unsound.why;
            return std::nullopt;
        }
    }
    // Puts the slices in player order, whatever the order of the files, so that the loop below
    // need only compare each with the one before.
    std::sort(slices.begin(), slices.end(), [](const Slice& a, const Slice& b) {
        return std::tie(a.first, a.last) < std::tie(b.first, b.last);
    });
    results.played.assign(results.documents.size(), {});
    // The first player not yet joined: each document's list in results.played holds exactly the
    // players from 0 to next - 1.
    int next = 0;
    for (Slice& slice : slices) {
        // An empty slice can lie inside another's range and would then be taken for an overlap.
        // With 4 players, shard 5/8 is the empty range at 2, within the 0 to 4 of shard 1/1.
        if (slice.first == slice.last) continue;
        if (slice.first < next) {
            error = Quote(slice.file) + " holds players another part holds";
            return std::nullopt;
        }
        // A gap. The slices are sorted, so no later one can fill it, and the check after the loop
        // reports `next` as missing.
        if (slice.first > next) break;
        for (std::size_t d = 0; d < slice.played.size(); ++d) {
            // The figures are moved, as each player carries several lists with an entry per level;
            // the slice is not used again.
            auto& played = results.played[d];
            played.insert(played.end(), std::make_move_iterator(slice.played[d].begin()),
                          std::make_move_iterator(slice.played[d].end()));
        }
        next = slice.last;
    }
    // Names only the first missing player, numbered from 0. Slices end at or before the player
    // count, so when this does not hold, every player is present once.
    if (next < results.players) {
        error = "the parts do not hold player " + std::to_string(next) + " of " +
                std::to_string(results.players);
        return std::nullopt;
    }
    return results;
}

}  // namespace cli
