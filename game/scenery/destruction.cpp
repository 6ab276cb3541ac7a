/*
 * Breaks a prop in reaction to a timer, a collision, a trigger or a press, all of which lead to
 * Crushing. Crushing switches off what stood whole, plays the feedback, throws the pieces and
 * schedules the removal of the object. Awake comes first, since it shows the whole parts and
 * starts the timer. The pitch and the spin of the pieces are drawn from the world's shared
 * generator, so a change in the number or order of draws alters what later users of it get.
 */
#include "game/scenery/destruction.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Quote.h"
#include "engine/RandomGenerator.h"
#include "engine/SaturatingCast.h"
#include "engine/ServiceRegistry.h"
#include "engine/components/AudioSource.h"
#include "engine/components/Collider.h"
#include "engine/components/Renderer.h"
#include "engine/components/Rigidbody.h"
#include "game/feedback/HapticHandler.h"
#include "game/level/UiHandler.h"
#include "game/scenery/BulletsDamage.h"
#include "game/state/ProgressKeys.h"
#include "platform/SavedVariables.h"

#include <utility>

namespace game {

namespace {

// Empty references are skipped, so a list may have gaps.
void ShowAll(const std::vector<engine::Ref<engine::SceneObject>>& objects, bool shown) {
    for (const auto& object : objects)
        if (engine::SceneObject* o = object.Get()) o->SetActive(shown);
}

// A damage source that hit first has already asked for its own removal; it
// still counts for the hit that spent it.
const BulletsDamage* DamageSourceOf(const engine::SceneObject& object) {
    // The cast also accepts classes derived from BulletsDamage, and the first match in component
    // order wins.
    for (const auto& component : object.Components())
        if (const auto* source = dynamic_cast<const BulletsDamage*>(component.get())) return source;
    return nullptr;
}

}  // namespace

// "Crushing" and "DestructObject" are also the names passed to Invoke below, so keep the spellings
// in step.
void destruction::Describe(engine::ComponentTypeBuilder<destruction>& type) {
    type.Field("Chunks", &destruction::Chunks)
        .Field("HidingObjs", &destruction::HidingObjs)
        .Field("Health", &destruction::Health)
        .Field("ExplosionForce", &destruction::ExplosionForce)
        .Field("ChunksRotation", &destruction::ChunksRotation)
        .Field("strength", &destruction::strength)
        .Field("BreakByClick", &destruction::BreakByClick)
        .Field("DestroyAftertime", &destruction::DestroyAftertime)
        .Field("time", &destruction::time)
        .Field("FX", &destruction::FX)
        .Field("AutoDestroy", &destruction::AutoDestroy)
        .Field("AutoDestTime", &destruction::AutoDestTime)
        .Operation("Crushing", &destruction::Crushing)
        .Operation("DestructObject", &destruction::DestructObject);
}

void destruction::Awake() {
    if (AutoDestroy) Invoke("Crushing", AutoDestTime);
    // The draw happens only when there is an audio source.
    if (auto* source = Owner().GetComponent<engine::AudioSource>())
        source->pitch = World().Random().Range(0.7f, 1.1f);
    ShowAll(HidingObjs, true);
}

void destruction::OnCollisionEnter(const engine::Collision& collision) {
    if (const BulletsDamage* source = DamageSourceOf(collision.gameObject)) {
        // Subtracted as double so that a large Damage can't overflow the int. With Health 100 and
        // Damage 40, hits leave 60, 20 and -20, and the third breaks the prop. A source's hit is
        // judged by health alone, whatever its speed.
        Health = engine::SaturatingCast<int>(static_cast<double>(Health) - source->Damage);
        if (Health <= 0) Crushing();
    } else if (collision.relativeVelocity.Magnitude() > strength) {
        // The comparison is strict: with strength 5, an impact at exactly 5 leaves the prop whole.
        Crushing();
    }
}

void destruction::OnTriggerEnter(engine::Collider& other) {
    if (other.Owner().CompareTag("Player")) Crushing();
}

void destruction::OnMouseDown() {
    if (!BreakByClick) return;
    Crushing();
    // Cleared so that later presses do nothing.
    BreakByClick = false;
}

void destruction::Crushing() {
    ShowAll(HidingObjs, false);
    if (engine::SceneObject* fx = FX.Get()) fx->SetActive(true);
    Feedback();
    engine::SceneObject& prop = Owner();
    if (auto* renderer = prop.GetComponent<engine::Renderer>()) renderer->enabled = false;
    // Every collider, so that nothing reaches the broken prop any more.
    for (auto* collider : prop.GetComponents<engine::Collider>()) collider->enabled = false;
    // With its colliders off, a body still under physics would fall; a kinematic one stays put.
    if (auto* body = prop.GetComponent<engine::Rigidbody>()) body->isKinematic = true;
    FlyApart();
    // Without DestroyAftertime the broken prop stays in the scene, undrawn.
    if (DestroyAftertime) Invoke("DestructObject", time);
}

void destruction::DestructObject() { World().Destroy(Owner()); }

void destruction::Feedback() {
    auto* source = Owner().GetComponent<engine::AudioSource>();
    const auto* saved = World().Services().Find<platform::SavedVariables>();
    // A prop without an audio source doesn't vibrate either.
    if (!source || !saved) return;
    // A setting of the wrong type ends the feedback where it was read; the
    // prop breaks all the same.
    try {
        if (saved->ReadBool(keys::kSound)) source->Play();
        if (!saved->ReadBool(keys::kHaptic)) return;
    } catch (const platform::SavedVariableError& error) {
        World().Log("scenery")->error("destruction on {}: {}", engine::Quote(Owner().name),
                                      error.what());
        return;
    }
    if (HapticHandler* haptics = LevelHaptics()) haptics->HapticSoundless();
}

HapticHandler* destruction::LevelHaptics() {
    const UiHandler* level = UiHandler::Instance();
    HapticHandler* haptics = level ? level->Owner().GetComponent<HapticHandler>() : nullptr;
    // The flag is touched only when the handler is missing, so each prop warns once however often
    // it breaks.
    if (!haptics && !std::exchange(warnedNoHaptics_, true))
        World().Log("scenery")->warn(
            "destruction on {}: no HapticHandler on the level controller's object; the "
            "break does not vibrate",
            engine::Quote(Owner().name));
    return haptics;
}

void destruction::FlyApart() {
    engine::RandomGenerator& random = World().Random();
    const engine::Vector3 forward = engine::Vector3::Forward();
    const engine::Vector3 right = engine::Vector3::Right();
    for (const auto& chunk : Chunks) {
        engine::SceneObject* piece = chunk.Get();
        // Switched on before the pushes below, which are meant for an active body.
        if (piece) piece->SetActive(true);
        // Drawn even for a piece without a body, so the draws keep in step with the list.
        const float aboutForward = random.Range(-5.0f, 5.0f);
        const float aboutRight = random.Range(-5.0f, 5.0f);
        auto* body = piece ? piece->GetComponent<engine::Rigidbody>() : nullptr;
        if (!body) continue;
        body->AddRelativeForce(forward * -ExplosionForce);
        // Relative to the piece's own axes. With ChunksRotation 20 and a draw of 3 the torque is
        // -60 about forward; the draws keep it within 100 either way.
        body->AddRelativeTorque(forward * -ChunksRotation * aboutForward);
        body->AddRelativeTorque(right * -ChunksRotation * aboutRight);
    }
}

}  // namespace game
