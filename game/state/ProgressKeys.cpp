/*
 * Builds the per-pack keys: pack 8 gives "rewardPack8" and "PackActive8".
 */
#include "game/state/ProgressKeys.h"

namespace game::keys {

std::string RewardPack(int pack) { return "rewardPack" + std::to_string(pack); }

std::string PackActive(int pack) { return "PackActive" + std::to_string(pack); }

}  // namespace game::keys
