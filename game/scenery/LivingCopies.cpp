/*
 * Makes placed copies of a template and keeps a reference to each, forgetting the dead ones only
 * when Count is called. Make applies no limit, so the caller must compare Count with its cap
 * first.
 */
#include "game/scenery/LivingCopies.h"

#include "engine/Engine.h"

namespace game {

engine::SceneObject& LivingCopies::Make(const engine::SceneObject& original,
                                        engine::Vector3 position, engine::Quaternion rotation) {
    engine::SceneObject& copy = original.World().Instantiate(original);
    copy.Transform().SetPosition(position);
    copy.Transform().SetRotation(rotation);
    copy.SetActive(true);
    copies_.emplace_back(copy);
    return copy;
}

int LivingCopies::Count() {
    // A copy waiting to be destroyed no longer counts, so its place is free at once.
    std::erase_if(copies_, [](const engine::Ref<engine::SceneObject>& copy) {
        return !copy || copy->IsDestroyPending();
    });
    return static_cast<int>(copies_.size());
}

}  // namespace game
