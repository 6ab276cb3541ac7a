/*
 * Start fills in the race number from the saved level index and hides the whole panel when the
 * saved restart count is not zero; ContinueButton hides it the same way.
 */
#include "game/race/RaceStartUI.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "game/state/LevelIndex.h"
#include "game/state/ProgressKeys.h"
#include "game/state/Stores.h"

#include <string>

namespace game {

void RaceStartUI::Describe(engine::ComponentTypeBuilder<RaceStartUI>& type) {
    type.Field("levelText", &RaceStartUI::levelText)
        .Operation("ContinueButton", &RaceStartUI::ContinueButton);
}

void RaceStartUI::Start() {
    Stores stores = Stores::Of(World());
    if (stores.saved.ReadFloatText(keys::kRaceRestartCount) != 0) Owner().SetActive(false);
    // Ten levels share a race number: level index 47 gives 47 / 10 + 1 = 5, and indexes 0 to 9
    // give 1.
    const int race = ReadLevelIndex(stores.prefs, World().Log("race").get()) / 10 + 1;
    if (engine::Text* text = levelText.Get()) text->text = "RACE NO." + std::to_string(race);
}

void RaceStartUI::ContinueButton() { Owner().SetActive(false); }

}  // namespace game
