/*
 * Runs the simulate subcommand: AddSimulateCommand declares the options, and its callback hands
 * them to RunSimulate and stores the status. A run settles what can fail early (profiles, shard,
 * documents, ad and store settings, output folder, delivery), then plays each player of its slice
 * under each document on worker threads, and at the end writes a part or reports the figures. A
 * merge plays nothing and joins the ordinary path at Report. The workers share the results, where
 * each play fills a slot of its own, and one atomic level counter.
 */
#include "apps/nearmiss/simulate/SimulateCommand.h"

#include "apps/nearmiss/common/ArgumentChecks.h"
#include "apps/nearmiss/common/CommandWorld.h"
#include "apps/nearmiss/common/DocumentFile.h"
#include "apps/nearmiss/common/HelpFooter.h"
#include "apps/nearmiss/common/OpenAnswer.h"
#include "apps/nearmiss/common/SecretFile.h"
#include "apps/nearmiss/common/SimulatedSettings.h"
#include "apps/nearmiss/simulate/FiguresTable.h"
#include "apps/nearmiss/simulate/PlayerPool.h"
#include "apps/nearmiss/simulate/ProfileShares.h"
#include "apps/nearmiss/simulate/SimulateDelivery.h"
#include "apps/nearmiss/simulate/SimulateFigures.h"
#include "apps/nearmiss/simulate/SimulateHtml.h"
#include "apps/nearmiss/simulate/SimulateParts.h"
#include "apps/nearmiss/simulate/SimulatedPlayer.h"
#include "engine/Quote.h"
#include "platform/Sha256.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <variant>

namespace cli {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using engine::Quote;

// Returns the failure status so that a caller can print and leave in one statement; the callback
// stores the same value, and the help footer documents it.
int Fail(std::ostream& err, const std::string& message) {
    err << "nearmiss: " << message << "\n";
    return 2;
}

// Replaces whatever the file held. Binary mode keeps each "\n" one byte on every platform, and
// `error` is set only on failure.
bool WriteFile(const fs::path& file, const std::string& text, std::string& error) {
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream << text;
    // Closed before the test, because buffered text may reach the disk only now; a full disk would
    // otherwise pass for success.
    stream.close();
    if (!stream) {
        error = "cannot write " + Quote(file.string());
        return false;
    }
    return true;
}

// These names serve both the check before the run and the writing after it, so the files tried are
// the files written.
constexpr const char* kFigures = "figures.json";
constexpr const char* kReport = "report.html";

// Whether the files `names` can be written in the folder `dir`, made if need
// be: each is opened as its writing will open it and left as it was, so that
// a run that could not keep its figures fails before it plays.
bool CanWriteOut(const std::string& dir, const std::vector<std::string>& names,
                 std::string& error) {
    // A folder that already exists is no error here. The is_directory test also refuses a path
    // that is taken by something other than a folder.
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) {
        error = "--out: cannot make the folder " + Quote(dir);
        return false;
    }
    for (const std::string& name : names) {
        const fs::path file = fs::path(dir) / name;
        // symlink_status looks at the link and not at its target, so a link that points nowhere
        // counts as existing and is not removed below.
        const bool existed = fs::exists(fs::symlink_status(file, ec));
        // Append mode creates a missing file but does not cut an existing one, as the real writing
        // does. The temporary stream is closed by the end of this statement, before the file may
        // be removed.
        const bool opened = std::ofstream(file, std::ios::binary | std::ios::app).is_open();
        // Only a file this check created is removed, so a run that fails later leaves no empty
        // figures behind.
        if (!existed) fs::remove(file, ec);
        if (!opened) {
            error = "--out: cannot write " + Quote(file.string());
            return false;
        }
    }
    return true;
}

