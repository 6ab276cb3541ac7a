/*
 * Writes the active pack's name into the banner on Awake, then fades the banner out from Update
 * once the level runs. The two timers are counted down in place, so the fade runs once per
 * component.
 */
#include "game/shop/LevelStartManager.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Quote.h"
#include "engine/Time.h"
#include "game/level/UiHandler.h"
#include "game/state/ProgressKeys.h"
#include "game/state/Stores.h"

namespace game {

void LevelStartManager::Describe(engine::ComponentTypeBuilder<LevelStartManager>& type) {
    type.Field("packName", &LevelStartManager::packName)
        .Field("packNo", &LevelStartManager::packNo)
        .Field("packNames", &LevelStartManager::packNames)
        .Field("delayTime", &LevelStartManager::delayTime)
        .Field("disappearTime", &LevelStartManager::disappearTime);
}

void LevelStartManager::Awake() {
    auto log = World().Log("shop");
    try {
        packNo = Stores::Of(World()).saved.ReadIntText(keys::kActivePack);
    } catch (const platform::SavedVariableError& e) {
        log->error("LevelStartManager: {}; the banner keeps the scene's text", e.what());
        return;
    }
    // packNames has exactly kPackCount entries, so this check keeps the index below in range.
    if (packNo < 0 || packNo >= kPackCount) {
        log->error(
            "LevelStartManager: pack {} has no banner name; the banner keeps the scene's text",
            packNo);
        return;
    }
    // Pack 2 reads "RACING Pack", the name coloured at full size and the last word at 80 % in the
    // text's own colour.
    if (engine::Text* banner = Banner())
        banner->text = "<color=#FFE65B><size=100%>" + packNames[static_cast<std::size_t>(packNo)] +
                       "<size=80%></color> Pack";
}

void LevelStartManager::Update() {
    const UiHandler* level = UiHandler::Instance();
    if (!level || !level->isGameStarted) return;
    engine::Text* banner = Banner();
    if (!banner) return;
    banner->Transform().SetLocalScale(engine::Vector3::One());
    const float dt = World().Time().DeltaTime();
    // The frame that uses up the delay still returns, so the fade begins one frame later.
    if (delayTime > 0) {
        delayTime -= dt;
        return;
    }
    if (disappearTime > 0) {
        disappearTime -= dt;
        // The seconds left serve directly as the alpha, so the default of 1.0 fades evenly from
        // opaque.
        banner->color.a = disappearTime;
    }
}

// Update asks every frame, hence the flag that limits the warning to one.
engine::Text* LevelStartManager::Banner() {
    if (engine::Text* banner = packName.Get()) return banner;
    if (!reportedNoBanner_)
        World().Log("shop")->warn("LevelStartManager on {} has no packName; no banner is shown",
                                  engine::Quote(Owner().name));
    reportedNoBanner_ = true;
    return nullptr;
}

}  // namespace game
