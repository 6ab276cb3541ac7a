#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"

#include <vector>

namespace game {

class HapticHandler;

// A breakable prop. It breaks (Crushing) on a hard enough hit, when damage
// sources have taken its health, when the player's car drives into it, on a
// press when BreakByClick, and by itself AutoDestTime seconds after it was
// made: its whole parts hide, its pieces fly apart, it sounds and vibrates as
// the player's settings allow, and it removes itself `time` seconds later.
// It keeps no broken flag: a pending automatic break breaks it again.
class destruction : public engine::Behaviour {
public:
    static void Describe(engine::ComponentTypeBuilder<destruction>& type);

    // Hidden until the break; each has a rigid body.
    std::vector<engine::Ref<engine::SceneObject>> Chunks;
    std::vector<engine::Ref<engine::SceneObject>> HidingObjs;
    int Health = 100;
    float ExplosionForce = 200;
    float ChunksRotation = 20;
    // Impact speed above which a collision breaks it.
    float strength = 5;
    bool BreakByClick = false;
    bool DestroyAftertime = true;
    float time = 15;
    engine::Ref<engine::SceneObject> FX;
    bool AutoDestroy = true;
    float AutoDestTime = 2;

    void Awake() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnMouseDown() override;

    void Crushing();
    void DestructObject();

private:
    void Feedback();
    HapticHandler* LevelHaptics();
    void FlyApart();

    bool warnedNoHaptics_ = false;
};

}  // namespace game
