/*
 * Collects event parameters in separate string, integer and double sets, plus one free text. Each
 * setter returns the object, so calls can be chained.
 */
#include "game/services/Params.h"

#include "engine/Engine.h"

namespace VelmoraSDK {

namespace {
// Logs through the current engine, so a refusal needs one to be running.
void Refused(std::string_view line) { engine::Engine::Current().Log("Velmora")->error(line); }
}  // namespace

Params& Params::Set(std::string_view key, std::string_view value) {
    // A refused value is logged and dropped, and the chain goes on. The limit holds for each type,
    // so four strings leave the integers and doubles their own places.
    if (!stringVals.Set(key, std::string(value)))
        Refused("You cannot set more than 4 string values for event parameters.");
    return *this;
}

Params& Params::Set(std::string_view key, std::int32_t value) {
    if (!intVals.Set(key, value))
        Refused("You cannot set more than 4 integer values for event parameters.");
    return *this;
}

Params& Params::Set(std::string_view key, double value) {
    if (!doubleVals.Set(key, value))
        Refused("You cannot set more than 4 double values for event parameters.");
    return *this;
}

Params& Params::CustomString(std::string_view text) {
    // A later call replaces the earlier text.
    customData = std::string(text);
    return *this;
}

}  // namespace VelmoraSDK
