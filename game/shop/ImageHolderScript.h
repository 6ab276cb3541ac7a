#pragma once

#include "engine/Behaviour.h"
#include "engine/resources/Resources.h"

#include <vector>

namespace game {

// Hands the car offer's pictures, set in the scene, to the level graphs.
class ImageHolderScript : public engine::Behaviour {
public:
    static void Describe(engine::ComponentTypeBuilder<ImageHolderScript>& type);

    std::vector<engine::Named<engine::SpriteKind>> offerImages;

    // The list itself, not a copy: what the graphs change stays changed.
    std::vector<engine::Named<engine::SpriteKind>>& GetImages() { return offerImages; }
};

}  // namespace game
