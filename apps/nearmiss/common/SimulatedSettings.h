#pragma once

#include "platform/simulated/SimulatedAdSettings.h"
#include "platform/simulated/SimulatedPushNotifications.h"
#include "platform/simulated/SimulatedStoreSettings.h"
#include "sim/PlayerProfile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// How the simulated services a player's world is given behave.
namespace cli {

// The simulated network's settings: the file given or the content's, with
// the fill given; none, with `error`, when they cannot be used.
std::optional<platform::SimulatedAdSettings> LoadAdSettings(const std::string& file,
                                                            std::optional<double> fill,
                                                            std::string& error);
// The simulated store's settings: the file given or content/products.json.
std::optional<platform::SimulatedStoreSettings> LoadStoreSettings(const std::string& file,
                                                                  std::string& error);

// The push prompt's answer: "grant", "deny", "ignore", or empty for the
// profile's, drawn from the seed.
platform::SimulatedPushSettings PushAnswer(std::string_view push, const sim::PlayerProfile& profile,
                                           std::uint64_t seed);

}  // namespace cli
