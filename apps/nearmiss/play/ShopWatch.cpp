/*
 * Follows the player through the shop scene and writes what happens there as shop lines. Scene
 * changes are reported at once from SceneLoaded, while claims and selections arrive through the
 * shop's signals and wait in held_ until PlayerMoved flushes them. The counts in the shared
 * summary rise when the event occurs, not when its line is written. What is owned or in use is
 * read from the game's stores at the moment it is needed.
 */
#include "apps/nearmiss/play/ShopWatch.h"

#include "engine/Engine.h"
#include "engine/SceneManager.h"
#include "game/shop/PackOrder.h"
#include "game/shop/ShopEvents.h"
#include "game/state/LevelIndex.h"
#include "game/state/ProgressKeys.h"
#include "game/state/Stores.h"

#include <utility>

namespace cli {

ShopWatch::ShopWatch(engine::Engine& world, PlayReport& report, PlaySummary& summary)
    : world_(world),
      report_(report),
      summary_(summary),
      shopScene_(world.Scenes().IndexOf("Shop")) {
    game::ShopEvents& shop = game::ShopEvents::Of(world);
    // The handlers capture this, so the watch must stay at its address for as long as they are
    // connected.
    claims_ = shop.packClaimed.ConnectScoped([this](const game::PackClaim& claim) {
        ++summary_.packsClaimed;
        Hold("claim", claim.pack, claim.from, claim.inUse);
    });
    selections_ = shop.packSelected.ConnectScoped([this](const game::PackSelection& selection) {
        ++summary_.packChanges;
        Hold("select", selection.pack, selection.from, false);
    });
}

void ShopWatch::Hold(std::string event, int pack, std::optional<int> from, bool inUse) {
    ShopLine line;
    line.event = std::move(event);
    line.pack = pack;
    line.from = from;
    line.inUse = inUse;
    held_.push_back(std::move(line));
}

void ShopWatch::SceneLoaded(int buildIndex, const std::optional<game::LevelEnding>&) {
    // Leaving is told before any new visit. A shop scene loaded again from within the shop writes
    // no leave line, but counts as another visit.
    if (inShop_ && buildIndex != shopScene_) {
        inShop_ = false;
        ShopLine leave;
        leave.event = "leave";
        leave.buildIndex = buildIndex;
        report_.Shop(leave);
    }
    // Without a shop scene in the build shopScene_ is negative, and a load with the same negative
    // index must not pass for a visit.
    if (buildIndex != shopScene_ || shopScene_ < 0) return;
    inShop_ = true;
    ++summary_.shopVisits;
    const game::Stores stores = game::Stores::Of(world_);
    ShopLine open;
    open.event = "open";
    open.number = game::LevelNumber(game::ReadLevelIndex(stores.prefs, nullptr), nullptr);
    open.pack = ActivePack();
    open.owned = OwnedPacks();
    report_.Shop(open);
}

void ShopWatch::PlayerMoved() {
    for (const ShopLine& line : held_) report_.Shop(line);
    // Emptied after writing, so that no line is shown again on the next frame.
    held_.clear();
}

void ShopWatch::Closed() { summary_.packsOwned = static_cast<int>(OwnedPacks().size()); }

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
