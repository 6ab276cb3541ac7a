/*
 * Turns named gameplay operations into a vibration and a sound. The paired operations hand a fixed
 * kind and their clip to Feedback, which reads the saved settings afresh on every call and then
 * goes through Vibrate and Source; HapticSoundless goes straight to Vibrate. A missing haptics
 * service or audio source costs only its own half of the feedback.
 */
#include "game/feedback/HapticHandler.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Quote.h"
#include "engine/ServiceRegistry.h"
#include "game/state/ProgressKeys.h"
#include "platform/SavedVariables.h"

namespace game {

using platform::HapticKind;

void HapticHandler::Describe(engine::ComponentTypeBuilder<HapticHandler>& type) {
    type.Field("audioListener", &HapticHandler::audioListener)
        .Field("collectAudio", &HapticHandler::collectAudio)
        .Field("crashAudio", &HapticHandler::crashAudio)
        .Field("carCollectAudio", &HapticHandler::carCollectAudio)
        .Field("slipAudio", &HapticHandler::slipAudio)
        .Field("bumperAudio", &HapticHandler::bumperAudio)
        .Field("mySource", &HapticHandler::mySource)
        .Operation("CollectibleHaptic", &HapticHandler::CollectibleHaptic)
        .Operation("BumperHaptic", &HapticHandler::BumperHaptic)
        .Operation("OilHaptic", &HapticHandler::OilHaptic)
        .Operation("CrashNegativeHaptic", &HapticHandler::CrashNegativeHaptic)
        .Operation("CrashPositiveHaptic", &HapticHandler::CrashPositiveHaptic)
        .Operation("HapticSoundless", &HapticHandler::HapticSoundless);
}

void HapticHandler::CollectibleHaptic() { Feedback(HapticKind::MediumImpact, collectAudio); }
void HapticHandler::BumperHaptic() { Feedback(HapticKind::RigidImpact, bumperAudio); }
void HapticHandler::OilHaptic() { Feedback(HapticKind::SoftImpact, slipAudio); }
void HapticHandler::CrashNegativeHaptic() { Feedback(HapticKind::Failure, crashAudio); }
void HapticHandler::CrashPositiveHaptic() { Feedback(HapticKind::Success, carCollectAudio); }
void HapticHandler::HapticSoundless() { Vibrate(HapticKind::RigidImpact); }

// The two settings are independent: with haptics off and sound on, only the clip plays. Vibration
// comes first, so an unreadable sound setting still lets it through, while an unreadable haptic
// setting stops both.
void HapticHandler::Feedback(HapticKind kind, const std::string& clip) {
    const auto& saved = World().Services().Get<platform::SavedVariables>();
    // A setting of the wrong type ends the feedback where it was read.
    try {
        if (saved.ReadBool(keys::kHaptic)) Vibrate(kind);
        if (!saved.ReadBool(keys::kSound)) return;
    } catch (const platform::SavedVariableError& error) {
        // Unlike the warnings about missing outputs, this is logged on each failing call.
        World()
            .Log("feedback")
            ->error("HapticHandler on {}: {}", engine::Quote(Owner().name), error.what());
        return;
    }
    if (engine::AudioSource* source = Source()) source->PlayOneShot(clip);
}

// The service is looked up on every call, so one registered later is used from then on; the flag
// limits the log, not the attempts.
void HapticHandler::Vibrate(HapticKind kind) {
    if (auto* haptics = World().Services().Find<platform::Haptics>()) {
        haptics->Play(kind);
    } else if (!warnedNoHaptics_) {
        warnedNoHaptics_ = true;
        World()
            .Log("feedback")
            ->warn("HapticHandler on {}: no haptics service, vibrations are skipped",
                   engine::Quote(Owner().name));
    }
}

// A source already set is kept until it is gone or about to be destroyed, and only then searched
// for again. While none is found, every call repeats the search, so a source that appears later
// starts to play. The result may be null, which Feedback checks.
engine::AudioSource* HapticHandler::Source() {
    if (mySource && !mySource->IsDestroyPending()) return mySource.Get();
    mySource =
        audioListener ? audioListener->GetComponentInChildren<engine::AudioSource>() : nullptr;
    // Once per handler, so a level full of pick-ups does not flood the log.
    if (!mySource && !warnedNoSource_) {
        warnedNoSource_ = true;
        World()
            .Log("feedback")
            ->warn("HapticHandler on {}: no active audio source under {}, sounds are skipped",
                   engine::Quote(Owner().name),
                   audioListener ? engine::Quote(audioListener->name) : "an unset audioListener");
    }
    return mySource.Get();
}

}  // namespace game
