/*
 * Anchors the virtual destructor; reading a report is left to implementations.
 */
#include "platform/CrashReports.h"

namespace platform {

CrashReports::~CrashReports() = default;

}  // namespace platform
