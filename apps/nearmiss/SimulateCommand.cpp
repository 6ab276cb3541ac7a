/*
 * Plays many simulated players under one or more settings documents and reports the figures of
 * each document side by side. RunSimulate checks the inputs, divides the players among the
 * profiles, plays them on worker threads, and ends either in Report or, for a shard, in a part
 * file. Merge reads such parts back into the same SimulateResults and ends in the same Report.
 * Results are indexed by document, then by player; in a shard the player index starts at the
 * slice's first player. Profile assignment and seeds depend on the run's options alone, so
 * separately played shards fit together.
 */
#include "apps/nearmiss/SimulateCommand.h"

#include "apps/nearmiss/CommandWorld.h"
#include "apps/nearmiss/DocumentFile.h"
#include "apps/nearmiss/OpenAnswer.h"
#include "apps/nearmiss/PlaySetup.h"
#include "apps/nearmiss/SecretFile.h"
#include "apps/nearmiss/SimulateDelivery.h"
#include "apps/nearmiss/SimulateFigures.h"
#include "apps/nearmiss/SimulateHtml.h"
#include "apps/nearmiss/SimulatedPlayer.h"
#include "apps/nearmiss/TextTable.h"
#include "engine/Quote.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>
#include <variant>

namespace cli {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using engine::Quote;

// Returns the exit status, so that a caller can report and leave in one statement.
int Fail(std::ostream& err, const std::string& message) {
    err << "nearmiss: " << message << "\n";
    return 2;
}

// The whole text has to be a number: "70x" fails because parsing stops before the end, and an
// empty text, a leading space, a plus sign or an overflow fails too. On a parse error `value`
// keeps what it held.
bool ParseInt(std::string_view text, long long& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// "casual:70,perfect:30", each share a whole number above 0 and each name once.
std::optional<std::vector<ProfileShare>> ParseProfiles(std::string_view text, std::string& error) {
    std::vector<ProfileShare> shares;
    while (true) {
        // Without a comma find gives npos and substr takes all that is left, which is how the last
        // item is recognised below. In "casual:70,perfect:30" the first pass takes 9 characters
        // and removes 10. A trailing comma leaves an empty item, which is refused for its missing
        // colon.
        const std::string_view item = text.substr(0, text.find(','));
        const auto colon = item.find(':');
        long long share = 0;
        // The missing colon must be tested first, as npos + 1 wraps to 0 and would parse the item
        // from its start. The upper limit lets the share fit an int and keeps the products in
        // Apportion far from overflow.
        if (colon == std::string_view::npos || colon == 0 ||
            !ParseInt(item.substr(colon + 1), share) || share < 1 || share > 1'000'000) {
            error = "--profiles: " + Quote(std::string(item)) +
                    " is not NAME:SHARE with a whole share above 0";
            return std::nullopt;
        }
        const std::string name(item.substr(0, colon));
        for (const ProfileShare& seen : shares) {
            if (seen.name == name) {
                error = "--profiles: " + Quote(name) + " is named twice";
                return std::nullopt;
            }
        }
        shares.push_back({name, static_cast<int>(share), 0});
        if (item.size() == text.size()) break;
        text.remove_prefix(item.size() + 1);
    }
    return shares;
}

// Each profile's players by its share, the remainders to the largest
// fractions (the earlier on a tie).
void Apportion(std::vector<ProfileShare>& shares, int players) {
    long long total = 0;
    for (const ProfileShare& s : shares) total += s.share;
    std::vector<std::pair<long long, std::size_t>> remainders;
    int given = 0;
    for (std::size_t i = 0; i < shares.size(); ++i) {
        // With shares 70 and 30 and 5 players, the products are 350 and 150 and the total is 100:
        // that gives 3 and 1 players, each with remainder 50. One player is left over, and the tie
        // goes to the earlier profile, for 4 and 1.
        const long long exact = static_cast<long long>(shares[i].share) * players;
        shares[i].players = static_cast<int>(exact / total);
        given += shares[i].players;
        remainders.emplace_back(exact % total, i);
    }
    std::stable_sort(remainders.begin(), remainders.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    // The remainders add up to the total times the players still to place, and each is below the
    // total, so fewer players are left than there are profiles and `k` stays within the list.
    for (std::size_t k = 0; given < players; ++k, ++given) ++shares[remainders[k].second].players;
}

// Which profile each player has: the counts shuffled by the run's seed, so
// that a slice of the players has them in their shares.
std::vector<int> AssignProfiles(const std::vector<ProfileShare>& shares, std::uint64_t seed) {
    std::vector<int> profile;
    for (std::size_t i = 0; i < shares.size(); ++i)
        profile.insert(profile.end(), static_cast<std::size_t>(shares[i].players),
                       static_cast<int>(i));
    // The shuffle is written out because std::shuffle and the standard distributions may give
    // different orders in different libraries, while this generator's numbers are fixed by the
    // standard. Shards played on different machines must agree on every player's profile, or the
    // merged run would mix them up.
    std::mt19937_64 draw(seed);
    for (std::size_t i = profile.size(); i > 1; --i)
        std::swap(profile[i - 1], profile[static_cast<std::size_t>(draw() % i)]);
    return profile;
}

// One slice of a run; the defaults stand for the whole run as a single slice.
struct Shard {
    int index = 1;  // 1-based
    int count = 1;
};

std::optional<Shard> ParseShard(std::string_view text, std::string& error) {
    const auto slash = text.find('/');
    long long k = 0;
    long long n = 0;
    // A second slash, as in "1/2/3", fails because ParseInt must use up all of "2/3". Limiting `n`
    // and then `k` by `n` makes both casts below fit.
    if (slash == std::string_view::npos || !ParseInt(text.substr(0, slash), k) ||
        !ParseInt(text.substr(slash + 1), n) || n < 1 || n > 1'000'000 || k < 1 || k > n) {
        error = "--shard: " + Quote(std::string(text)) + " is not K/N with 1 <= K <= N";
        return std::nullopt;
    }
    return Shard{static_cast<int>(k), static_cast<int>(n)};
}

// The players of a slice: a contiguous run of indices.
std::pair<int, int> SliceOf(const Shard& shard, int players) {
    // Neighbouring slices share an edge, so they neither overlap nor leave a gap. 10 players in 3
    // slices have the edges 0, 3, 6 and 10, thus 3, 3 and 4 players. With more slices than players
    // some are empty. The product is taken in 64 bits since it can exceed an int.
    auto edge = [&](int k) {
        return static_cast<int>(static_cast<long long>(players) * k / shard.count);
    };
    return {edge(shard.index - 1), edge(shard.index)};
}

// Index and count are both in the name, so the parts of one run can share a folder.
std::string PartName(const Shard& shard) {
    return "part-" + std::to_string(shard.index) + "-of-" + std::to_string(shard.count) + ".json";
}

bool WriteFile(const fs::path& file, const std::string& text, std::string& error) {
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream << text;
    // Closing before the test flushes the buffer, so a write that fails only then is still
    // noticed. A failed open leaves the stream failed as well, which lets one test cover all three
    // steps.
    stream.close();
    if (!stream) {
        error = "cannot write " + Quote(file.string());
        return false;
    }
    return true;
}

bool MakeFolder(const std::string& dir, std::string& error) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    // create_directories reports no error for a folder that already exists, so a run can reuse
    // one.
    if (ec || !fs::is_directory(dir)) {
        error = "--out: cannot make the folder " + Quote(dir);
        return false;
    }
    return true;
}

// Text beyond 63 characters is cut off, since snprintf never writes past the buffer.
std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Zero and above get a plus, as in "+0.2500"; a negative number brings its own sign.
std::string Signed(double value, int decimals) {
    return (value >= 0 ? "+" : "") + Fixed(value, decimals);
}

// The mean of the level indices, weighted by the number of players at each: counts of 0, 1 and 3
// give (1 + 6) / 4 = 1.75. A group without players gives 0 instead of dividing by zero.
double MeanLevel(const Json& group) {
    const Json& reached = group["levels_reached"];
    double sum = 0;
    double players = 0;
    for (std::size_t i = 0; i < reached.size(); ++i) {
        sum += static_cast<double>(i) * reached[i].get<double>();
        players += reached[i].get<double>();
    }
    return players > 0 ? sum / players : 0;
}

void PrintSummary(const Json& figures, std::ostream& out) {
    // The column list, the headings and the cells of each row must keep the same number and order,
    // as nothing but position ties them together.
    TextTable table({{0, false},
                     {0, false},
                     {0, true},
                     {0, true},
                     {0, true},
                     {0, true},
                     {0, true},
                     {0, true},
                     {0, true},
                     {0, true},
                     {0, true},
                     {0, true},
                     {0, true}});
    table.AddRow({"document", "group", "players", "level", "stuck", "inter/p", "rewarded/p",
                  "revenue/p", "noads", "races/p", "packs/p", "records/l", "bytes/l"});
    for (const Json& document : figures["documents"]) {
        for (const Json& g : document["groups"]) {
            table.AddRow({document["name"].get<std::string>(), g["profile"].get<std::string>(),
                          std::to_string(g["players"].get<int>()), Fixed(MeanLevel(g), 1),
                          Fixed(100 * g["stuck_share"].get<double>(), 1) + "%",
                          Fixed(g["interstitials_per_player"].get<double>(), 2),
                          Fixed(g["rewarded_per_player"].get<double>(), 2),
                          Fixed(g["revenue_per_player"].get<double>(), 4),
                          std::to_string(g["noads_purchases"].get<int>()),
                          Fixed(g["race_wins_per_player"].get<double>(), 2),
                          Fixed(g["packs_owned_per_player"].get<double>(), 2),
                          Fixed(g["records_per_player_per_level"].get<double>(), 2),
                          Fixed(g["bytes_per_player_per_level"].get<double>(), 0)});
        }
    }
    table.Print(out);
    // The heading below names the first document as the base, so the order of --config decides
    // what the others are compared with.
    if (figures["differences"].empty()) return;
    out << "\ndifferences against " << figures["documents"][0]["name"].get<std::string>()
        << " (95% bootstrap interval, * when it excludes 0)\n";
    TextTable diffs({{0, false}, {0, false}, {0, false}, {0, true}, {0, true}, {0, false}});
    for (const Json& d : figures["differences"]) {
        diffs.AddRow({d["to"].get<std::string>(), d["profile"].get<std::string>(),
                      d["figure"].get<std::string>(), Signed(d["difference"].get<double>(), 4),
                      "[" + Signed(d["low"].get<double>(), 4) + ", " +
                          Signed(d["high"].get<double>(), 4) + "]",
                      d["significant"].get<bool>() ? "*" : ""});
    }
    diffs.Print(out);
}

// The figures on stdout (a table, or the document with --json), and in --out;
// what became of the records when they were delivered, after them on stdout.
int Report(const SimulateOptions& options, const SimulateResults& results, std::ostream& out,
           std::ostream& err, const std::optional<Json>& delivery = std::nullopt) {
    const Json figures = FiguresDocument(results);
    std::string error;
    // The files are written before anything is printed, so a folder or file that fails ends the
    // command with no figures on stdout.
    if (!options.out.empty()) {
        if (!MakeFolder(options.out, error) ||
            !WriteFile(fs::path(options.out) / "figures.json", figures.dump(2) + "\n", error) ||
            !WriteFile(fs::path(options.out) / "report.html", SimulateHtml(figures), error))
            return Fail(err, error);
    }
    if (options.json) {
        // The delivery goes into a copy, so figures.json holds the same document whether or not
        // records were delivered.
        Json shown = figures;
        if (delivery) shown["delivery"] = *delivery;
        out << shown.dump(2) << "\n";
    } else {
        PrintSummary(figures, out);
        if (delivery) out << "\n" << SimulateDelivery::Line(*delivery) << "\n";
    }
    return 0;
}

// Where the records go, when they are to be delivered; none, with `error`
// set, when they cannot be.
std::optional<std::unique_ptr<SimulateDelivery>> StartDelivery(const SimulateOptions& options,
                                                               std::string& error) {
    if (options.serve) {
        auto served = SimulateDelivery::Serve(error);
        if (!served) return std::nullopt;
        return served;
    }
    // An optional that holds a null pointer means that no delivery was asked for, while an empty
    // optional means failure. RunSimulate tests the outer one for the error and passes the inner
    // pointer on, null or not.
    if (options.analytics.empty()) return std::unique_ptr<SimulateDelivery>();
    std::optional<std::string> address = AnalyticsAddress(options.analytics, error);
    if (!address) return std::nullopt;
    std::optional<std::string> secret =
        ReadGameSecret(options.gameSecretFile, kDefaultDataFolder, error);
    if (!secret) return std::nullopt;
    return std::make_unique<SimulateDelivery>(std::move(*address), options.gameId,
                                              std::move(*secret));
}

// Identifies the run inside each part. Merge compares it as a whole, so parts that differ in
// players, levels, seed, profiles or documents are refused. The number of jobs is left out, so
// shards may use different thread counts.
Json Header(const SimulateResults& results) {
    Json profiles = Json::array();
    for (const ProfileShare& p : results.profiles)
        profiles.push_back({{"name", p.name}, {"share", p.share}, {"players", p.players}});
    return {{"players", results.players},
            {"levels", results.levels},
            {"seed", results.seed},
            {"profiles", profiles},
            {"documents", results.documents}};
}

int Merge(const SimulateOptions& options, std::ostream& out, std::ostream& err) {
    SimulateResults results;
    std::optional<Json> header;
    // One slot per document and player. An empty slot means that no part has given the player yet,
    // which is how both duplicates and gaps are found.
    std::vector<std::vector<std::optional<PlayerFigures>>> played;
    for (const std::string& file : options.merge) {
        std::ifstream stream(file, std::ios::binary);
        std::stringstream text;
        text << stream.rdbuf();
        if (!stream) return Fail(err, Quote(file) + " cannot be read");
        // Parsing without exceptions turns malformed text into a discarded value, which is no
        // object and so fails the next test.
        const auto part = nlohmann::json::parse(text.str(), nullptr, false);
        if (!part.is_object() || part.value("kind", "") != "simulate-part" ||
            !part.contains("run") || !part.contains("first") || !part.contains("players_figures"))
            return Fail(err, Quote(file) + " is not a part of a simulate run");
        // The file is parsed into a type that sorts its keys, so the header reaches the comparison
        // below in sorted order whatever order the file has. Comparing two ordered objects
        // directly would depend on that order.
        const Json run = part["run"];
        if (!header) {
            header = run;
            // The first part defines the run. A missing or mistyped field throws here and is
            // reported as a foreign file.
            try {
                results.players = run.at("players").get<int>();
                results.levels = run.at("levels").get<int>();
                results.seed = run.at("seed").get<std::uint64_t>();
                for (const auto& p : run.at("profiles"))
                    results.profiles.push_back({p.at("name").get<std::string>(),
                                                p.at("share").get<int>(),
                                                p.at("players").get<int>()});
                results.documents = run.at("documents").get<std::vector<std::string>>();
            } catch (const nlohmann::json::exception&) {
                return Fail(err, Quote(file) + " is not a part of a simulate run");
            }
            // A negative player count is raised to 0, as the cast would otherwise turn it into an
            // enormous size.
            played.assign(results.documents.size(),
                          std::vector<std::optional<PlayerFigures>>(
                              static_cast<std::size_t>(std::max(results.players, 0))));
        } else if (run != *header) {
            return Fail(err, Quote(file) + " is a part of another run");
        }
        const auto& figures = part["players_figures"];
        // -1 stands for a start that is not an integer; the first player of the part then gets
        // index -1 and is refused by the range test below.
        const long long first =
            part["first"].is_number_integer() ? part["first"].get<long long>() : -1;
        if (!figures.is_array() || figures.size() != results.documents.size())
            return Fail(err, Quote(file) + " is not a part of a simulate run");
        for (std::size_t d = 0; d < figures.size(); ++d) {
            for (std::size_t k = 0; k < figures[d].size(); ++k) {
                // Positions in a part are relative to its slice: with `first` 3, the entry at
                // position 2 is player 5 of the run.
                const long long index = first + static_cast<long long>(k);
                if (index < 0 || index >= results.players)
                    return Fail(err, Quote(file) + " holds a player outside the run");
                auto& slot = played[d][static_cast<std::size_t>(index)];
                // Naming the same part twice, or mixing parts of different shard counts whose
                // slices overlap, ends here, before a player could be overwritten.
                if (slot) return Fail(err, Quote(file) + " holds players another part holds");
                std::string error;
                slot = PlayerFromJson(figures[d][k], results.levels, error);
                if (!slot) return Fail(err, Quote(file) + ": " + error);
            }
        }
    }
    results.played.resize(played.size());
    for (std::size_t d = 0; d < played.size(); ++d) {
        for (std::size_t i = 0; i < played[d].size(); ++i) {
            // The report needs every player under every document, so a forgotten shard is refused.
            // The number in the message is the player's index, counted from 0.
            if (!played[d][i])
                return Fail(err, "the parts do not hold player " + std::to_string(i) + " of " +
                                     std::to_string(results.players));
            results.played[d].push_back(std::move(*played[d][i]));
        }
    }
    return Report(options, results, out, err);
}

}  // namespace

int RunSimulate(const SimulateOptions& options, std::istream& in, std::ostream& out,
                std::ostream& err) {
    if (!options.merge.empty()) return Merge(options, out, err);
    std::string error;
    if (options.configs.empty())
        return Fail(err, "--config: at least one settings document is needed");
    std::optional<std::vector<ProfileShare>> shares = ParseProfiles(options.profiles, error);
    if (!shares) return Fail(err, error);
    // Kept in the order of `shares`, because the numbers that AssignProfiles returns index both
    // lists.
    std::vector<sim::PlayerProfile> profiles;
    for (const ProfileShare& share : *shares) {
        sim::LoadedProfile loaded =
            sim::LoadPlayerProfile(ContentDir() / "profiles.json", share.name);
        if (!loaded.profile) return Fail(err, "--profiles: " + loaded.error);
        profiles.push_back(*loaded.profile);
    }
    std::optional<Shard> shard;
    // The assignment happens only for a given --shard, so an empty `shard` from here on means that
    // the whole run is played.
    if (!options.shard.empty() && !(shard = ParseShard(options.shard, error)))
        return Fail(err, error);
    SimulateResults results;
    results.players = options.players;
    results.levels = options.levels;
    results.seed = options.seed;
    std::vector<std::string> answers;
    for (const std::string& config : options.configs) {
        std::optional<std::string> text = ReadDocumentFile(config, in, error);
        if (!text) return Fail(err, error);
        auto answer = BuildOpenAnswer(text, false);
        if (auto* failure = std::get_if<NotADocument>(&answer))
            return Fail(err, SourceName(config) + ": " + failure->message);
        // Built once per document and read by all workers. `answers` and results.documents grow
        // together, so index `d` means the same document in both.
        answers.push_back(std::move(std::get<std::string>(answer)));
        results.documents.push_back(config == "-" ? "-" : fs::path(config).filename().string());
    }
    PlayerWorldSetup setup;
    setup.levels = options.levels;
    std::optional<platform::SimulatedAdSettings> ads = LoadAdSettings({}, std::nullopt, error);
    if (!ads) return Fail(err, error);
    std::optional<platform::SimulatedStoreSettings> store = LoadStoreSettings({}, error);
    if (!store) return Fail(err, error);
    setup.ads = std::move(*ads);
    setup.store = std::move(*store);
    // Made before the play, so that an unusable folder costs no simulation time.
    if (shard && !MakeFolder(options.out, error)) return Fail(err, error);
    std::optional<std::unique_ptr<SimulateDelivery>> delivery = StartDelivery(options, error);
    if (!delivery) return Fail(err, error);
    // A borrowed pointer, null when nothing is to be delivered. `delivery` keeps ownership and
    // outlives the workers, which are joined before this function goes on to its results.
    setup.delivery = delivery->get();
    // Printed to the error stream, which keeps stdout free for the figures or the JSON document.
    if (options.serve)
        err << "simulate: the analytics service listens on " << (*delivery)->Url()
            << " (its live page at /)\n";

    // Counts and profiles are worked out for the whole run even in a shard. This gives each part
    // the same header and lets `profileOf` be indexed by the player's place in the run.
    Apportion(*shares, options.players);
    results.profiles = *shares;
    const std::vector<int> profileOf = AssignProfiles(*shares, options.seed);
    // Plain names: lambdas below capture them, which clang 14 refuses for structured bindings.
    const std::pair<int, int> slice =
        shard ? SliceOf(*shard, options.players) : std::pair{0, options.players};
    const int first = slice.first;
    const int last = slice.second;
    const auto count = static_cast<std::size_t>(last - first);
    // Sized in full before the threads start. Each worker writes only to the slots of the players
    // it drew, so the vectors never move and need no lock.
    results.played.assign(answers.size(), std::vector<PlayerFigures>(count));

    // hardware_concurrency may return 0 when the number is not known.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // More threads than players would have nothing to do: 8 cores and 3 players give 3 jobs. An
    // empty slice still gets one, which finds no work and ends.
    const int jobs =
        std::max(1, std::min<int>(options.jobs > 0 ? options.jobs : static_cast<int>(cores),
                                  static_cast<int>(std::max<std::size_t>(count, 1))));
    std::atomic<std::size_t> next{0};
    // Grows towards `total` as players leave levels; it does not count what remains.
    std::atomic<long long> levelsLeft{0};
    std::mutex failureMutex;
    std::string failure;
    auto work = [&] {
        // fetch_add gives each position to exactly one thread. Players are drawn one at a time, so
        // a thread with short runs simply takes more of them.
        for (std::size_t k; (k = next.fetch_add(1)) < count;) {
            const std::size_t index = static_cast<std::size_t>(first) + k;
            const int profile = profileOf[index];
            // The seed comes from the run's seed and the player's index in the whole run, not from
            // the thread or slice. The same seed is used under every document, so the documents
            // are compared on matching players.
            const std::uint64_t seed = PlayerSeed(options.seed, index);
            try {
                for (std::size_t d = 0; d < answers.size(); ++d)
                    results.played[d][k] = PlaySimulatedPlayer(
                        setup, answers[d], profiles[static_cast<std::size_t>(profile)], profile,
                        seed, d, {}, &levelsLeft);
            } catch (const std::exception& e) {
                // An exception that left the thread's function would terminate the process, so it
                // is caught here. Workers can fail at the same time, hence the lock; the first
                // message is kept.
                const std::lock_guard lock(failureMutex);
                if (failure.empty()) failure = e.what();
            }
        }
    };
    const auto started = std::chrono::steady_clock::now();
    // For instance, 100 players with 10 levels under 2 documents make 2000 steps for the bar.
    const long long total =
        static_cast<long long>(count) * options.levels * static_cast<long long>(answers.size());
    {
        ProgressBar progress(err, total, "player-levels");
        std::vector<std::thread> workers;
        for (int j = 0; j < jobs; ++j) workers.emplace_back(work);
        while (progress.Shown() && levelsLeft.load() < total) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            progress.Show(levelsLeft.load(), "");
        }
        for (std::thread& worker : workers) worker.join();
        if (!progress.Shown()) {
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            err << "simulate: " << count << " players x " << answers.size() << " documents x "
                << options.levels << " levels on " << jobs << " jobs in " << Fixed(seconds, 1)
                << " s\n";
        }
    }
    // The workers have been joined, so `failure` is read without the lock. The test comes before
    // any use of the results, as a failed player's slots may still hold default figures.
    if (!failure.empty()) return Fail(err, "a player's run failed: " + failure);

