#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/ui/Text.h"
#include "game/shop/PackOrder.h"

#include <array>
#include <string>

namespace game {

using PackNames = std::array<std::string, kPackCount>;

// Banner names by pack number.
inline const PackNames kBannerPackNames = {"ORIGINAL", "VINTAGE", "RACING",  "TRUCK", "LUXURY",
                                           "MUSCLE",   "GOLDEN",  "DIAMOND", "VIPER"};

// The start screen's banner naming the pack in use; it fades out shortly
// after the level starts.
class LevelStartManager : public engine::Behaviour {
public:
    static void Describe(engine::ComponentTypeBuilder<LevelStartManager>& type);

    engine::Ref<engine::Text> packName;
    int packNo = 0;
    PackNames packNames = kBannerPackNames;
    // Seconds of full visibility after the start, then seconds of the fade.
    float delayTime = 0.4f;
    float disappearTime = 1.0f;

    void Awake() override;
    void Update() override;

private:
    // The banner text, or none with one warning per banner.
    engine::Text* Banner();
    bool reportedNoBanner_ = false;
};

}  // namespace game
