/*
 * Plays an absence on a world; the notification is opened before focus returns, so code reacting
 * to the focus runs after the press.
 */
#include "sim/Absence.h"

#include "engine/Engine.h"
#include "engine/ServiceRegistry.h"
#include "platform/simulated/SimulatedPushNotifications.h"

namespace sim {

void SpendAbsence(engine::Engine& world, const Absence& absence) {
    world.SetApplicationFocus(false);
    world.PassRealTime(absence.seconds);
    if (absence.back) {
        if (auto* push = world.Services().Find<platform::SimulatedPushNotifications>())
            push->OpenThroughNotification(*absence.back);
    }
    world.SetApplicationFocus(true);
}

}  // namespace sim
