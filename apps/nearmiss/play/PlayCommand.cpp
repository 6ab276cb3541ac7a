/*
 * Declares the play subcommand and runs it. A run first reads and checks its inputs, then builds
 * the world, points its analytics somewhere, attaches the watchers that report on it, plays, and
 * closes. The watchers share one report and one summary, which is printed after closing because
 * some of its figures exist only then. The exit status comes from how the run ended and, if it
 * ended normally, from what became of its records.
 */
#include "apps/nearmiss/play/PlayCommand.h"

#include "apps/nearmiss/common/ArgumentChecks.h"
#include "apps/nearmiss/common/DocumentFile.h"
#include "apps/nearmiss/common/GameIdentity.h"
#include "apps/nearmiss/common/HelpFooter.h"
#include "apps/nearmiss/common/InterruptScope.h"
#include "apps/nearmiss/common/OpenAnswer.h"
#include "apps/nearmiss/common/PlayerRun.h"
#include "apps/nearmiss/common/SecretFile.h"
#include "apps/nearmiss/common/SimulatedSettings.h"
#include "apps/nearmiss/play/AdWatch.h"
#include "apps/nearmiss/play/AnalyticsTarget.h"
#include "apps/nearmiss/play/DeliveryWatch.h"
#include "apps/nearmiss/play/FreshStart.h"
#include "apps/nearmiss/play/PlayProgress.h"
#include "apps/nearmiss/play/PlayReport.h"
#include "apps/nearmiss/play/PurchaseWatch.h"
#include "apps/nearmiss/play/PushWatch.h"
#include "apps/nearmiss/play/ServiceWaitPacer.h"
#include "apps/nearmiss/play/ShopWatch.h"
#include "apps/nearmiss/play/TimelineWatch.h"
#include "engine/Quote.h"
#include "engine/Time.h"
#include "platform/simulated/PushDeviceFile.h"
#include "sim/PlayerProfile.h"

#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <variant>

namespace cli {

namespace {

using engine::Quote;

// For runs that cannot begin: 2 is the status the help gives for bad arguments and unusable files.
int Fail(std::ostream& err, const std::string& message) {
    err << "nearmiss: " << message << "\n";
    return 2;
}

// Only a device that allowed the game's notifications gets one to press,
// which a new install has not: why `--push-open` cannot be, or empty.
std::string PushOpenRefusal(const PlayOptions& options) {
    if (options.pushOpen.empty()) return {};
    std::string device = "a new install";
    // With --fresh the kept device file is about to be removed, so a permission in it does not
    // count and the file is not even read.
    if (!options.fresh) {
        const platform::ReadPushDevice kept = platform::ReadPushDeviceFile(
            std::filesystem::path(options.data) / platform::PushDeviceFile::kName);
        // A missing or unreadable device file is treated like one that has not allowed
        // notifications.
        if (kept.device && platform::AllowsNotifications(kept.device->permission)) return {};
        device = "the device of " + Quote(options.data);
    }
    return "--push-open: " + device +
           " has not allowed the game's notifications, so none can launch it; a run whose "
           "player allows them (--push grant) comes first";
}

}  // namespace

// The order of the local objects matters, as they are destroyed in reverse: the watchers go before
// the run they follow, and the run before the analytics service its world talks to.
int RunPlay(const PlayOptions& options, std::istream& in, std::ostream& out, std::ostream& err) {
    std::string error;
    sim::LoadedProfile loaded =
        sim::LoadPlayerProfile(ContentDir() / "profiles.json", options.profile);
    if (!loaded.profile) return Fail(err, loaded.error);
    std::optional<std::string> address;
    // Left out, the option leaves address unset, which StartAnalytics takes as no other service;
    // an address that cannot be used ends the run here instead of falling back.
    if (!options.analytics.empty() && !(address = AnalyticsAddress(options.analytics, error)))
        return Fail(err, error);
    std::optional<std::string> secret;
    if (!options.gameSecretFile.empty()) {
        secret = ReadSecretFile(options.gameSecretFile, error);
        if (!secret) return Fail(err, error);
    }
    std::optional<std::string> remote;
    if (!options.remoteConfig.empty()) {
        remote = ReadDocumentFile(options.remoteConfig, in, error);
        if (!remote) return Fail(err, error);
    }
    // Built even without a document, since --consent alone also shapes what the service answers.
    auto answer = BuildOpenAnswer(remote, options.consent);
    // The std::get further down relies on the failure being ruled out here.
    if (auto* failure = std::get_if<NotADocument>(&answer))
        return Fail(err, SourceName(options.remoteConfig) + ": " + failure->message);
    std::optional<platform::SimulatedAdSettings> ads =
        LoadAdSettings(options.adsFile, options.adFill, error);
    if (!ads) return Fail(err, error);
    std::optional<platform::SimulatedStoreSettings> store =
        LoadStoreSettings(options.storeFile, error);
    if (!store) return Fail(err, error);
    if (std::string refusal = PushOpenRefusal(options); !refusal.empty()) return Fail(err, refusal);
    // The last of the input checks, because it is the one that removes files: a mistyped option or
    // an unusable settings file must be refused before the player's progress is gone.
    if (options.fresh && !EmptyGameFiles(options.data, error)) return Fail(err, error);

    // Declared before the world, so it is still in place while the world is torn down.
    InterruptScope interrupts;
    // Outlives the run's world.
    AnalyticsTarget analytics;
    WorldSetup setup;
    setup.dataFolder = options.data;
    setup.ads = std::move(*ads);
    setup.store = std::move(store);
    setup.push = PushAnswer(options.push, *loaded.profile, options.seed);
    PlayerRun run(std::move(setup), *loaded.profile, options.seed);
    engine::Engine& world = run.World();
    platform::HostPlatform& host = run.Host();
    // The machine's clock: timeouts and retry back-off count real seconds
    // however fast the frames go.
    world.Time().SetWallClockSource([] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    });
    if (!run.HasBuildList()) return Fail(err, "the game's build list cannot be read");
    // This has to happen before Play, so that the open request already goes to the chosen target.
    // The answer's text is moved away and must not be used afterwards.
    analytics =
        StartAnalytics(world, options, address, std::move(std::get<std::string>(answer)), err);
    // Offline nothing can answer: the start waits on the game's clock alone,
    // and quitting has no answer to wait for.
    if (!analytics.answerable && host.http) host.http->SetShutdownWait(0);
    // The identity another service knows, there before the core wakes.
    if (!options.gameId.empty() || secret) {
        // Each part is replaced on its own: --game-id without a secret file leaves the secret as
        // it was, and the reverse.
        ProvideIdentity(world, [&](VelmoraSDK::VelmoraSettings& identity) {
            if (!options.gameId.empty()) identity.GameID = options.gameId;
            if (secret) identity.GameSecret = *secret;
        });
    }

