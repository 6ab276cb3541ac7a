/*
 * Defines the analytics interface's destructor outside the header and maps each dependency status
 * to the text of its own enumerator.
 */
#include "platform/GeneralAnalytics.h"

namespace platform {

GeneralAnalytics::~GeneralAnalytics() = default;

std::string_view DependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission:
            return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdating:
            return "UnavailableUpdating";
        case DependencyStatus::UnavailableUpdaterequired:
            return "UnavailableUpdaterequired";
        case DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    // Reached only by a value that is no enumerator, such as a cast integer. The switch has no
    // default, so a compiler can warn when a new enumerator lacks a case.
    return "UnavailableOther";
}

}  // namespace platform
