#pragma once

#include "apps/nearmiss/common/RunWatcher.h"
#include "apps/nearmiss/play/PlayReport.h"
#include "engine/Connection.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace cli {

// Turns the player's time in the shop scene into `play`'s shop lines and
// counts: the visit with the pack in use and the packs owned, each pack
// claimed (with the pack in use its grant changed) and each pack selected
// while there, as the shop announces them, and the scene left for; the packs
// owned once the run is over. A frame's claims and selections are shown
// after the frame's other lines and the player's answer to it.
class ShopWatch final : public RunWatcher {
public:
    ShopWatch(engine::Engine& world, PlayReport& report, PlaySummary& summary);

    // Attached after the timeline: a level is shown left before the shop opens.
    void SceneLoaded(int buildIndex, const std::optional<game::LevelEnding>& left) override;
    void PlayerMoved() override;
    void Closed() override;

private:
    // A line for the frame's end.
    void Hold(std::string event, int pack, std::optional<int> from, bool inUse);
    std::vector<int> OwnedPacks() const;
    // None when the stored value is not a whole number, which the game logs.
    std::optional<int> ActivePack() const;

    engine::Engine& world_;
    PlayReport& report_;
    PlaySummary& summary_;
    int shopScene_ = -1;
    bool inShop_ = false;
    std::vector<ShopLine> held_;
    engine::Connection claims_;
    engine::Connection selections_;
};

}  // namespace cli