// The figures on stdout (a table, or the document with --json), and in --out;
// what became of the records when they were delivered, after them on stdout.
int Report(const SimulateOptions& options, const SimulateResults& results, std::ostream& out,
           std::ostream& err, const std::optional<Json>& delivery = std::nullopt) {
    // The files and stdout are all made from this one document, so they cannot disagree.
    const Json figures = FiguresDocument(results);
    std::string error;
    if (!options.out.empty()) {
        // Files come before stdout: if one fails, nothing is printed. The two are written in
        // order, so figures.json stays in place when only report.html fails.
        if (!WriteFile(fs::path(options.out) / kFigures, figures.dump(2) + "\n", error) ||
            !WriteFile(fs::path(options.out) / kReport, SimulateHtml(figures), error))
            return Fail(err, error);
    }
    if (options.json) {
        // The delivery is added to a copy after the files are written; it appears on stdout and
        // not in figures.json.
        Json shown = figures;
        if (delivery) shown["delivery"] = *delivery;
        out << shown.dump(2) << "\n";
    } else {
        PrintFiguresTable(figures, out);
        if (delivery) out << "\n" << SimulateDelivery::Line(*delivery) << "\n";
    }
    return 0;
}

// Where the records go, when they are to be delivered; none, with `error`
// set, when they cannot be.
std::optional<std::unique_ptr<SimulateDelivery>> StartDelivery(const SimulateOptions& options,
                                                               std::string& error) {
    // The result has three states: an empty optional is a failure with `error` set, a null pointer
    // inside it means that no delivery was asked for, and a non-null one is the delivery to use. A
    // caller must test the optional before the pointer.
    if (options.serve) {
        auto served = SimulateDelivery::Serve(error);
        if (!served) return std::nullopt;
        return served;
    }
    // Success without a delivery: the optional is engaged and its pointer is null, which
    // RunSimulate passes on as a null setup.delivery.
    if (options.analytics.empty()) return std::unique_ptr<SimulateDelivery>();
    std::optional<std::string> address = AnalyticsAddress(options.analytics, error);
    if (!address) return std::nullopt;
    // The address has been accepted by now, so a bad address is reported without reading the
    // secret's file.
    std::optional<std::string> secret =
        ReadGameSecret(options.gameSecretFile, kDefaultDataFolder, error);
    if (!secret) return std::nullopt;
    return std::make_unique<SimulateDelivery>(std::move(*address), options.gameId,
                                              std::move(*secret));
}

