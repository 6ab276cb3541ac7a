#pragma once

#include "engine/Behaviour.h"
#include "engine/Routine.h"

#include <string>
#include <vector>

namespace sim {

// Drives a level the way the level graphs do, with its choices as fields:
// holds until the level starts, picks up `money` in `pickups` equal parts
// over `duration` seconds of game time (each into saved "Money" and the
// controller's score, with the pick-up feedback), calls `hooks` half-way, and
// ends with `outcome`: "finish", "fail", "raceWin" or "raceLoss"; a won level
// that completes a pack cycle moves "PackToProgress" on. Stops as soon as the
// level ends by other means.
class LevelScript : public engine::Behaviour {
public:
    static void Describe(engine::ComponentTypeBuilder<LevelScript>& type);

    std::string outcome = "finish";
    // A race level: its graphs end it with a race outcome. A player who picks
    // the outcome (the autopilot) reads it.
    bool race = false;
    float duration = 3.0f;
    int money = 25;
    int pickups = 5;
    // Controller hooks, by name, called half-way through the drive.
    std::vector<std::string> hooks;

    void Start() override;

private:
    engine::Routine Drive();
    void PickUp(int amount);
    void CallHooks();
    void End();
    // What the graphs do with "PackToProgress" when a level is won.
    void MovePackProgress();
};

}  // namespace sim
