#include "platform/AnalyticsNative.h"

namespace platform {

AnalyticsController::~AnalyticsController() = default;
AnalyticsNative::~AnalyticsNative() = default;

}  // namespace platform
