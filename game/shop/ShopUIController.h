#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/Transform.h"
#include "engine/resources/Resources.h"
#include "game/shop/PackOrder.h"
#include "game/state/LevelSequence.h"

#include <spdlog/fwd.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

class NodeComponent;

// Shop names of packs 1 to 8, by pack number - 1.
using ShopPackNames = std::array<std::string, kPackCount - 1>;
inline const ShopPackNames kShopPackNames = {"Vintage", "Racing", "Truck",   "Luxury",
                                             "Muscle",  "Golden", "Diamond", "Viper"};

// The shop screen on the object tagged "ShopUI": lays the packs out on the
// nodes in the remote order, spins the platforms and glides the row to the
// pack in use or the one browsed, passes claims to the ad manager, makes a
// pack the one in use, and leaves for the current level's scene.
//
// An order text that breaks the rules (too many entries, no pack number,
// fewer nodes than entries) is logged once. A node the text does not relabel
// (past its end, at an entry the shop cannot show, or every node when there
// is no text) stays as the scene set it, and its presses act on the scene's
// pack. Presses from positions outside the table do nothing.
class ShopUIController : public engine::Behaviour {
public:
    static void Describe(engine::ComponentTypeBuilder<ShopUIController>& type);

    // Units between two platforms along the shifter's x: browsing and the
    // pack in use were tuned apart.
    static constexpr float kBrowseSpacing = 5.69f;
    static constexpr float kActiveSpacing = 5.71f;

    std::vector<engine::Ref<engine::Transform>> platforms;
    // One per shop position, position 0 first, each with a NodeComponent.
    std::vector<engine::Ref<engine::Transform>> nodes;
    engine::Ref<engine::Transform> platformShifter;
    // The picture of pack n at n - 1.
    std::vector<engine::Named<engine::SpriteKind>> shopCarImages;
    // The row rests at local (-targetX, 0, 0).
    float targetX = 0;
    int levelCount = kLevelCount;
    // Shorter than the level flow's 3: under table B even level index 0 goes through "rLevel".
    int levelCountB = 2;
    int ablevelno = 0;
    LevelTable levelNos = kLevelNos;
    LevelTable levelNosB = kLevelNosB;
    std::array<int, kPackOrderCapacity> carNo{};
    std::optional<std::string> currentPackOrderString;
    ShopPackNames packNames = kShopPackNames;
    int packNo = 0;

    void Awake() override;
    void Start() override;
    void Update() override;

    // Every active node re-evaluated, then the row sent to the pack in use;
    // a pack newly owned or in use since the last refresh is announced
    // (ShopEvents).
    void HandleChildrenNodes();
    // Brings shop position t to the centre.
    void BrowsePack(int t);
    // Asks the ad manager for a video for the pack at shop position no.
    void HandleClaimButton(int no);
    // Makes the pack at shop position no the one in use (pack 8 from position 8).
    void HandleSelectButton(int no);
    void ReturnToGame();
    // 0 unlocks pack 1 and marks pack 2 available; a test aid.
    void TestForInput(int i);

    LevelRouting Routing() const {
        return {levelCount, levelCountB, ablevelno, levelNos, levelNosB};
    }

private:
    // Scene buttons pass the position as text.
    template <void (ShopUIController::*Method)(int)>
    void ByPosition(std::string_view argument);
    // The pack at a shop position, or none (logged) outside the table.
    std::optional<int> PackAt(int position, std::string_view press) const;
    // The node at a position, or none.
    NodeComponent* NodeAt(std::size_t position) const;
    void Relabel(engine::Transform& node, int pack);
    void AnnounceChanges(std::optional<int> active);

    std::shared_ptr<spdlog::logger> log_;
    std::array<bool, kPackOrderCapacity> shown_{};
    // What the last refresh showed, by pack number.
    std::array<bool, kPackCount> ownedShown_{};
    std::optional<int> activeShown_;
};

}  // namespace game
