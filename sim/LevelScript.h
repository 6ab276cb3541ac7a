#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/SceneObject.h"

#include <string>
#include <vector>

namespace game {
class PembleAdManager;
}

namespace sim {

// Drives a level the way the level graphs do, with its choices as fields:
// holds until the level starts, picks up `money` in `pickups` equal parts
// over `duration` seconds of game time (each into saved "Money" and the
// controller's score, with the pick-up feedback), calls `hooks` and knocks
// `cones` away half-way, and
// ends with `outcome`: "finish", "fail", "raceWin" or "raceLoss"; a won level
// that completes a pack cycle moves "PackToProgress" on, and a finish shows
// the car offer when `offer` is set. Stops as soon as the level ends by other
// means. Its video operations are what the graphs' buttons call on the ad
// manager; OpenShop is the start screen's way to the shop.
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
    // Shown when the level is finished; none shows no offer.
    engine::Ref<engine::SceneObject> offer;
    // The cones the car knocks away half-way: the children of an object with a ConeFling.
    engine::Ref<engine::SceneObject> cones;
    bool offerChangesCar = true;
    // The claim video pays the level's score this many times over.
    int cashMultiplier = 2;

    void Start() override;

    void CashVideo();
    void LevelVideo();
    void IncomeVideo();
    void NearMissVideo();
    void OfferVideo();
    void CloseOffer();
    // The start screen's shop button: the shop scene in place of the level.
    void OpenShop();

private:
    engine::Routine Drive();
    void PickUp(int amount);
    void CallHooks();
    void KnockCones();
    void End();
    // The ad manager, or none with one log line per script.
    game::PembleAdManager* Ads();

    bool warnedNoAds_ = false;
    // What the graphs do with "PackToProgress" when a level is won.
    void MovePackProgress();
};

}  // namespace sim
