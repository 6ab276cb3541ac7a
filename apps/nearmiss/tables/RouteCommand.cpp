/*
 * Tabulates which scene build index each level index leads to, letting the game's own boot scene
 * decide. RunRoute passes in the optional remote switch, loads that scene, takes the LevelRouting
 * off its SplashManager and calls it repeatedly against the host's preferences, which carry the
 * current level from one row to the next. AddRouteCommand ties the options to the command line and
 * puts RunRoute's result in the caller's status.
 */
#include "apps/nearmiss/tables/RouteCommand.h"

#include "apps/nearmiss/common/ArgumentChecks.h"
#include "apps/nearmiss/common/CommandWorld.h"
#include "apps/nearmiss/common/HelpFooter.h"
#include "engine/Log.h"
#include "engine/ObjectStore.h"
#include "engine/SceneManager.h"
#include "game/state/LevelSequence.h"
#include "game/state/ProgressKeys.h"
#include "game/state/RemoteConfig.h"
#include "game/state/RemoteSettings.h"
#include "game/state/SplashManager.h"

#include <nlohmann/json.hpp>

#include <iomanip>
#include <limits>
#include <memory>

namespace cli {

namespace {
// Build index of the boot scene, which holds the router.
constexpr int kBootScene = 1;
}  // namespace

int RunRoute(const RouteOptions& options, std::ostream& out, std::ostream& err) {
    CommandWorld command;
    // Must come before the boot scene loads, because the router reads the switch as it is created.
    // The value travels as text in parallel arrays: --ab 1 puts the string "1" in values, opposite
    // the switch's key in keys.
    if (options.ab) {
        VelmoraSDK::RemoteConfig::GetInstance().Init(nlohmann::json{
            {"data",
             {{"keys", {game::remote::kAbLevel.key}}, {"values", {std::to_string(*options.ab)}}}}}
                                                         .dump());
    }
    // The boot scene's own router, created as the game creates it, so its
    // constants and the switch it read are the ones shown.
    auto& scenes = command.world.Scenes();
    scenes.LoadBuildList(ContentDir() / "build.json");
    scenes.LoadScene(kBootScene);
    command.world.Step(0);
    const auto* router = command.world.Objects().FindObjectOfType<game::SplashManager>();
    // Tested before the router is dereferenced and before any row or header is written, so a
    // failure leaves out empty.
    if (scenes.ActiveBuildIndex() != kBootScene || !router) {
        err << "nearmiss: the boot scene (build index " << kBootScene
            << ") did not load with its SplashManager\n";
        return 2;
    }
    const game::LevelRouting routing = router->Routing();
    auto& prefs = *command.host.prefs;

    auto print = [&](int levelIndex, int buildIndex) {
        if (options.json) {
            out << nlohmann::json{{"index", levelIndex},
                                  {"number", levelIndex + 1},
                                  {"build_index", buildIndex}}
                       .dump()
                << "\n";
        } else {
            // A setw holds only for the next field, so each one is repeated; the widths 6, 8 and
            // 13 match the header's.
            out << std::setw(6) << levelIndex << std::setw(8) << levelIndex + 1 << std::setw(13)
                << buildIndex << "\n";
        }
    };
    // Left out in JSON mode, where each line must parse as an object.
    if (!options.json)
        out << std::setw(6) << "index" << std::setw(8) << "number" << std::setw(13) << "build_index"
            << "\n";
    auto log = command.world.Log("game");
    print(0, routing.RouteToStoredLevel(prefs, scenes.SceneCount(), log.get()));
    // The level is read back from the preferences after each Advance, so a row shows what the
    // routing stored, not the loop counter. With the row above, --levels 10 prints eleven rows and
    // --levels 0 prints one.
    for (int i = 0; i < options.levels; ++i) {
        routing.Advance(prefs, prefs.GetInt(game::keys::kCLevel));
        print(prefs.GetInt(game::keys::kCLevel),
              routing.SceneOfCurrentLevel(prefs, scenes.SceneCount(), *log));
    }
    return 0;
}

void AddRouteCommand(CLI::App& app, int& status, std::ostream& out, std::ostream& err) {
    // Shared because the option callbacks run at parse time, after this function has returned;
    // status, out and err are held by reference and must outlive the parse.
    auto options = std::make_shared<RouteOptions>();
    auto* command = app.add_subcommand(
        "route", "show which scene each level index plays, from a fresh install");
    command
        ->add_option_function<int>(
            "--ab", [options](int ab) { options->ab = ab; },
            "remote level switch \"ablevelv1.7bc\" (absent: not set)")
        ->check(WholeNumberIn(std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    command->add_option("--levels", options->levels, "levels completed one after another")
        ->check(WholeNumberIn(0, 1'000'000));
    command->add_flag("--json", options->json, "one JSON object per line");
    SetHelpFooter(
        *command,
        {{0, "the table was printed"}, {2, "a bad argument, or a boot scene that does not load"}},
        {"nearmiss route --levels 60", "nearmiss route --ab 1 --levels 5 --json"});
    command->callback([options, &status, &out, &err] { status = RunRoute(*options, out, err); });
}

}  // namespace cli
