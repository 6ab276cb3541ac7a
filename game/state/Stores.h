#pragma once

#include "platform/Culture.h"
#include "platform/PreferenceStore.h"
#include "platform/SavedVariables.h"

#include <spdlog/logger.h>

namespace engine {
class Engine;
}

namespace game {

// The two progress stores and the device culture, as the host handed them to
// the world.
struct Stores {
    platform::PreferenceStore& prefs;
    platform::SavedVariables& saved;
    const platform::Culture& culture;

    static Stores Of(engine::Engine& world);
};

// Read styles shared by several readers.
// "RaceWinCount": float text, truncated toward zero (saturated past the
// integer range, 0 for NaN).
int ReadWinCount(const platform::SavedVariables& saved);
// Pack n is owned once "rewardPack" + n holds exactly 1.
bool OwnsPack(const platform::PreferenceStore& prefs, int pack);
// "Money" as a typed float, formatted "N2" in the device culture (the "cash" parameter).
std::string MoneyText(const Stores& stores);
// "Money" rounded to two decimals through its "N2" text, then the amount
// added. Money that is not a finite amount (a damaged store) would swallow
// every amount added to it: it is logged and counts from 0.
void AddMoney(Stores& stores, float amount, spdlog::logger& log);
// A float-text read of the variable plus the amount, stored as a float.
void AddToFloatText(platform::SavedVariables& saved, std::string_view name, float amount);

}  // namespace game