    // The report and the summary come before the watchers, which keep references to them and must
    // not outlive them.
    PlayReport report(out, options.json);
    PlaySummary summary;
    PlayProgress progress(err, run, options.levels, report, summary);
    TimelineWatch timeline(world, report, summary);
    // Only the service inside the program has a store to read. With another service, or offline,
    // the pointer is null and delivered counts accepted posts instead.
    DeliveryWatch delivery(host, analytics.embedded ? &analytics.embedded->Store() : nullptr,
                           report, summary);
    AdWatch adWatch(world, report, summary.ads, host.ads.get());
    PurchaseWatch purchaseWatch(world, report, summary);
    ShopWatch shopWatch(world, report, summary);
    PushWatch pushWatch(world, report, summary);
    ServiceWaitPacer pacer(world);
    // The progress first, whose clock stops before the deliveries are counted.
    for (RunWatcher* watcher : std::initializer_list<RunWatcher*>{
             &progress, &timeline, &delivery, &adWatch, &purchaseWatch, &shopWatch, &pushWatch})
        run.Watch(*watcher);
    // Left out offline, where there is no service to wait for.
    if (analytics.answerable) run.Watch(pacer);
    // A press on a notification that launches the game: reported once the push service starts.
    if (!options.pushOpen.empty())
        host.push->OpenThroughNotification({options.pushOpen, "", "Your car is waiting for you."});

    int status = 0;
    // The callback lets the loop notice Ctrl-C and return, so that the code below can still close
    // the run and print the summary.
    const RunEnd end = run.Play(options.levels, [&] { return interrupts.Interrupted(); });
    // The progress display writes to the same stream as the messages below, so it is cleared
    // before they are printed.
    progress.Clear();
    // Every end but Levels sets both the summary's reason and a status other than 0. A new kind of
    // end must do the same, or it would pass for a completed run.
    switch (end) {
        case RunEnd::Levels:
            break;
        case RunEnd::Interrupted:
            summary.stopped = "interrupted";
            // 128 plus 2, the number of SIGINT: the shell's convention for a program ended by
            // Ctrl-C.
            status = 130;
            break;
        case RunEnd::UpdateRequired:
            err << "nearmiss: the game shows the update prompt: the service asks for version "
                << Quote(run.RequiredVersion()) << " or later, this build is "
                << Quote(host.device->ApplicationVersion()) << "; the game cannot start\n";
            summary.stopped = "update required";
            status = kUpdateRequired;
            break;
        case RunEnd::Stalled:
            err << "nearmiss: the run is stuck: no level was left in " << kStallSeconds
                << " s of game time\n";
            summary.stopped = "stalled";
            status = 1;
            break;
    }
    // Closing lets the watchers add the deliveries, the impressions and the revenue to the
    // summary, so it must come before the summary is printed.
    run.Close();
    report.Summary(summary);
    report.EndFrame();
    // How the run ended outranks its records: an interrupted run returns 130 even if some were
    // lost. After a normal end, 5 refused and 1 lost gives kRecordsLost; 5 refused with none lost
    // or delivered gives kRecordsRefused; 5 refused and 3 delivered gives 0, as the service
    // evidently knows the game.
    if (status != 0) return status;
    if (summary.lost > 0) return kRecordsLost;
    return summary.refused > 0 && summary.delivered == 0 ? kRecordsRefused : 0;
}

