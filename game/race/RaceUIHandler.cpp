/*
 * Start does all the reading and layout in one pass: the saved win count and the level index pick
 * the ladder, the labels are written, and the won rungs are marked over them. It then hands over
 * to two timed effects, RacersHandle and MoveTheBar, which both begin after 0.4 s. They work from
 * rewardNo and barTarget, so those must be set before either is scheduled. Missing objects, short
 * lists and absent labels are skipped, so a partly wired scene still shows the rest.
 */
#include "game/race/RaceUIHandler.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SaturatingCast.h"
#include "engine/tween/Easing.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/Text.h"
#include "game/state/LevelIndex.h"
#include "game/state/ProgressKeys.h"
#include "game/state/RemoteConfig.h"
#include "game/state/Stores.h"

#include <algorithm>
#include <cstddef>

namespace game {

namespace {

void Show(const std::vector<engine::Ref<engine::SceneObject>>& objects, int index) {
    if (index < static_cast<int>(objects.size()))
        if (engine::SceneObject* object = objects[index].Get()) object->SetActive(true);
}

// Null covers a short list, an empty reference and a holder without a text below it, so callers
// need a single check.
engine::Text* LabelOf(const std::vector<engine::Ref<engine::SceneObject>>& holders, int index) {
    if (index >= static_cast<int>(holders.size())) return nullptr;
    engine::SceneObject* holder = holders[index].Get();
    return holder ? holder->GetComponentInChildren<engine::Text>() : nullptr;
}

}  // namespace

void RaceUIHandler::Describe(engine::ComponentTypeBuilder<RaceUIHandler>& type) {
    type.Field("greenbars", &RaceUIHandler::greenbars)
        .Field("ticks", &RaceUIHandler::ticks)
        .Field("racers", &RaceUIHandler::racers)
        .Field("textHolders", &RaceUIHandler::textHolders)
        .Field("barHolder", &RaceUIHandler::barHolder)
        .Field("easeBar", &RaceUIHandler::easeBar)
        .Field("step", &RaceUIHandler::step)
        .Operation("MoveTheBar", &RaceUIHandler::MoveTheBar);
}

int RaceUIHandler::WonRungs() const { return RungsWon(rewardNo); }

void RaceUIHandler::Start() {
    auto log = World().Log("race");
    Stores stores = Stores::Of(World());
    // The count is stored as a float; the cast bounds a value too large for an int, which a plain
    // conversion would leave undefined.
    rewardNo = engine::SaturatingCast<int>(stores.saved.ReadFloatText(keys::kRaceWinCount));
    if (engine::SceneObject* bar = barHolder.Get()) barInitPos = bar->Transform().Position();
    rewardString =
        ScheduleInUse(VelmoraSDK::RemoteConfig::Of(World()), stores.culture, rewardString);
    const int entries = static_cast<int>(SplitSchedule(rewardString).size());
    const int c = ReadLevelIndex(stores.prefs, log.get());
    // Every hundred levels move on one ladder, held at the last complete one: with three full
    // ladders, level index 450 gives min(2, 4) = 2. A schedule shorter than one ladder gives -1.
    const int ladder = std::min(entries / kRungsPerLadder - 1, c / 100);
    const std::vector<std::string> rungs = LadderEntries(rewardString, ladder);
    if (rungs.empty())
        log->error("race results: the schedule has {} entries, fewer than a ladder of {}", entries,
                   kRungsPerLadder);
    for (std::size_t k = 0; k < rungs.size(); ++k) {
        engine::Text* label = LabelOf(textHolders, static_cast<int>(k));
        // A rung without a label text keeps what the scene has in its place.
        if (auto text = RungLabel(rungs[k]); text && label) label->text = *text;
    }
    // Runs after the reward labels are written, so that "DONE" replaces the reward on a won rung.
    for (int j = 0; j < WonRungs(); ++j) {
        Show(greenbars, j);
        Show(ticks, j);
        if (engine::Text* label = LabelOf(textHolders, j)) label->text = "DONE";
    }
    // With the default step of -225, three won rungs put the target 675 units to the left of the
    // starting position.
    barTarget = barInitPos + engine::Vector3{1, 0, 0} * (static_cast<float>(WonRungs()) * step);
    StartCoroutine(RacersHandle());
    Invoke("MoveTheBar", 0.4f);
}

engine::Routine RaceUIHandler::RacersHandle() {
    co_await engine::WaitForSeconds(0.4f);
    for (int i = 0; i < WonRungs(); ++i) {
        engine::SceneObject* racer =
            i < static_cast<int>(racers.size()) ? racers[i].Get() : nullptr;
        // The object to reveal is the racer's third child, hence the test for more than two.
        if (racer && racer->Transform().Children().size() > 2)
            racer->Transform().Children()[2]->Owner().SetActive(true);
        // Waited even when a racer is missing, so racer i appears about 0.4 + 0.2 i seconds after
        // Start whatever the gaps.
        co_await engine::WaitForSeconds(0.2f);
    }
}

void RaceUIHandler::MoveTheBar() {
    if (engine::SceneObject* bar = barHolder.Get())
        engine::MoveTo(bar->Transform(), barTarget, 1.6f).SetEase(engine::Easing::Curve(easeBar));
}

}  // namespace game
