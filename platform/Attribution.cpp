/*
 * Anchors the destructor of an otherwise purely virtual interface to tracking.
 */
#include "platform/Attribution.h"

namespace platform {

Attribution::~Attribution() = default;

}  // namespace platform