// The output folder is tried before the parts are read. Players, levels, seed and profiles come
// from the merged results and not from the options, which is why --merge excludes the options that
// set them.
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
    // Handled before the test for settings documents, since a merge has none; that is also why
    // --config is tested here and not declared as required.
    if (!options.merge.empty()) return Merge(options, out, err);
    std::string error;
    if (options.configs.empty())
        return Fail(err, "--config: at least one settings document is needed");
    std::optional<std::vector<ProfileShare>> shares = ParseProfiles(options.profiles, error);
    if (!shares) return Fail(err, error);
    std::vector<sim::PlayerProfile> profiles;
    // Taken by reference because the digest is stored in the share, which is later copied into the
    // results. `profiles` grows in step with `shares`, so one index picks the same profile in
    // both.
    for (ProfileShare& share : *shares) {
        sim::LoadedProfile loaded =
            sim::LoadPlayerProfile(ContentDir() / "profiles.json", share.name);
        if (!loaded.profile) return Fail(err, "--profiles: " + loaded.error);
        // Taken over this profile's loaded values and not over the bytes of profiles.json.
        share.digest = platform::Sha256(loaded.profile->Values().dump());
        profiles.push_back(*loaded.profile);
    }
    std::optional<Shard> shard;
    // ParseShard runs only when --shard was given; otherwise `shard` stays empty, which means the
    // whole run below.
    if (!options.shard.empty() && !(shard = ParseShard(options.shard, error)))
        return Fail(err, error);
    SimulateResults results;
    results.players = options.players;
    results.levels = options.levels;
    results.seed = options.seed;
    std::vector<std::string> answers;
    // The digests, answers and names each gain one entry per turn, so document d has the same
    // index in all of them. The first --config becomes index 0, the one the others are compared
    // with.
    for (const std::string& config : options.configs) {
        std::optional<std::string> text = ReadDocumentFile(config, in, error);
        if (!text) return Fail(err, error);
        // Digests the text as it was read, before it is turned into an open answer.
        results.documentDigests.push_back(platform::Sha256(*text));
        auto answer = BuildOpenAnswer(text, false);
        if (auto* failure = std::get_if<NotADocument>(&answer))
            return Fail(err, SourceName(config) + ": " + failure->message);
        answers.push_back(std::move(std::get<std::string>(answer)));
        // Only the file name is kept: "settings/A.json" is reported as "A.json", while "-" stays
        // as it is.
        results.documents.push_back(config == "-" ? "-" : fs::path(config).filename().string());
    }
    // Filled completely before the workers start, because all plays are given this same object.
    PlayerWorldSetup setup;
    setup.levels = options.levels;
    std::optional<platform::SimulatedAdSettings> ads = LoadAdSettings({}, std::nullopt, error);
    if (!ads) return Fail(err, error);
    std::optional<platform::SimulatedStoreSettings> store = LoadStoreSettings({}, error);
    if (!store) return Fail(err, error);
    setup.ads = std::move(*ads);
    setup.store = std::move(*store);
    // Names exactly what this run will write: a shard's single part, or the two report files.
    const std::vector<std::string> written =
        shard ? std::vector{PartName(*shard)} : std::vector<std::string>{kFigures, kReport};
    if (!options.out.empty() && !CanWriteOut(options.out, written, error)) return Fail(err, error);
    // Left until the other checks have passed, so a bad argument or folder does not first start a
    // service that must be taken down again.
    std::optional<std::unique_ptr<SimulateDelivery>> delivery = StartDelivery(options, error);
    if (!delivery) return Fail(err, error);
    // A borrowed pointer: `delivery` keeps ownership and must outlive the workers and the call to
    // Summary.
    setup.delivery = delivery->get();
    // Goes to err, so that stdout still holds a single JSON document under --json.
    if (options.serve)
        err << "simulate: the analytics service listens on " << (*delivery)->Url()
            << " (its live page at /)\n";

    // Worked out for the whole run even when only a slice is played: each shard passes the same
    // shares, player count and seed, so a player's profile does not depend on the shard. The copy
    // into the results comes after Apportion, which is given the shares to fill in.
    Apportion(*shares, options.players);
    results.profiles = *shares;
    const std::vector<int> profileOf = AssignProfiles(*shares, options.seed);
    // Plain names: lambdas below capture them, which clang 14 refuses for structured bindings.
    const std::pair<int, int> slice =
        shard ? SliceOf(*shard, options.players) : std::pair{0, options.players};
    // Player numbers run from `first` up to but not including `last`. A slice of {250, 500} gives
    // a count of 250, and without a shard the range is 0 to options.players.
    const int first = slice.first;
    const int last = slice.second;
    const auto count = static_cast<std::size_t>(last - first);
    // Sized before the workers start: each play assigns its own element [d][k] and the vectors do
    // not grow, so the workers need no lock here. The second index is the place in the slice, not
    // the player's number in the run.
    results.played.assign(answers.size(), std::vector<PlayerFigures>(count));

    const int jobs = WorkerCount(options.jobs, count);
    // Atomic because the plays on all threads are given its address, while PlayOnWorkers receives
    // it next to `total`.
    std::atomic<long long> levelsLeft{0};
    // The first factor is widened so that the whole product is computed as long long. 1000
    // players, 100 levels and 2 documents make 200000.
    const long long total =
        static_cast<long long>(count) * options.levels * static_cast<long long>(answers.size());
    const std::string failure = PlayOnWorkers(
        count, jobs,
        [&](std::size_t k) {
            // Turns the place in the slice into the number in the whole run: with first = 250, k =
            // 3 is player 253. Profile and seed follow from that number, so a player is the same
            // one with or without shards.
            const std::size_t index = static_cast<std::size_t>(first) + k;
            const int profile = profileOf[index];
            const std::uint64_t seed = PlayerSeed(options.seed, index);
            // One player goes through all documents with the same profile and seed. The comparison
            // of documents relies on this, as it subtracts figures player by player.
            for (std::size_t d = 0; d < answers.size(); ++d)
                results.played[d][k] = PlaySimulatedPlayer(
                    setup, answers[d], profiles[static_cast<std::size_t>(profile)], profile, seed,
                    d, {}, &levelsLeft);
        },
        levelsLeft, total,
        std::to_string(count) + " players x " + std::to_string(answers.size()) + " documents x " +
            std::to_string(options.levels) + " levels",
        err);
    // One failed play ends the command before anything is written, since slots of `results` may
    // still be unfilled.
    if (!failure.empty()) return Fail(err, "a player's run failed: " + failure);

    // A shard writes its part and prints no figures. The callback has already insisted on --out,
    // so the path below lies in a folder that was tried before the run.
    if (shard) {
        const fs::path file = fs::path(options.out) / PartName(*shard);
        if (!WriteFile(file, PartDocument(results, *shard).dump() + "\n", error))
            return Fail(err, error);
        return 0;
    }
    // The workers have finished by now, so Summary reads final counts.
    if (!setup.delivery) return Report(options, results, out, err);
    return Report(options, results, out, err, setup.delivery->Summary());
}

