// A run of the game for tests that kill it: it plays with the autopilot over
// the data folder given, its analytics going to the address given, and after
// every frame prints the records queued before that frame began, one per
// line. Those are in the outbox for good, whenever the process is killed.

#include "apps/nearmiss/CommandWorld.h"
#include "game/services/VelmoraCore.h"
#include "game/state/BuildSettings.h"
#include "sim/Autopilot.h"
#include "sim/PlayerProfile.h"

#include <chrono>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: nearmiss_delivery_child DATA_FOLDER ANALYTICS_URL\n";
        return 2;
    }
    cli::CommandWorld command(argv[1], {.seed = 11, .rendering = false});
    engine::Engine& world = command.world;
    world.Logs().SetConsoleLevel(spdlog::level::off);
    world.Services().Get<game::BuildSettings>().analyticsBaseUrl = argv[2];
    const auto started = std::chrono::system_clock::now();
    world.Time().SetWallClock(
        std::chrono::duration_cast<std::chrono::milliseconds>(started.time_since_epoch()).count());
    if (!world.Scenes().LoadBuildList(cli::ContentDir() / "build.json")) return 1;
    auto profile = sim::LoadPlayerProfile(cli::ContentDir() / "profiles.json", "casual");
    if (!profile.profile) return 1;

    std::vector<std::string> thisFrame, lastFrame;
    std::optional<engine::Connection> queued;
    auto loads = world.Scenes().sceneLoaded.ConnectScoped([&](int) {
        auto* core = VelmoraSDK::VelmoraCore::Instance();
        if (queued || !core) return;
        queued = core->requestQueued.ConnectScoped(
            [&](const VelmoraSDK::VelmoraRequest& request) { thisFrame.push_back(request.data); });
    });
    sim::Autopilot player(world, *profile.profile, 11);
    world.Scenes().LoadScene(0);
    // Bounded, should nobody come to kill it.
    while (std::chrono::system_clock::now() - started < std::chrono::seconds(30)) {
        world.Step(1.0f / 60);
        if (world.Scenes().ActiveBuildIndex() == 0 && !world.Scenes().HasPendingLoad())
            world.Scenes().LoadScene(1);
        player.AfterFrame();
        for (const std::string& record : lastFrame) std::cout << record << '\n';
        std::cout << std::flush;
        lastFrame = std::move(thisFrame);
        thisFrame.clear();
    }
    world.Quit();
    return 0;
}
