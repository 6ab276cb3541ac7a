#pragma once

#include "engine/SceneManager.h"
#include "support/ContentWorld.h"

#include "sim/Autopilot.h"
#include "sim/PlayerProfile.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// The game's content played by an autopilot at 60 frames a second. Nothing
// is drawn: the blurred end screens would cost the most. The caller loads
// the first scene.
struct PilotedWorld : ContentWorld {
    explicit PilotedWorld(sim::PlayerProfile profile, std::uint64_t seed = 1)
        : ContentWorld(Unrendered()), pilot(world, std::move(profile), seed) {}

    static engine::EngineOptions Unrendered() {
        engine::EngineOptions options;
        options.rendering = false;
        return options;
    }

    void Play(double seconds) {
        Until([] { return false; }, seconds);
    }
    // False when `done` still does not hold after `seconds` of play.
    bool Until(const std::function<bool()>& done, double seconds = 120) {
        for (int frames = static_cast<int>(seconds * 60); frames > 0; --frames) {
            world.Step(1.0f / 60);
            pilot.AfterFrame();
            if (done()) return true;
        }
        return false;
    }
    bool UntilScene(int buildIndex) {
        return Until([&] { return world.Scenes().ActiveBuildIndex() == buildIndex; });
    }

    std::vector<std::string> Actions(std::string_view prefix = {}) const {
        std::vector<std::string> out;
        for (const sim::AutopilotAction& action : pilot.Actions())
            if (action.what.starts_with(prefix)) out.push_back(action.what);
        return out;
    }
    // The autopilot's own warnings and errors.
    std::vector<std::string> Complaints() {
        std::vector<std::string> out;
        for (const engine::LogLine& line : log->Lines())
            if (line.level >= spdlog::level::warn && line.text.starts_with("autopilot"))
                out.push_back(line.text);
        return out;
    }

    sim::Autopilot pilot;
};

}  // namespace testing_support
