#pragma once

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/SceneObject.h"
#include "engine/tween/AnimationCurve.h"
#include "game/state/RaceRewardSchedule.h"

#include <string>
#include <vector>

namespace game {

// The race results screen: the current ladder of the reward schedule, its
// won rungs marked (green bar, tick, "DONE") with their racers popping up one
// by one, and the ladder sliding a rung to the left per race won. It shows
// only; the reward was granted by the race's end. A win count beyond the
// rungs, or a schedule without the ladder, is logged and shows what it can.
class RaceUIHandler : public engine::Behaviour {
public:
    static void Describe(engine::ComponentTypeBuilder<RaceUIHandler>& type);

    int rewardNo = 0;
    std::vector<engine::Ref<engine::SceneObject>> greenbars;
    std::vector<engine::Ref<engine::SceneObject>> ticks;
    std::vector<engine::Ref<engine::SceneObject>> racers;
    std::vector<engine::Ref<engine::SceneObject>> textHolders;
    engine::Ref<engine::SceneObject> barHolder;
    engine::AnimationCurve easeBar;
    engine::Vector3 barInitPos;
    engine::Vector3 barTarget;
    float step = -225;
    std::string rewardString{kBuiltInRaceRewards};

    void Start() override;
    engine::Routine RacersHandle();
    void MoveTheBar();

private:
    // The rungs shown won: past ten wins, those of the ladder started again.
    int WonRungs() const;
};

}  // namespace game
