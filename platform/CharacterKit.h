#pragma once

#include "engine/Component.h"

#include <string_view>

namespace platform {

// The stylised-character kit. Its parts are components on a person's object,
// so a copy of a person template carries its own; the host registers the
// implementations under the kit's type names ("FemaleCharacterMaker",
// "MaleCharacterMaker", "CharacterAnimationPlayer").

// The kit's walking animations, by the names its player knows them by.
inline constexpr std::string_view kFemaleWalkAnimation = "FemaleWalk";
inline constexpr std::string_view kMaleWalkAnimation = "MaleWalk";

// Builds one figure: prepare, then randomise its appearance, then bake the
// chosen parts into the figure that is drawn.
class CharacterMaker : public engine::Component {
public:
    ~CharacterMaker() override;
    virtual void Prepare() = 0;
    virtual void RandomizeAppearance() = 0;
    virtual void Bake() = 0;
};

class FemaleCharacterMaker : public CharacterMaker {};
class MaleCharacterMaker : public CharacterMaker {};

// Plays the kit's animations on the figure, by name.
class CharacterAnimationPlayer : public engine::Component {
public:
    ~CharacterAnimationPlayer() override;
    virtual void Play(std::string_view animation) = 0;
};

}  // namespace platform