// The callback runs later, while the command line is parsed. `status` and the streams are captured
// by reference, so they must outlive `app`'s parsing.
void AddSimulateCommand(CLI::App& app, int& status, std::istream& in, std::ostream& out,
                        std::ostream& err) {
    // Shared because the parser writes into these fields and the callback reads them after this
    // function has returned; the callback's copy of the pointer keeps them alive.
    auto options = std::make_shared<SimulateOptions>();
    CLI::App* simulate = app.add_subcommand(
        "simulate",
        "plays many fresh installs with the autopilot under each settings document and reports "
        "the figures their analytics records give");
    // The option pointers are kept for the exclusions below. --out and --json need none, since
    // they go with every kind of run.
    CLI::Option* players =
        simulate->add_option("--players", options->players, "players per document")
            ->check(WholeNumberIn(1, kMaxPlayers));
    CLI::Option* levels =
        simulate->add_option("--levels", options->levels, "levels each player leaves")
            ->check(WholeNumberIn(1, kMaxLevels));
    CLI::Option* profiles =
        simulate->add_option("--profiles", options->profiles,
                             "profiles of content/profiles.json and their shares, NAME:SHARE,...");
    CLI::Option* configs = simulate->add_option(
        "--config", options->configs,
        "a remote settings document (or an open answer); repeat it to compare several");
    CLI::Option* seed =
        simulate->add_option("--seed", options->seed, "the seed the players' seeds are drawn from")
            ->check(SeedNumber());
    CLI::Option* jobs =
        simulate
            ->add_option("--jobs", options->jobs, "worker threads (default: the machine's cores)")
            ->check(WholeNumberIn(1, 4096))
            ->default_str("");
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
    // An id, like a secret file, has meaning only for a service named by --analytics, so the
    // parser refuses either without it.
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
    // StartDelivery looks at --serve first and would ignore the address if both were given.
    serve->excludes(analytics);
    // A part carries figures only, and the service started here lives as long as one
    // process: a sharded run's delivery would be counted nowhere.
    for (CLI::Option* delivered : {analytics, serve}) shard->excludes(delivered);
    // Whatever shapes the playing is refused beside --merge. The id and the secret file need no
    // entry, because they require --analytics, which is listed.
    for (CLI::Option* option :
         {players, levels, profiles, configs, seed, jobs, shard, analytics, serve})
        merge->excludes(option);
    SetHelpFooter(
        *simulate,
        {{0, "the figures were reported"},
         {2,
          "a bad argument, a file that cannot be used, a part refused, or a player's run that "
          "failed"}},
        {"nearmiss simulate --players 300 --levels 100 --config A.json --config B.json",
         "nearmiss simulate --players 1000 --levels 100 --profiles casual:70,perfect:30 "
         "--config A.json --out report",
         "nearmiss simulate --players 1000 --config A.json --shard 1/4 --out parts",
         "nearmiss simulate --merge parts/part-*.json --out report"});
    // These checks involve several options together, so they wait until parsing has filled them
    // all.
    simulate->callback([options, &status, &in, &out, &err] {
        // With an empty folder RunSimulate would skip its check of the output and put the part in
        // the current directory.
        if (!options->shard.empty() && options->out.empty()) {
            status = Fail(err, "--shard: needs --out DIR for its part");
            return;
        }
        // With --out alone a merge still prints the table; with --json alone it prints the
        // document and writes no file.
        if (!options->merge.empty() && options->out.empty() && !options->json) {
            status = Fail(err, "--merge: needs --out DIR or --json");
            return;
        }
        status = RunSimulate(*options, in, out, err);
    });
}

}  // namespace cli
