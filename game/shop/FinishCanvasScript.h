#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <array>
#include <vector>

namespace game {

// The win screen's pack progress bar: a picture of the next pack filling up
// over a cycle of levels, and its percentage. Set once, when the screen is
// first shown.
class FinishCanvasScript : public engine::Behaviour {
public:
    static void Describe(engine::ComponentTypeBuilder<FinishCanvasScript>& type);

    // Filled and outline pictures; index = pack number - 1.
    std::vector<engine::Named<engine::SpriteKind>> fills;
    std::vector<engine::Named<engine::SpriteKind>> contours;
    // Shows the filled picture (0) and the outline (1).
    std::array<engine::Ref<engine::Image>, 2> fillAndStroke;
    // Covers the filled picture; its vertical scale is the part still to go.
    engine::Ref<engine::Image> fillPercentage;
    engine::Ref<engine::Text> percText;
    engine::Ref<engine::SceneObject> percentageHolder;
    int curLevel = 0;
    // Levels per pack cycle.
    int packLevelCount = 0;

    void Awake() override;
    void HandlePercentage();
};

}  // namespace game
