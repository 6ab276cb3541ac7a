#include "apps/nearmiss/play/PlayCommand.h"

#include "apps/nearmiss/common/ArgumentChecks.h"
#include "apps/nearmiss/common/CommandWorld.h"
#include "apps/nearmiss/common/DocumentFile.h"
#include "apps/nearmiss/common/EmbeddedService.h"
#include "apps/nearmiss/common/InterruptScope.h"
#include "apps/nearmiss/common/OpenAnswer.h"
#include "apps/nearmiss/common/PlaySetup.h"
#include "apps/nearmiss/common/SecretFile.h"
#include "apps/nearmiss/play/AdWatch.h"
#include "apps/nearmiss/play/DeliveryTally.h"
#include "apps/nearmiss/play/FreshStart.h"
#include "apps/nearmiss/play/PlayReport.h"
#include "apps/nearmiss/play/PurchaseWatch.h"
#include "apps/nearmiss/play/PushWatch.h"
#include "apps/nearmiss/play/ServiceWaitPacer.h"
#include "apps/nearmiss/play/ShopWatch.h"
#include "apps/nearmiss/play/SilentListener.h"
#include "engine/Quote.h"
#include "game/level/LevelEvents.h"
#include "game/services/analytics/VelmoraCore.h"
#include "game/services/analytics/VelmoraSettings.h"
#include "game/services/analytics/records/QueueData.h"
#include "game/state/BuildSettings.h"
#include "game/state/ProgressKeys.h"
#include "platform/ReadFileNoFollow.h"
#include "sim/Autopilot.h"
#include "sim/PlayerProfile.h"

#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string_view>
#include <variant>

namespace cli {

namespace {

using engine::Quote;

RaceLine RaceLineOf(const game::LevelEnding& e) {
    const char* result = e.outcome == game::LevelOutcome::RaceWon    ? "won"
                         : e.outcome == game::LevelOutcome::RaceLost ? "lost"
                                                                     : "skipped";
    return {
        e.levelIndex,   result,
        e.rung->ladder, e.rung->rungIndex - std::int64_t{game::kRungsPerLadder} * e.rung->ladder,
        e.rung->entry,  e.granted,
        e.restarts};
}
using Clock = std::chrono::steady_clock;

int Fail(std::ostream& err, const std::string& message) {
    err << "nearmiss: " << message << "\n";
    return 2;
}

// The saved list the run leaves in its data folder; "" for none.
std::string SavedList(const platform::DataFolder* folder) {
    const auto file = folder ? folder->File(VelmoraSDK::QUEUE_DATA_FILE) : std::nullopt;
    if (!file) return {};
    return platform::ReadFileNoFollow(*file).text.value_or("");
}

// Where the run's analytics go: the service inside the program, another one,
// or, offline, a port that never answers.
struct AnalyticsTarget {
    std::unique_ptr<EmbeddedService> embedded;
    std::unique_ptr<SilentListener> silent;
};

AnalyticsTarget StartAnalytics(engine::Engine& world, const PlayOptions& options,
                               const std::optional<std::string>& address, std::string openAnswer,
                               std::ostream& err) {
    AnalyticsTarget target;
    std::string error;
    auto& baseUrl = world.Services().Get<game::BuildSettings>().analyticsBaseUrl;
    if (address) {
        baseUrl = *address;
        return target;
    }
    if (!options.offline) {
        target.embedded = EmbeddedService::Start(
            world, std::move(openAnswer), error,
            options.iapBanned
                ? R"({"is_banned":true,"message":"Purchases are barred for this player.","link":""})"
                : "");
        if (target.embedded) return target;
        // Whatever listens at the build's own address must not get them.
        err << "nearmiss: the analytics service cannot start (" << error << "); running offline, "
            << (world.Services().Find<platform::AnalyticsOutbox>()
                    ? "records wait in the outbox"
                    : "records are kept in memory for this run only and lost at its end")
            << "\n";
    }
    target.silent = SilentListener::Open(error);
    // Without it, a closed loopback port is as far as the requests go.
    baseUrl = target.silent ? target.silent->Url() : "http://127.0.0.1:0";
    if (!target.silent) err << "nearmiss: no silent listener (" << error << ")\n";
    return target;
}

// Only a device that allowed the game's notifications gets one to press,
// which a new install has not: why `--push-open` cannot be, or empty.
std::string PushOpenRefusal(const PlayOptions& options) {
    if (options.pushOpen.empty()) return {};
    std::string device = "a new install";
    if (!options.fresh) {
        const platform::ReadPushDevice kept = platform::ReadPushDeviceFile(
            std::filesystem::path(options.data) / platform::PushDeviceFile::kName);
        if (kept.device && platform::AllowsNotifications(kept.device->permission)) return {};
        device = "the device of " + Quote(options.data);
    }
    return "--push-open: " + device +
           " has not allowed the game's notifications, so none can launch it; a run whose "
           "player allows them (--push grant) comes first";
}

}  // namespace

int RunPlay(const PlayOptions& options, std::istream& in, std::ostream& out, std::ostream& err) {
    std::string error;
    sim::LoadedProfile loaded =
        sim::LoadPlayerProfile(ContentDir() / "profiles.json", options.profile);
    if (!loaded.profile) return Fail(err, loaded.error);
    std::optional<std::string> address;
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
    auto answer = BuildOpenAnswer(remote, options.consent);
    if (auto* failure = std::get_if<NotADocument>(&answer))
        return Fail(err, SourceName(options.remoteConfig) + ": " + failure->message);
    std::optional<platform::SimulatedAdSettings> ads =
        LoadAdSettings(options.adsFile, options.adFill, error);
    if (!ads) return Fail(err, error);
    std::optional<platform::SimulatedStoreSettings> store =
        LoadStoreSettings(options.storeFile, error);
    if (!store) return Fail(err, error);
    if (std::string refusal = PushOpenRefusal(options); !refusal.empty()) return Fail(err, refusal);
    if (options.fresh && !EmptyGameFiles(options.data, error)) return Fail(err, error);

    InterruptScope interrupts;
    // Outlives the world, whose HTTP client then closes its kept-alive
    // connections before the service stops and waits for them.
    AnalyticsTarget analytics;
    CommandWorld command(
        options.data, {.seed = static_cast<std::uint32_t>(options.seed), .rendering = false},
        std::move(*ads), std::move(store), PushAnswer(options.push, *loaded.profile, options.seed));
    engine::Engine& world = command.world;
    // The machine's clock: timeouts and retry back-off count real seconds
    // however fast the frames go.
    world.Time().SetWallClockSource([] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    });
    if (!world.Scenes().LoadBuildList(ContentDir() / "build.json"))
        return Fail(err, "the game's build list cannot be read");
    analytics =
        StartAnalytics(world, options, address, std::move(std::get<std::string>(answer)), err);
    // Offline nothing can answer: the start waits on the game's clock alone,
    // and quitting has no answer to wait for.
    const bool answerable = address || analytics.embedded;
    if (!answerable && command.host.http) command.host.http->SetShutdownWait(0);
    // The identity another service knows, there before the core wakes.
    if (!options.gameId.empty() || secret) {
        ProvideIdentity(world, [&](VelmoraSDK::VelmoraSettings& identity) {
            if (!options.gameId.empty()) identity.GameID = options.gameId;
            if (secret) identity.GameSecret = *secret;
        });
    }

