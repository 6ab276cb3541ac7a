#include "apps/nearmiss/simulate/SimulateCommand.h"

#include "apps/nearmiss/common/ArgumentChecks.h"
#include "apps/nearmiss/common/CommandWorld.h"
#include "apps/nearmiss/common/DocumentFile.h"
#include "apps/nearmiss/common/OpenAnswer.h"
#include "apps/nearmiss/common/ProgressBar.h"
#include "apps/nearmiss/common/SecretFile.h"
#include "apps/nearmiss/common/SimulatedSettings.h"
#include "apps/nearmiss/common/TextTable.h"
#include "apps/nearmiss/simulate/SimulateDelivery.h"
#include "apps/nearmiss/simulate/SimulateFigures.h"
#include "apps/nearmiss/simulate/SimulateHtml.h"
#include "apps/nearmiss/simulate/SimulateParts.h"
#include "apps/nearmiss/simulate/SimulatedPlayer.h"
#include "engine/Quote.h"
#include "platform/Sha256.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <variant>

namespace cli {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using engine::Quote;

int Fail(std::ostream& err, const std::string& message) {
    err << "nearmiss: " << message << "\n";
    return 2;
}

bool ParseInt(std::string_view text, long long& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// "casual:70,perfect:30", each share a whole number above 0 and each name once.
std::optional<std::vector<ProfileShare>> ParseProfiles(std::string_view text, std::string& error) {
    std::vector<ProfileShare> shares;
    while (true) {
        const std::string_view item = text.substr(0, text.find(','));
        const auto colon = item.find(':');
        long long share = 0;
        if (colon == std::string_view::npos || colon == 0 ||
            !ParseInt(item.substr(colon + 1), share) || share < 1 || share > kMaxShare) {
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
        shares.push_back({name, static_cast<int>(share), 0, {}});
        if (item.size() == text.size()) break;
        text.remove_prefix(item.size() + 1);
    }
    return shares;
}

std::optional<Shard> ParseShard(std::string_view text, std::string& error) {
    const auto slash = text.find('/');
    long long k = 0;
    long long n = 0;
    if (slash == std::string_view::npos || !ParseInt(text.substr(0, slash), k) ||
        !ParseInt(text.substr(slash + 1), n) || n < 1 || n > kMaxShards || k < 1 || k > n) {
        error = "--shard: " + Quote(std::string(text)) + " is not K/N with 1 <= K <= N";
        return std::nullopt;
    }
    return Shard{static_cast<int>(k), static_cast<int>(n)};
}

bool WriteFile(const fs::path& file, const std::string& text, std::string& error) {
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream << text;
    stream.close();
    if (!stream) {
        error = "cannot write " + Quote(file.string());
        return false;
    }
    return true;
}

constexpr const char* kFigures = "figures.json";
constexpr const char* kReport = "report.html";

// Whether the files `names` can be written in the folder `dir`, made if need
// be: each is opened as its writing will open it and left as it was, so that
// a run that could not keep its figures fails before it plays.
bool CanWriteOut(const std::string& dir, const std::vector<std::string>& names,
                 std::string& error) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) {
        error = "--out: cannot make the folder " + Quote(dir);
        return false;
    }
    for (const std::string& name : names) {
        const fs::path file = fs::path(dir) / name;
        const bool existed = fs::exists(fs::symlink_status(file, ec));
        const bool opened = std::ofstream(file, std::ios::binary | std::ios::app).is_open();
        if (!existed) fs::remove(file, ec);
        if (!opened) {
            error = "--out: cannot write " + Quote(file.string());
            return false;
        }
    }
    return true;
}

std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string Signed(double value, int decimals) {
    return (value >= 0 ? "+" : "") + Fixed(value, decimals);
}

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
    if (!options.out.empty()) {
        if (!WriteFile(fs::path(options.out) / kFigures, figures.dump(2) + "\n", error) ||
            !WriteFile(fs::path(options.out) / kReport, SimulateHtml(figures), error))
            return Fail(err, error);
    }
    if (options.json) {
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
    if (options.analytics.empty()) return std::unique_ptr<SimulateDelivery>();
    std::optional<std::string> address = AnalyticsAddress(options.analytics, error);
    if (!address) return std::nullopt;
    std::optional<std::string> secret =
        ReadGameSecret(options.gameSecretFile, kDefaultDataFolder, error);
    if (!secret) return std::nullopt;
    return std::make_unique<SimulateDelivery>(std::move(*address), options.gameId,
                                              std::move(*secret));
}

int Merge(const SimulateOptions& options, std::ostream& out, std::ostream& err) {
    std::string error;
    if (!options.out.empty() && !CanWriteOut(options.out, {kFigures, kReport}, error))
        return Fail(err, error);
    std::optional<SimulateResults> results = MergeParts(options.merge, error);
    if (!results) return Fail(err, error);
    return Report(options, *results, out, err);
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
    std::vector<sim::PlayerProfile> profiles;
    for (ProfileShare& share : *shares) {
        sim::LoadedProfile loaded =
            sim::LoadPlayerProfile(ContentDir() / "profiles.json", share.name);
        if (!loaded.profile) return Fail(err, "--profiles: " + loaded.error);
        share.digest = platform::Sha256(loaded.profile->Values().dump());
        profiles.push_back(*loaded.profile);
    }
    std::optional<Shard> shard;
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
        results.documentDigests.push_back(platform::Sha256(*text));
        auto answer = BuildOpenAnswer(text, false);
        if (auto* failure = std::get_if<NotADocument>(&answer))
            return Fail(err, SourceName(config) + ": " + failure->message);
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
    const std::vector<std::string> written =
        shard ? std::vector{PartName(*shard)} : std::vector<std::string>{kFigures, kReport};
    if (!options.out.empty() && !CanWriteOut(options.out, written, error)) return Fail(err, error);
    std::optional<std::unique_ptr<SimulateDelivery>> delivery = StartDelivery(options, error);
    if (!delivery) return Fail(err, error);
    setup.delivery = delivery->get();
    if (options.serve)
        err << "simulate: the analytics service listens on " << (*delivery)->Url()
            << " (its live page at /)\n";

    Apportion(*shares, options.players);
    results.profiles = *shares;
    const std::vector<int> profileOf = AssignProfiles(*shares, options.seed);
    // Plain names: lambdas below capture them, which clang 14 refuses for structured bindings.
    const std::pair<int, int> slice =
        shard ? SliceOf(*shard, options.players) : std::pair{0, options.players};
    const int first = slice.first;
    const int last = slice.second;
    const auto count = static_cast<std::size_t>(last - first);
    results.played.assign(answers.size(), std::vector<PlayerFigures>(count));

    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const int jobs =
        std::max(1, std::min<int>(options.jobs > 0 ? options.jobs : static_cast<int>(cores),
                                  static_cast<int>(std::max<std::size_t>(count, 1))));
    std::atomic<std::size_t> next{0};
    std::atomic<long long> levelsLeft{0};
    std::mutex failureMutex;
    std::string failure;
    auto work = [&] {
        for (std::size_t k; (k = next.fetch_add(1)) < count;) {
            const std::size_t index = static_cast<std::size_t>(first) + k;
            const int profile = profileOf[index];
            const std::uint64_t seed = PlayerSeed(options.seed, index);
            try {
                for (std::size_t d = 0; d < answers.size(); ++d)
                    results.played[d][k] = PlaySimulatedPlayer(
                        setup, answers[d], profiles[static_cast<std::size_t>(profile)], profile,
                        seed, d, {}, &levelsLeft);
            } catch (const std::exception& e) {
                const std::lock_guard lock(failureMutex);
                if (failure.empty()) failure = e.what();
            }
        }
    };
    const auto started = std::chrono::steady_clock::now();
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
    if (!failure.empty()) return Fail(err, "a player's run failed: " + failure);

    if (shard) {
        const fs::path file = fs::path(options.out) / PartName(*shard);
        if (!WriteFile(file, PartDocument(results, *shard).dump() + "\n", error))
            return Fail(err, error);
        return 0;
    }
    if (!setup.delivery) return Report(options, results, out, err);
    return Report(options, results, out, err, setup.delivery->Summary());
}

void AddSimulateCommand(CLI::App& app, int& status, std::istream& in, std::ostream& out,
                        std::ostream& err) {
    auto options = std::make_shared<SimulateOptions>();
    CLI::App* simulate = app.add_subcommand(
        "simulate",
        "plays many fresh installs with the autopilot under each settings document and reports "
        "the figures their analytics records give");
    CLI::Option* players =
        simulate->add_option("--players", options->players, "players per document")
            ->check(CLI::Range(1, kMaxPlayers));
    CLI::Option* levels =
        simulate->add_option("--levels", options->levels, "levels each player leaves")
            ->check(CLI::Range(1, kMaxLevels));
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
    for (CLI::Option* option :
         {players, levels, profiles, configs, seed, jobs, shard, analytics, serve})
        merge->excludes(option);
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
