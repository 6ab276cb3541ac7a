/*
 * Fills the typed slots of an event's bag; each setter returns the same bag, so a refusal never
 * breaks the chain.
 */
#include "game/services/analytics/Params.h"

namespace VelmoraSDK {

Params& Params::Set(std::string_view key, std::string_view value) {
    // `refusals` keeps views, so its texts must outlive the bag, as string literals do.
    if (!stringVals.Set(key, std::string(value)))
        refusals.push_back("You cannot set more than 4 string values for event parameters.");
    return *this;
}

Params& Params::Set(std::string_view key, std::int32_t value) {
    if (!intVals.Set(key, value))
        refusals.push_back("You cannot set more than 4 integer values for event parameters.");
    return *this;
}

Params& Params::Set(std::string_view key, double value) {
    if (!doubleVals.Set(key, value))
        refusals.push_back("You cannot set more than 4 double values for event parameters.");
    return *this;
}

Params& Params::CustomString(std::string_view text) {
    // A later call replaces the earlier text.
    customData = std::string(text);
    return *this;
}

}  // namespace VelmoraSDK
