/*
 * Each burst first works out how many gears still fit under maxAlive, then makes that many at this
 * object's position and gives each its own jump and scale punch. Start fires the first burst
 * through the same ExplodeGears that is registered as an operation. The gears_ list carries the
 * live count from one burst to the next, and the two warning flags keep repeated bursts from
 * filling the log.
 */
#include "game/scenery/GearExploder.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Quote.h"
#include "engine/RandomGenerator.h"
#include "engine/tween/Easing.h"
#include "engine/tween/TransformTweens.h"

#include <algorithm>

namespace game {

void GearExploder::Describe(engine::ComponentTypeBuilder<GearExploder>& type) {
    type.Field("gearPrefab", &GearExploder::gearPrefab)
        .Field("explosionCount", &GearExploder::explosionCount)
        .Field("maxAlive", &GearExploder::maxAlive)
        .Operation("ExplodeGears", &GearExploder::ExplodeGears);
}

void GearExploder::Start() { ExplodeGears(); }

void GearExploder::ExplodeGears() {
    auto log = World().Log("scenery");
    const engine::SceneObject* gear = gearPrefab.Get();
    if (!gear) {
        if (!std::exchange(warnedNoGear_, true))
            log->error("GearExploder on {}: no gear template", engine::Quote(Owner().name));
        return;
    }
    // With 25 gears live and a cap of 30 there is room for 5, so a burst of 10 makes 5. The lower
    // bound of 0 covers a cap set below the number already live.
    const int room = std::max(maxAlive - gears_.Count(), 0);
    const int count = std::min(explosionCount, room);
    if (count < explosionCount && !std::exchange(warnedFull_, true))
        log->warn("GearExploder on {}: {} gears live, at most {}; bursts make fewer",
                  engine::Quote(Owner().name), maxAlive - room, maxAlive);
    engine::RandomGenerator& random = World().Random();
    const engine::Vector3 origin = Transform().Position();
    for (int i = 0; i < count; ++i) {
        engine::Transform& copy =
            gears_.Make(*gear, origin, engine::Quaternion::Identity()).Transform();
        // The two axes are drawn separately, so landing spots fill a square 2.5 units wide around
        // the origin, at the origin's own height.
        const float dx = random.Range(-1.25f, 1.25f);
        const float dz = random.Range(-1.25f, 1.25f);
        const float duration = random.Range(0.5f, 0.9f);
        const float height = random.Range(0.7f, 1.5f);
        engine::JumpTo(copy, {origin.x + dx, origin.y, origin.z + dz}, height, duration)
            .SetEase(engine::Easing::OutCircular());
        // Shares the jump's duration, so the punch ends as the gear lands.
        engine::PunchScale(copy, {0.5f, 0.5f, 0.5f}, duration, 0, 1)
            .SetEase(engine::Easing::OutCircular());
    }
}

}  // namespace game