    PlayReport report(out, options.json);
    PlaySummary summary;
    AdWatch adWatch(world, report, summary.ads);
    PurchaseWatch purchaseWatch(world, report, summary);
    DeliveryTally tally;
    tally.Begin(analytics.embedded ? &analytics.embedded->Store() : nullptr);
    auto settled = command.host.analyticsNative->Settled().ConnectScoped(
        [&](const platform::SettledPost& post) {
            tally.Settled(post.url, post.body, post.accepted);
        });
    LevelWatch watch(
        world, {.loaded =
                    [&](int buildIndex) {
                        ++summary.scenes;
                        const engine::SceneEntry* entry = world.Scenes().At(buildIndex);
                        report.Scene(buildIndex, entry ? entry->name : "");
                    },
                .queued =
                    [&](const VelmoraSDK::VelmoraRequest& r) {
                        ++summary.analyticsRecords;
                        tally.Made(r.url, r.data);
                        purchaseWatch.Queued(r.data);
                        report.Analytics(r.url, r.data);
                    },
                .ended =
                    [&](const game::LevelEnding& e) {
                        if (e.rung) report.Race(RaceLineOf(e));
                        switch (e.outcome) {
                            case game::LevelOutcome::Completed:
                                ++summary.completed;
                                break;
                            case game::LevelOutcome::Failed:
                                ++summary.failed;
                                break;
                            case game::LevelOutcome::RaceWon:
                                ++summary.racesWon;
                                summary.racesRetried += e.restarts;
                                break;
                            case game::LevelOutcome::RaceLost:
                                ++summary.racesLost;
                                break;
                            case game::LevelOutcome::RaceSkipped:
                                ++summary.racesSkipped;
                                summary.racesRetried += e.restarts;
                                break;
                        }
                    },
                .left =
                    [&](const game::LevelEnding& e) {
                        report.Level({e.levelIndex, e.buildIndex,
                                      std::string(game::LevelOutcomeName(e.outcome)), e.score,
                                      command.host.saved->GetFloat(game::keys::kMoney), e.granted});
                        ++summary.levels;
                    }});

