#pragma once

#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"

#include <vector>

namespace game {

// The copies of templates one behaviour has made and that still live, so it
// can hold their number under a cap. A copy of the behaviour has made none.
class LivingCopies {
public:
    LivingCopies() = default;
    LivingCopies(const LivingCopies&) {}
    LivingCopies& operator=(const LivingCopies&) = delete;

    // A shown copy of `original` at the top of the scene, placed in the world.
    // Templates wait in their scene hidden, so the copy is switched on.
    engine::SceneObject& Make(const engine::SceneObject& original, engine::Vector3 position,
                              engine::Quaternion rotation);
    int Count();

private:
    std::vector<engine::Ref<engine::SceneObject>> copies_;
};

}  // namespace game
