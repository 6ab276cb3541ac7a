#include "game/ads/AdRequests.h"

namespace game {

AdRequests::~AdRequests() = default;

}  // namespace game
