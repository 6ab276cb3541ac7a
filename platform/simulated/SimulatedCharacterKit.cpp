/*
 * Appends an owned copy of each requested animation name to played.
 */
#include "platform/simulated/SimulatedCharacterKit.h"

namespace platform {

void SimulatedAnimationPlayer::Play(std::string_view animation) { played.emplace_back(animation); }

}  // namespace platform
