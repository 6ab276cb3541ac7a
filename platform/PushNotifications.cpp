/*
 * Gives the abstract push service's virtual destructor its out-of-line definition.
 */
#include "platform/PushNotifications.h"

namespace platform {

PushNotifications::~PushNotifications() = default;

}  // namespace platform