    std::optional<double> leftAt;
    auto focus = world.focusChanged.ConnectScoped([&](bool hasFocus) {
        const double now = world.Time().RealtimeSinceStartup();
        if (!hasFocus) {
            leftAt = now;
            return;
        }
        if (!leftAt) return;
        const auto* core = VelmoraSDK::VelmoraCore::Instance();
        report.Absence({now - *leftAt, core && now - *leftAt > core->focusInterval});
        ++summary.absences;
        leftAt.reset();
    });
    // After the level lines' listener: a level is shown left before the shop opens.
    ShopWatch shopWatch(world, report, summary);
    sim::Autopilot player(world, *loaded.profile, options.seed);
    ProgressBar progress(err, options.levels, "levels");
    const auto started = Clock::now();
    auto realSeconds = [&] {
        return std::chrono::duration<double>(Clock::now() - started).count();
    };
    ServiceWaitPacer pacer;
    PushWatch pushWatch(world, report, summary);
    // A press on a notification that launches the game: reported once the push service starts.
    if (!options.pushOpen.empty())
        command.host.push->OpenThroughNotification(
            {options.pushOpen, "", "Your car is waiting for you."});
    world.Scenes().LoadScene(0);
    int status = 0;
    while (summary.levels < options.levels) {
        if (interrupts.Interrupted()) {
            summary.stopped = "interrupted";
            status = 130;
            break;
        }
        world.Step(kFrameSeconds);
        // Shown once the frame's requests are stored, so a kill loses none that was shown.
        report.EndFrame();
        if (answerable) pacer.AfterFrame(world);
        player.AfterFrame();
        shopWatch.AfterFrame();
        pushWatch.AfterFrame();
        if (auto version = UpdateDemanded(*command.host.dialogs)) {
            err << "nearmiss: the game shows the update prompt: the service asks for version "
                << Quote(*version) << " or later, this build is "
                << Quote(command.host.device->ApplicationVersion()) << "; the game cannot start\n";
            summary.stopped = "update required";
            status = kUpdateRequired;
            break;
        }
        if (watch.Stalled()) {
            err << "nearmiss: the run is stuck: no level was left in " << kStallSeconds
                << " s of game time\n";
            summary.stopped = "stalled";
            status = 1;
            break;
        }
        progress.Show(summary.levels,
                      ", " +
                          std::to_string(static_cast<long long>(world.Time().UnscaledTime() /
                                                                std::max(realSeconds(), 1e-9))) +
                          "x real time");
    }
    // As a player closes the game: out of focus first, which sends the
    // session's and the monitoring's records; quitting then lets the posts in
    // flight finish and stores the progress and what is unsent, which the
    // next run sends.
    world.SetApplicationFocus(false);
    world.Quit();
    summary.gameSeconds = world.Time().UnscaledTime();
    summary.realSeconds = realSeconds();
    const auto deliveries =
        tally.Count(analytics.embedded ? &analytics.embedded->Store() : nullptr,
                    command.host.outbox.get(), SavedList(command.host.dataFolder.get()));
    for (const auto& [endpoint, delivery] : deliveries) report.Delivery(endpoint, delivery);
    summary.Add(deliveries);
    adWatch.Finish(command.host.ads.get());
    shopWatch.Finish();
    pushWatch.Finish();
    report.Summary(summary);
    report.EndFrame();
    if (status != 0) return status;
    if (summary.lost > 0) return kRecordsLost;
    return summary.refused > 0 && summary.delivered == 0 ? kRecordsRefused : 0;
}

void AddPlayCommand(CLI::App& app, int& status, std::istream& in, std::ostream& out,
                    std::ostream& err) {
    auto options = std::make_shared<PlayOptions>();
    CLI::App* play = app.add_subcommand(
        "play", "plays the game headless from its first scene with an autopilot player");
    play->add_option("--levels", options->levels, "levels to play before stopping")
        ->check(CLI::Range(1, 1'000'000));
    play->add_option("--seed", options->seed, "the seed of the player's and the game's draws");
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
    play->add_option("--game-id", options->gameId, "the game id the other service knows")
        ->needs(analytics);
    play->add_option("--game-secret-file", options->gameSecretFile,
                     "the file whose first line is the secret the other service knows")
        ->needs(analytics);
    CLI::Option* offline =
        play->add_flag("--offline", options->offline,
                       "no analytics service: the start waits for an answer that never comes");
    offline->excludes(analytics);
    CLI::Option* consent =
        play->add_flag("--consent", options->consent,
                       "the service asks for the player's consent, which the autopilot gives");
    CLI::Option* banned =
        play->add_flag("--iap-banned", options->iapBanned,
                       "the service inside the program bars this player's purchases");
    for (CLI::Option* served : {remote, consent, banned})
        served->excludes(analytics)->excludes(offline);
    play->add_flag("--json", options->json, "one JSON object per line instead of the timeline");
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
    CLI::Option* fill =
        play->add_option("--ad-fill", options->adFill, "the share of ad loads that find an ad")
            ->check(CLI::Range(0.0, 1.0));
    play->add_flag_callback(
            "--no-ad-fill", [options] { options->adFill = 0.0; }, "no ad load finds an ad")
        ->excludes(fill);
    play->callback(
        [options, &status, &in, &out, &err] { status = RunPlay(*options, in, out, err); });
}

}  // namespace cli
