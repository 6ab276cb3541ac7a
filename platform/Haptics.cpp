/*
 * Maps each kind of haptic feedback to fixed lowercase words and defines the interface's
 * destructor.
 */
#include "platform/Haptics.h"

namespace platform {

Haptics::~Haptics() = default;

std::string_view HapticKindName(HapticKind kind) {
    switch (kind) {
        case HapticKind::MediumImpact:
            return "medium impact";
        case HapticKind::RigidImpact:
            return "rigid impact";
        case HapticKind::SoftImpact:
            return "soft impact";
        case HapticKind::Success:
            return "success";
        case HapticKind::Failure:
            return "failure";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "unknown";
}

}  // namespace platform
