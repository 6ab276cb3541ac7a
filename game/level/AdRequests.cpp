#include "game/level/AdRequests.h"

namespace game {

AdRequests::~AdRequests() = default;

}  // namespace game
