/*
 * Writes the fail panel's label once, at Start, from three saved numbers, which a static function
 * turns into rich text without touching the world.
 */
#include "game/race/RaceFailUIHandler.h"

#include "engine/ComponentRegistry.h"
#include "engine/SaturatingCast.h"
#include "game/state/ProgressKeys.h"
#include "game/state/Stores.h"

#include <algorithm>
#include <cstdint>

namespace game {

void RaceFailUIHandler::Describe(engine::ComponentTypeBuilder<RaceFailUIHandler>& type) {
    type.Field("levelText", &RaceFailUIHandler::levelText);
}

std::string RaceFailUIHandler::EnemyLevelText(float startLevel, float nonButtonStartLevel,
                                              float restarts) {
    // Wide, so that stored levels near the integer limits neither overflow nor wrap.
    const std::int64_t level =
        engine::SaturatingCast<std::int32_t>(startLevel + nonButtonStartLevel);
    // Three levels come off per restart, and a low level stops at 0. Start levels 20 and 5 with
    // one restart give 25 and 22; with no restart, by is -1 for the first number, which raises it
    // to 28 beside 25.
    const auto lowered = [&](float by) {
        return std::max<std::int64_t>(0, level - engine::SaturatingCast<std::int32_t>(by * 3.0f));
    };
    return "<size=75%> Enemy Level  <size=100%>" + std::to_string(lowered(restarts - 1)) +
           "<size=70%>>> <size=85%><color=#FF5151>" + std::to_string(lowered(restarts));
}

void RaceFailUIHandler::Start() {
    const auto& saved = Stores::Of(World()).saved;
    if (engine::Text* text = levelText.Get()) {
        text->text = EnemyLevelText(saved.ReadFloatText(keys::kStartLevel),
                                    saved.ReadFloatText(keys::kNonButtonStartLevel),
                                    saved.ReadFloatText(keys::kRaceRestartCount));
    }
}

}  // namespace game
