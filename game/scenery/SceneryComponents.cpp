/*
 * Ties each scenery behaviour type to the name under which scenes refer to it. It has to run on a
 * registry before scenes that use these names are loaded from it.
 */
#include "game/scenery/SceneryComponents.h"

#include "engine/ComponentRegistry.h"
#include "game/scenery/BulletsDamage.h"
#include "game/scenery/CarScalerTest.h"
#include "game/scenery/ConeFling.h"
#include "game/scenery/DESTROYER.h"
#include "game/scenery/GearExploder.h"
#include "game/scenery/RagDoll.h"
#include "game/scenery/SPAWNER.h"
#include "game/scenery/SceneryMarkers.h"
#include "game/scenery/destruction.h"
#include "game/scenery/poses.h"
#include "game/scenery/textpop.h"

namespace game {

void RegisterSceneryComponents(engine::ComponentRegistry& registry) {
    // The string is what scenes store, so a class can be renamed freely as long as its string
    // stays the same.
    registry.Register<SPAWNER>("SPAWNER");
    registry.Register<DESTROYER>("DESTROYER");
    registry.Register<RagDoll>("RagDoll");
    registry.Register<poses>("poses");
    registry.Register<GearExploder>("GearExploder");
    registry.Register<ConeFling>("ConeFling");
    registry.Register<CarScalerTest>("CarScalerTest");
    registry.Register<textpop>("textpop");
    registry.Register<destruction>("destruction");
    registry.Register<BulletsDamage>("BulletsDamage");
    // These two have no fields or operations of their own; registering them lets a scene carry
    // them as markers.
    registry.Register<rampfaker>("rampfaker");
    registry.Register<UpgradeLevel>("UpgradeLevel");
}

}  // namespace game
