#pragma once

#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "support/GameWorld.h"

#include "game/services/analytics/VelmoraCore.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// A game world with an analytics core woken on an object of its own, sending
// to `analyticsBaseUrl`, and the wall clock at a known moment.
struct CoreWorld : GameWorld {
    static constexpr std::int64_t kNow = 1'700'000'000'123;

    explicit CoreWorld(std::string analyticsBaseUrl = "http://127.0.0.1:8080") {
        settings->analyticsBaseUrl = std::move(analyticsBaseUrl);
        world.Time().SetWallClock(kNow);
        core = &world.CreateObject("Velmora").AddComponent<VelmoraSDK::VelmoraCore>();
    }

    // The record of a queued request, members in the order written.
    nlohmann::ordered_json Record(std::size_t index) const {
        return nlohmann::ordered_json::parse(core->Queue().at(index).data);
    }
    nlohmann::ordered_json Last() const { return Record(core->Queue().size() - 1); }

    // Member names in order.
    static std::vector<std::string> Names(const nlohmann::ordered_json& record) {
        std::vector<std::string> names;
        for (const auto& [name, value] : record.items()) names.push_back(name);
        return names;
    }

    VelmoraSDK::VelmoraCore* core = nullptr;
};

}  // namespace testing_support
