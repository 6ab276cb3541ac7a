/*
 * Defines both base destructors out of line; derived components supply the behaviour.
 */
#include "platform/CharacterKit.h"

namespace platform {

CharacterMaker::~CharacterMaker() = default;
CharacterAnimationPlayer::~CharacterAnimationPlayer() = default;

}  // namespace platform
