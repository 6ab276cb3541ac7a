#pragma once

#include "platform/CharacterKit.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class MakerStep { Prepare, RandomizeAppearance, Bake };

// A figure nobody sees: the steps it was taken through, in order.
template <class Maker>
class SimulatedCharacterMaker : public Maker {
public:
    std::vector<MakerStep> steps;

    void Prepare() override { steps.push_back(MakerStep::Prepare); }
    void RandomizeAppearance() override { steps.push_back(MakerStep::RandomizeAppearance); }
    void Bake() override { steps.push_back(MakerStep::Bake); }
};

using SimulatedFemaleCharacterMaker = SimulatedCharacterMaker<FemaleCharacterMaker>;
using SimulatedMaleCharacterMaker = SimulatedCharacterMaker<MaleCharacterMaker>;

// Plays nothing: the animations asked for, in order.
class SimulatedAnimationPlayer : public CharacterAnimationPlayer {
public:
    std::vector<std::string> played;

    void Play(std::string_view animation) override;
};

}  // namespace platform
