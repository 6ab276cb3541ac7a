#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"
#include "engine/components/TrailRenderer.h"

#include <vector>

namespace game {

// A keyboard switch for staging ad footage: K bursts the mud shower (every
// active particle system under mudShowerHolder at 85 per second, fading by 13
// per second per system, each handed the level current at its turn) and
// switches the trails on. A holder without systems leaves the level at 0, and
// K then only switches the trails on.
// The trails stop the frame after a burst has faded out, so each K is one whole take.
class AdFxController : public engine::Behaviour {
public:
    static void Describe(engine::ComponentTypeBuilder<AdFxController>& type);

    std::vector<engine::Ref<engine::TrailRenderer>> trails;
    engine::Ref<engine::SceneObject> mudShowerHolder;
    // Particles per second the shower emits now.
    float currentEmission = 0;

    void Update() override;

    void OpenFXS();
    void OpenTrails();
    void SupressFXS();
    void CloseTrails();

private:
    // A burst is fading; the trails stop once it is over.
    bool fading_ = false;
};

}  // namespace game
