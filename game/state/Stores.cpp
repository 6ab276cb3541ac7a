/*
 * Gathers the world's progress stores and device culture into one bundle of references, and holds
 * the shared rules for reading and changing progress values. The bundle owns nothing, so it must
 * not outlive the services it points to.
 */
#include "game/state/Stores.h"

#include "engine/Engine.h"
#include "engine/SaturatingCast.h"
#include "engine/ServiceRegistry.h"
#include "game/state/ProgressKeys.h"

#include <cmath>

namespace game {

Stores Stores::Of(engine::Engine& world) {
    auto& services = world.Services();
    return {services.Get<platform::PreferenceStore>(), services.Get<platform::SavedVariables>(),
            services.Get<platform::Culture>()};
}

int ReadWinCount(const platform::SavedVariables& saved) {
    return engine::SaturatingCast<int>(saved.ReadFloatText(keys::kRaceWinCount));
}

bool OwnsPack(const platform::PreferenceStore& prefs, int pack) {
    return prefs.GetInt(keys::RewardPack(pack)) == 1;
}

std::string MoneyText(const Stores& stores) {
    return stores.culture.FormatN2(stores.saved.GetFloat(keys::kMoney));
}

// In an English culture, 1234.567 becomes "1,234.57" and is read back as 1234.57; adding 10 stores
// about 1244.57. The sum itself is not rounded until the next call.
void AddMoney(Stores& stores, float amount, spdlog::logger& log) {
    float rounded = 0;
    if (const float money = stores.saved.GetFloat(keys::kMoney); std::isfinite(money)) {
        // A text that FormatN2 wrote always parses back in the same culture.
        rounded = stores.culture.ParseFloat(MoneyText(stores)).value_or(0.0f);
    } else {
        log.error("{} {} is not an amount; it counts from 0", keys::kMoney, money);
    }
    stores.saved.Set(keys::kMoney, rounded + amount);
}

void AddToFloatText(platform::SavedVariables& saved, std::string_view name, float amount) {
    saved.Set(name, saved.ReadFloatText(name) + amount);
}

}  // namespace game