void AddPlayCommand(CLI::App& app, int& status, std::istream& in, std::ostream& out,
                    std::ostream& err) {
    // The parser writes into these fields long after this function has returned, so they live on
    // the heap, and the callbacks below share ownership of them.
    auto options = std::make_shared<PlayOptions>();
    CLI::App* play = app.add_subcommand(
        "play", "plays the game headless from its first scene with an autopilot player");
    play->add_option("--levels", options->levels, "levels to play before stopping")
        ->check(WholeNumberIn(1, 1'000'000));
    play->add_option("--seed", options->seed, "the seed of the player's and the game's draws")
        ->check(SeedNumber());
    play->add_option("--profile", options->profile, "the player profile (content/profiles.json)");
    play->add_option("--data", options->data, "the data folder that keeps the player's progress")
        ->check(FolderPath());
    play->add_flag("--fresh", options->fresh, "start from a new install (empties the data folder)");
    CLI::Option* remote = play->add_option(
        "--remote-config", options->remoteConfig,
        "a remote settings document or an open answer, as the service's open answer");
    CLI::Option* analytics = play->add_option(
        "--analytics", options->analytics,
        "the address of another analytics service instead of the one inside the program");
    // The identity is for another service to recognise, so the parser refuses it without
    // --analytics.
    play->add_option("--game-id", options->gameId, "the game id the other service knows")
        ->needs(analytics);
    // Taking a file name keeps the secret itself out of the shell's history and the process list.
    play->add_option("--game-secret-file", options->gameSecretFile,
                     "the file whose first line is the secret the other service knows")
        ->needs(analytics);
    CLI::Option* offline =
        play->add_flag("--offline", options->offline,
                       "no analytics service: the start waits for an answer that never comes");
    // Exclusion works both ways in CLI11, so stating it on one of the two options is enough.
    offline->excludes(analytics);
    CLI::Option* consent =
        play->add_flag("--consent", options->consent,
                       "the service asks for the player's consent, which the autopilot gives");
    CLI::Option* banned =
        play->add_flag("--iap-banned", options->iapBanned,
                       "the service inside the program bars this player's purchases");
    // These three decide how the service inside the program answers. With another service or none
    // they would do nothing, so --consent with --offline, for example, is refused rather than
    // ignored.
    for (CLI::Option* served : {remote, consent, banned})
        served->excludes(analytics)->excludes(offline);
    play->add_flag("--json", options->json, "one JSON object per line instead of the timeline");
    // The check runs only on a value that was given; left out, the text stays empty and PushAnswer
    // draws the answer from the profile.
    play->add_option("--push", options->push,
                     "how the player answers the push prompt (default: by the profile)")
        ->check(CLI::IsMember({"grant", "deny", "ignore"}));
    play->add_option("--push-open", options->pushOpen,
                     "the title of a notification whose press launches the game");
    play->add_option(
        "--store", options->storeFile,
        "the simulated store's settings and catalogue (default: content/products.json)");
    play->add_option("--ads", options->adsFile,
                     "the simulated ad network's settings (default: content/ads.json)");
    // A share of 0 is a value in its own right, unlike leaving the option out, which keeps the
    // share from the settings.
    CLI::Option* fill =
        play->add_option("--ad-fill", options->adFill, "the share of ad loads that find an ad")
            ->check(NumberIn(0.0, 1.0));
    // Means the same as --ad-fill 0, and the two exclude each other so that no command line can
    // give two shares.
    play->add_flag_callback(
            "--no-ad-fill", [options] { options->adFill = 0.0; }, "no ad load finds an ad")
        ->excludes(fill);
    // These numbers repeat by hand what RunPlay returns, and the stall time repeats kStallSeconds,
    // so a change there must be made here too.
    SetHelpFooter(
        *play,
        {{0, "the levels were played"},
         {1, "no level was left in 600 s of game time"},
         {2, "a bad argument, or an --ads, --store or --remote-config file that cannot be used"},
         {3, "the service asks for a newer build: the game shows the update prompt"},
         {4, "records were lost (the summary's lost)"},
         {5, "the service refused every record for good (a wrong game id or secret)"},
         {130, "Ctrl-C: the progress is stored and the summary so far printed"}},
        {"nearmiss play --levels 60 --profile perfect --fresh",
         "nearmiss play --levels 200 --remote-config settings.json --json",
         "nearmiss play --offline --levels 5 --data /tmp/player"});
    // Runs while the command line is being parsed, after this function has returned. The status
    // and the three streams are held by reference, so the caller must keep them alive until
    // parsing is done.
    play->callback(
        [options, &status, &in, &out, &err] { status = RunPlay(*options, in, out, err); });
}

}  // namespace cli
