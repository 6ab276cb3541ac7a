#pragma once

#include <string_view>

namespace platform {

// The kinds of feedback the vibration library plays: short impacts of three
// feels and the two notification patterns.
enum class HapticKind { MediumImpact, RigidImpact, SoftImpact, Success, Failure };

std::string_view HapticKindName(HapticKind kind);

// The device's vibration library. Plays the kind as it is, with no fallback to
// a plain vibration and no gamepad rumble.
class Haptics {
public:
    virtual ~Haptics();
    virtual void Play(HapticKind kind) = 0;
};

}  // namespace platform