    // A shard stores each player's own figures and leaves the report to Merge, which sees all
    // players. `first` tells Merge where the slice belongs in the run.
    if (shard) {
        Json figures = Json::array();
        for (const auto& document : results.played) {
            Json players = Json::array();
            for (const PlayerFigures& player : document) players.push_back(PlayerJson(player));
            figures.push_back(std::move(players));
        }
        const Json part = {{"kind", "simulate-part"}, {"run", Header(results)},
                           {"shard", shard->index},   {"shards", shard->count},
                           {"first", first},          {"players_figures", std::move(figures)}};
        const fs::path file = fs::path(options.out) / PartName(*shard);
        if (!WriteFile(file, part.dump() + "\n", error)) return Fail(err, error);
        return 0;
    }
    if (!setup.delivery) return Report(options, results, out, err);
    // The summary is taken after all workers have been joined, so no player is still running.
    return Report(options, results, out, err, setup.delivery->Summary());
}

void AddSimulateCommand(CLI::App& app, int& status, std::istream& in, std::ostream& out,
                        std::ostream& err) {
    // The callback outlives this function and shares the options; the streams and `status` are
    // captured by reference and must last until parsing is done.
    auto options = std::make_shared<SimulateOptions>();
    CLI::App* simulate = app.add_subcommand(
        "simulate",
        "plays many fresh installs with the autopilot under each settings document and reports "
        "the figures their analytics records give");
    CLI::Option* players =
        simulate->add_option("--players", options->players, "players per document")
            ->check(CLI::Range(1, 10'000'000));
    CLI::Option* levels =
        simulate->add_option("--levels", options->levels, "levels each player leaves")
            ->check(CLI::Range(1, 100'000));
    CLI::Option* profiles = simulate->add_option(
        "--profiles", options->profiles,
        "profiles of content/profiles.json and their shares, NAME:SHARE,... (default casual:100)");
    CLI::Option* configs = simulate->add_option(
        "--config", options->configs,
        "a remote settings document (or an open answer); repeat it to compare several");
    CLI::Option* seed =
        simulate->add_option("--seed", options->seed, "the seed the players' seeds are drawn from");
    CLI::Option* jobs =
        simulate
            ->add_option("--jobs", options->jobs, "worker threads (default: the machine's cores)")
            ->check(CLI::Range(1, 4096));
    simulate->add_option("--out", options->out,
                         "a folder for figures.json and report.html, or for a shard's part");
    simulate->add_flag("--json", options->json, "print the figures document instead of the table");
    CLI::Option* shard = simulate->add_option(
        "--shard", options->shard,
        "K/N: play only the K-th of N slices of the players and write DIR/part-K-of-N.json "
        "(needs --out)");
    CLI::Option* merge = simulate->add_option(
        "--merge", options->merge, "part files of every shard of one run: the figures of that run");
    CLI::Option* analytics =
        simulate->add_option("--analytics", options->analytics,
                             "deliver the records to the analytics service at this address");
    simulate->add_option("--game-id", options->gameId, "the game id that service knows")
        ->needs(analytics);
    simulate
        ->add_option("--game-secret-file", options->gameSecretFile,
                     "the file whose first line is the secret that service knows (default: the "
                     "development key in nearmiss-data)")
        ->needs(analytics);
    CLI::Option* serve = simulate->add_flag(
        "--serve", options->serve,
        "deliver the records to the reference analytics service, started here on a free "
        "loopback port");
    serve->excludes(analytics);
    // A part carries figures only, and the service started here lives as long as one
    // process: a sharded run's delivery would be counted nowhere.
    for (CLI::Option* delivered : {analytics, serve}) shard->excludes(delivered);
    // The parts already fix these settings, so giving them again is refused. --out and --json stay
    // allowed, because they choose where the merged figures go.
    for (CLI::Option* option :
         {players, levels, profiles, configs, seed, jobs, shard, analytics, serve})
        merge->excludes(option);
    // These two checks sit in the callback because they join several options: --merge is content
    // with either --out or --json, which a plain `needs` on one option cannot say.
    simulate->callback([options, &status, &in, &out, &err] {
        if (!options->shard.empty() && options->out.empty()) {
            status = Fail(err, "--shard: needs --out DIR for its part");
            return;
        }
        if (!options->merge.empty() && options->out.empty() && !options->json) {
            status = Fail(err, "--merge: needs --out DIR or --json");
            return;
        }
        status = RunSimulate(*options, in, out, err);
    });
}

}  // namespace cli
