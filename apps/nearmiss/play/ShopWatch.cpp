#include "apps/nearmiss/play/ShopWatch.h"

#include "engine/Engine.h"
#include "game/shop/PackOrder.h"
#include "game/state/LevelIndex.h"
#include "game/state/ProgressKeys.h"
#include "game/state/Stores.h"

#include <algorithm>
#include <utility>

namespace cli {

ShopWatch::ShopWatch(engine::Engine& world, PlayReport& report, PlaySummary& summary)
    : world_(world),
      report_(report),
      summary_(summary),
      shopScene_(world.Scenes().IndexOf("Shop")) {
    loads_ = world.Scenes().sceneLoaded.ConnectScoped(
        [this](int buildIndex) { SceneLoaded(buildIndex); });
}

void ShopWatch::SceneLoaded(int buildIndex) {
    if (inShop_ && buildIndex != shopScene_) {
        inShop_ = false;
        ShopLine leave;
        leave.event = "leave";
        leave.buildIndex = buildIndex;
        report_.Shop(leave);
    }
    if (buildIndex != shopScene_ || shopScene_ < 0) return;
    inShop_ = true;
    ++summary_.shopVisits;
    owned_ = OwnedPacks();
    active_ = ActivePack();
    const int level = game::ReadLevelIndex(game::Stores::Of(world_).prefs, nullptr);
    ShopLine open;
    open.event = "open";
    open.number = game::LevelNumber(level, nullptr);
    open.pack = active_;
    open.owned = owned_;
    report_.Shop(open);
}

void ShopWatch::AfterFrame() {
    if (!inShop_) return;
    const std::optional<int> active = ActivePack();
    for (int pack : OwnedPacks()) {
        if (std::find(owned_.begin(), owned_.end(), pack) != owned_.end()) continue;
        owned_.push_back(pack);
        ++summary_.packsClaimed;
        ShopLine claim;
        claim.event = "claim";
        claim.pack = pack;
        // A claim's grant makes the pack the one in use in the same frame.
        if (active == pack && active_ != pack) {
            claim.inUse = true;
            claim.from = std::exchange(active_, active);
        }
        report_.Shop(claim);
    }
    // A value the game cannot read changes nothing the player chose.
    if (active && active != active_) {
        ++summary_.packChanges;
        ShopLine select;
        select.event = "select";
        select.pack = active;
        select.from = std::exchange(active_, active);
        report_.Shop(select);
    }
}

void ShopWatch::Finish() { summary_.packsOwned = static_cast<int>(OwnedPacks().size()); }

std::vector<int> ShopWatch::OwnedPacks() const {
    // The starting pack is every player's, written down (as the shop does) or not.
    std::vector<int> owned = {0};
    const game::Stores stores = game::Stores::Of(world_);
    for (int pack = 1; pack < game::kPackCount; ++pack)
        if (game::OwnsPack(stores.prefs, pack)) owned.push_back(pack);
    return owned;
}

std::optional<int> ShopWatch::ActivePack() const {
    try {
        return game::Stores::Of(world_).saved.ReadIntText(game::keys::kActivePack);
    } catch (const platform::SavedVariableError&) {
        return std::nullopt;
    }
}

}  // namespace cli
