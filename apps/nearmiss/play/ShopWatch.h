#pragma once

#include "apps/nearmiss/play/PlayReport.h"
#include "engine/Connection.h"

#include <optional>
#include <vector>

namespace engine {
class Engine;
}

namespace cli {

// Turns the player's time in the shop scene into `play`'s shop lines and
// counts: the visit with the pack in use and the packs owned, each pack
// claimed (with the pack in use its grant changed) and each pack selected
// while there, as the shop announces them, and the scene left for.
class ShopWatch {
public:
    ShopWatch(engine::Engine& world, PlayReport& report, PlaySummary& summary);

    // Shows the frame's claims and selections, after the frame's other lines
    // and the player's answer to it; the host calls it once the player has moved.
    void AfterFrame();
    // The packs owned once the run is over.
    void Finish();

private:
    void SceneLoaded(int buildIndex);
    std::vector<int> OwnedPacks() const;
    // None when the stored value is not a whole number, which the game logs.
    std::optional<int> ActivePack() const;

    engine::Engine& world_;
    PlayReport& report_;
    PlaySummary& summary_;
    int shopScene_ = -1;
    bool inShop_ = false;
    std::vector<ShopLine> held_;
    engine::Connection loads_;
    engine::Connection claims_;
    engine::Connection selections_;
};

}  // namespace cli
