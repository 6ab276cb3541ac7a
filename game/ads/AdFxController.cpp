/*
 * Stages the mud shower and the trails for one take at a time. Update reads the key first and then
 * either fades the shower, while currentEmission is above 0, or lets CloseTrails end the take.
 * currentEmission carries the level from frame to frame, and fading_ records that a fade has run.
 */
#include "game/ads/AdFxController.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/InputState.h"
#include "engine/Time.h"
#include "engine/components/ParticleSystem.h"

namespace game {

namespace {
constexpr float kBurstRate = 85;
constexpr float kFadePerSecond = 13;

std::vector<engine::ParticleSystem*> ShowerOf(const engine::Ref<engine::SceneObject>& holder) {
    if (const engine::SceneObject* object = holder.Get())
        return object->GetComponentsInChildren<engine::ParticleSystem>();
    return {};
}
}  // namespace

void AdFxController::Describe(engine::ComponentTypeBuilder<AdFxController>& type) {
    type.Field("trails", &AdFxController::trails)
        .Field("mudShowerHolder", &AdFxController::mudShowerHolder)
        .Operation("OpenFXS", &AdFxController::OpenFXS)
        .Operation("OpenTrails", &AdFxController::OpenTrails)
        .Operation("SupressFXS", &AdFxController::SupressFXS)
        .Operation("CloseTrails", &AdFxController::CloseTrails);
}

void AdFxController::Update() {
    if (World().Input().GetKeyDown(engine::KeyCode::K)) {
        OpenFXS();
        OpenTrails();
    }
    if (currentEmission > 0)
        SupressFXS();
    else
        CloseTrails();
}

void AdFxController::OpenFXS() {
    for (engine::ParticleSystem* system : ShowerOf(mudShowerHolder)) {
        currentEmission = kBurstRate;
        system->emissionRate = kBurstRate;
    }
}

void AdFxController::OpenTrails() {
    for (const auto& trail : trails) {
        if (trail) trail->emitting = true;
    }
}

void AdFxController::SupressFXS() {
    const float step = World().Time().DeltaTime();
    for (engine::ParticleSystem* system : ShowerOf(mudShowerHolder)) {
        // The step is taken once per system, not once per frame: with two systems, a level of 85
        // and a frame of 0.1 s, the first gets 83.7 and the second 82.4.
        currentEmission -= kFadePerSecond * step;
        system->emissionRate = currentEmission;
        fading_ = true;
    }
}

void AdFxController::CloseTrails() {
    // Update comes here in every frame without a burst; without this check, trails switched on for
    // a holder with no systems would stop in the same frame.
    if (!fading_) return;
    fading_ = false;
    for (const auto& trail : trails) {
        if (trail) trail->emitting = false;
    }
}

}  // namespace game
