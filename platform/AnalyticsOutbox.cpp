#include "platform/AnalyticsOutbox.h"

namespace platform {

AnalyticsOutbox::~AnalyticsOutbox() = default;

}  // namespace platform
