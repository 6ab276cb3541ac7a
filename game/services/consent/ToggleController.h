#pragma once

#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/Toggle.h"

namespace VelmoraSDK {

// One consent switch: the engine's toggle, which a tap flips at once (so the
// screen can tell in the same frame), showing its side's background and
// sliding the handle over to its side.
class ToggleController : public engine::Toggle {
public:
    static void Describe(engine::ComponentTypeBuilder<ToggleController>& type);

    // The background of each side; only the current side's is shown.
    engine::Ref<engine::Image> onImage;
    engine::Ref<engine::Image> offImage;
    engine::Ref<engine::Transform> handle;
    // The handle's local positions.
    engine::Vector3 onPosition;
    engine::Vector3 offPosition;
    // Switches per second; 0 or less places the handle at once.
    float speed = 8;

    void Start() override;
    void Switch() { SetIsOn(!isOn); }

protected:
    void ValueChanged() override;

private:
    void ShowBackground();

    engine::Tween slide_;
};

}  // namespace VelmoraSDK
