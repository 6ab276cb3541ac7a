#pragma once

#include "game/services/analytics/records/BaseData.h"

namespace VelmoraSDK {

// The purchase status question: who is asking, and nothing more.
struct IapStatusRequest : BaseData {};

}  // namespace VelmoraSDK
