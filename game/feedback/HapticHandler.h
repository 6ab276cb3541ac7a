#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"
#include "engine/components/AudioSource.h"
#include "platform/Haptics.h"

#include <string>

namespace game {

// Gameplay feedback: a vibration and a one-shot sound per event, each gated by
// the player's saved "Haptic" and "Sound" settings. Lives on the level
// controller's object; the level graphs and the breakable props call it.
class HapticHandler : public engine::Behaviour {
public:
    static void Describe(engine::ComponentTypeBuilder<HapticHandler>& type);

    // The effects' audio source is the first active one under this object.
    engine::Ref<engine::SceneObject> audioListener;
    std::string collectAudio;
    std::string crashAudio;
    std::string carCollectAudio;
    std::string slipAudio;
    std::string bumperAudio;
    engine::Ref<engine::AudioSource> mySource;

    void CollectibleHaptic();
    void BumperHaptic();
    void OilHaptic();
    void CrashNegativeHaptic();
    void CrashPositiveHaptic();
    // Ungated: the caller has checked "Haptic" itself.
    void HapticSoundless();

private:
    void Feedback(platform::HapticKind kind, const std::string& clip);
    void Vibrate(platform::HapticKind kind);
    engine::AudioSource* Source();

    bool warnedNoHaptics_ = false;
    bool warnedNoSource_ = false;
};

}  // namespace game
