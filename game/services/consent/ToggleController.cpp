#include "game/services/consent/ToggleController.h"

#include "engine/ComponentRegistry.h"
#include "engine/tween/TransformTweens.h"

namespace VelmoraSDK {

void ToggleController::Describe(engine::ComponentTypeBuilder<ToggleController>& type) {
    engine::DescribeToggle(type);
    type.Field("onImage", &ToggleController::onImage)
        .Field("offImage", &ToggleController::offImage)
        .Field("handle", &ToggleController::handle)
        .Field("onPosition", &ToggleController::onPosition)
        .Field("offPosition", &ToggleController::offPosition)
        .Field("speed", &ToggleController::speed)
        .Operation("Switch", &ToggleController::Switch);
}

void ToggleController::Start() {
    ShowBackground();
    if (handle) handle->SetLocalPosition(isOn ? onPosition : offPosition);
}

void ToggleController::ValueChanged() {
    ShowBackground();
    if (!handle) return;
    // A tap during the slide turns the handle back from where it is.
    slide_.Kill();
    const engine::Vector3 target = isOn ? onPosition : offPosition;
    if (speed <= 0) {
        handle->SetLocalPosition(target);
        return;
    }
    // Real time: the screen comes before any level could stop game time.
    slide_ = engine::LocalJumpTo(*handle, target, 0, 1 / speed).SetUnscaledTime();
}

void ToggleController::ShowBackground() {
    if (onImage) onImage->enabled = isOn;
    if (offImage) offImage->enabled = !isOn;
}

}  // namespace VelmoraSDK
