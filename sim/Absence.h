#pragma once

#include "platform/PushNotifications.h"

#include <optional>

namespace engine {
class Engine;
}

namespace sim {

// A time the player spends away from the game between two levels.
struct Absence {
    double seconds = 0;
    // The notification whose press brings the player back; none when the
    // player comes back unasked.
    std::optional<platform::PushNotification> back;
};

// Spends a time away as a phone would: the game loses focus, the seconds
// pass on the machine's clock, the notification is pressed (on the simulated
// push service, when there is one), and the game has focus again.
void SpendAbsence(engine::Engine& world, const Absence& absence);

}  // namespace sim
