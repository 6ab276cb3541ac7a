/*
 * Prints the scene that each level index plays, as a table or as one JSON object per line, and
 * registers the `route` subcommand for it. RunRoute puts the optional level switch into the remote
 * store, builds the routing from it, then steps through the levels with the progress held in the
 * host's preferences. The switch has to be stored before the routing is built, because the routing
 * takes its value once.
 */
#include "apps/nearmiss/RouteCommand.h"

#include "apps/nearmiss/ArgumentChecks.h"
#include "apps/nearmiss/CommandWorld.h"
#include "game/state/LevelSequence.h"
#include "game/state/ProgressKeys.h"
#include "game/state/RemoteConfig.h"

#include <nlohmann/json.hpp>

#include <iomanip>
#include <limits>
#include <memory>

namespace cli {

int RunRoute(const RouteOptions& options, std::ostream& out) {
    CommandWorld command;
    auto& remote = VelmoraSDK::RemoteConfig::GetInstance();
    if (options.ab) {
        // The store takes keys and values as two parallel lists, with the number passed as text.
        remote.Init(nlohmann::json{
            {"data", {{"keys", {game::keys::kAbLevel}}, {"values", {std::to_string(*options.ab)}}}}}
                        .dump());
    }
    // The boot router and the level controller carry the same constants.
    const game::LevelRouting routing{game::kLevelCount, 3, remote.GetInt(game::keys::kAbLevel, 0),
                                     game::kLevelNos, game::kLevelNosB};
    auto& prefs = *command.host.prefs;

    auto print = [&](int levelIndex, int buildIndex) {
        if (options.json) {
            out << nlohmann::json{{"index", levelIndex},
                                  {"number", levelIndex + 1},
                                  {"build_index", buildIndex}}
                       .dump()
                << "\n";
        } else {
            out << std::setw(6) << levelIndex << std::setw(8) << levelIndex + 1 << std::setw(13)
                << buildIndex << "\n";
        }
    };
    if (!options.json)
        out << std::setw(6) << "index" << std::setw(8) << "number" << std::setw(13) << "build_index"
            << "\n";
    print(0, routing.RouteToStoredLevel(prefs));
    for (int i = 0; i < options.levels; ++i) {
        // Index and scene are read back from the preferences after Advance, not computed here.
        // With --levels 0 the boot row is the only one.
        routing.Advance(prefs, prefs.GetInt(game::keys::kCLevel));
        print(prefs.GetInt(game::keys::kCLevel), routing.SceneOfCurrentLevel(prefs));
    }
    return 0;
}

void AddRouteCommand(CLI::App& app, int& status, std::ostream& out) {
    // The callback runs during parsing, after this function has returned, so it shares ownership
    // of the options; `status` and `out` are held by reference and must outlive the parse.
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
    command->callback([options, &status, &out] { status = RunRoute(*options, out); });
}

}  // namespace cli
