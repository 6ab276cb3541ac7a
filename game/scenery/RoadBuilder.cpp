/*
 * Start places the first run at once by fraction of the road, then starts BuildTheRoad, which adds
 * the second run one at a time by distance. Both go through Copy, which makes the object and
 * returns its follower for the caller to place. A null follower means there is nothing to place,
 * and the loops simply carry on.
 */
#include "game/scenery/RoadBuilder.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ObjectStore.h"
#include "engine/Quote.h"
#include "engine/spline/SplineFollower.h"

namespace game {

namespace {
constexpr int kFirstRun = 198;
constexpr float kFirstFraction = 0.013f;
constexpr float kFractionStep = 0.005f;

constexpr int kSecondRun = 50;
constexpr float kFirstDistance = 0.013f;
constexpr float kDistanceStep = 0.01f;
}  // namespace

void RoadBuilder::Describe(engine::ComponentTypeBuilder<RoadBuilder>& type) {
    type.Field("moneyPref", &RoadBuilder::moneyPref);
}

void RoadBuilder::Start() {
    for (int k = 0; k < kFirstRun; ++k) {
        if (engine::SplineFollower* follower = Copy()) {
            follower->SetPositionMode(engine::SplinePositionMode::Fraction);
            // Computed from k instead of summed step by step, so rounding does not build up over
            // the run; the last copy, k = 197, gets 0.013 + 0.985 = 0.998.
            follower->SetFraction(kFirstFraction + static_cast<float>(k) * kFractionStep);
        }
    }
    StartCoroutine(BuildTheRoad());
}

engine::Routine RoadBuilder::BuildTheRoad() {
    co_await engine::WaitForSeconds(2);
    // Each round takes about 2.1 s, so after the opening 2 s wait the 50 copies need some 105 s.
    for (int i = 0; i < kSecondRun; ++i) {
        // The gameplay may collect the copy while it waits.
        engine::Ref<engine::SplineFollower> follower = Copy();
        co_await engine::WaitForSeconds(2);
        // False both when Copy returned none and when the follower has gone during the wait; a raw
        // pointer would dangle in the second case.
        if (follower) {
            follower->SetPositionMode(engine::SplinePositionMode::Distance);
            follower->SetDistance(kFirstDistance + static_cast<float>(i) * kDistanceStep);
        }
        co_await engine::WaitForSeconds(0.1f);
    }
}

engine::SplineFollower* RoadBuilder::Copy() {
    const engine::SceneObject* original = moneyPref.Get();
    if (!original) {
        if (!warned_) World().Log("scenery")->error("RoadBuilder: no money template to copy");
        warned_ = true;
        return nullptr;
    }
    // Placed before it wakes, so that its follower starts from there.
    engine::ObjectStore& objects = World().Objects();
    objects.BeginBatch();
    engine::SceneObject& copy = objects.Instantiate(*original, &Owner().Transform());
    // The copy hangs under this object, so the template's world position and rotation are set
    // explicitly.
    copy.Transform().SetPosition(original->Transform().Position());
    copy.Transform().SetRotation(original->Transform().Rotation());
    objects.EndBatch();
    auto* follower = copy.GetComponent<engine::SplineFollower>();
    // The flag is shared with the missing template error, so one builder logs only the first of
    // the two problems.
    if (!follower && !warned_) {
        World().Log("scenery")->error("RoadBuilder: the money template {} has no SplineFollower",
                                      engine::Quote(original->name));
        warned_ = true;
    }
    return follower;
}

}  // namespace game
