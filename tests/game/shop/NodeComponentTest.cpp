/*
 * Checks how a shop node picks one of four states from the stored level, the active pack, its
 * reward entry and the remote interval, and which parts it then shows. NodeWorld holds a single
 * node; a test fills the stores first, then Open sets the remote settings, loads the scene and
 * takes one frame of no length. State and visible parts are read after that and compared with the
 * row kRows holds for the expected state.
 */
#include "ShopWorld.h"

#include "engine/ObjectStore.h"
#include "engine/SceneManager.h"
#include "game/shop/NodeComponent.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>

namespace {

using game::NodeComponent;
using game::NodeState;
using shop_testing::json;

// One node alone in a scene, for the stores to decide its state.
struct NodeWorld : testing_support::GameWorld {
    // The position is fixed at 0 and the parent is empty, so the object is always the root "Node0"
    // that Shown looks up, whatever pack number and order the test gives it.
    NodeWorld(int no, int order) {
        world.Scenes().AddScene(
            {"Node", {}, json{{"objects", {shop_testing::Node("", 0, no, order)}}}});
    }
    // Without a value the setting is left out of the remote list altogether, which is a different
    // case from a setting whose text cannot be read. The node takes its level and interval in its
    // first frame, hence the step before it is returned.
    NodeComponent& Open(std::optional<std::string> interval) {
        testing_support::RemoteSettingList remote;
        if (interval) remote.emplace_back("packOfferInterval", *interval);
        testing_support::SetRemote(world, remote);
        world.Scenes().LoadScene(0);
        world.Step(0);
        return *world.Objects().FindObjectOfType<NodeComponent>();
    }
    std::array<bool, 5> Shown() {
        engine::Transform& node = world.Objects().Find("Node0")->Transform();
        std::array<bool, 5> shown{};
        // The order of these names must match the flags in kRows, as the two arrays are compared
        // element by element.
        const char* parts[] = {"InUse", "Claim", "Select", "Locked", "LockedImage"};
        for (std::size_t i = 0; i < shown.size(); ++i)
            shown[i] = node.Find(parts[i])->Owner().ActiveSelf();
        return shown;
    }
};

// What each state shows: the in-use mark, claim, select, locked mark, locked picture.
const std::map<NodeState, std::pair<const char*, std::array<bool, 5>>> kRows = {
    {NodeState::InUse, {"in use", {true, false, false, false, false}}},
    {NodeState::Owned, {"owned", {false, false, true, false, false}}},
    {NodeState::Available, {"available", {false, true, false, false, true}}},
    {NodeState::Locked, {"locked", {false, false, false, true, true}}},
};

TEST(NodeComponentTest, TheStoresDecideTheStateInOrderOfPrecedence) {
    struct Case {
        const char* what;
        int no, order, cLevel;
        std::optional<std::string> interval;
        int activePack;
        int rewardPack;  // "rewardPack" + no
        NodeState expected;
    };
    const std::optional<std::string> absent;
    // In use comes before owned, owned before the gate, and what is left is locked. The gate opens
    // when the level divided by the interval reaches the order: with 4, level 7 gives less than 2
    // and fails order 2, level 8 gives 2 and passes, and with 3 level 7 passes. Pack 8 stays shut
    // even at 400 / 4 = 100 against order 0.
    const Case cases[] = {
        {"in use though the gate locks it", 3, 9, 0, absent, 3, 0, NodeState::InUse},
        {"in use wins over owned", 3, 0, 0, absent, 3, 1, NodeState::InUse},
        {"owned though the gate locks it", 5, 9, 0, absent, 0, 1, NodeState::Owned},
        {"rewardPack 2 is not owned", 5, 0, 0, absent, 0, 2, NodeState::Available},
        {"pack 8 is never available", 8, 0, 400, absent, 0, 0, NodeState::Locked},
        {"pack 8 owned by a grant elsewhere", 8, 0, 0, absent, 0, 1, NodeState::Owned},
        {"pack 8 in use", 8, 0, 0, absent, 8, 0, NodeState::InUse},
        {"7 / 4 reaches order 1", 2, 1, 7, absent, 0, 0, NodeState::Available},
        {"7 / 4 falls short of order 2", 2, 2, 7, absent, 0, 0, NodeState::Locked},
        {"8 / 4 reaches order 2", 2, 2, 8, absent, 0, 0, NodeState::Available},
        {"interval 0 counts as 4", 2, 2, 7, "0", 0, 0, NodeState::Locked},
        {"interval 0 counts as 4, at 8", 2, 2, 8, "0", 0, 0, NodeState::Available},
        {"the remote interval", 2, 2, 7, "3", 0, 0, NodeState::Available},
        {"an unreadable interval counts as 4", 2, 2, 7, "three", 0, 0, NodeState::Locked},
        {"pack 7 is the last the gate opens", 7, 0, 0, absent, 0, 0, NodeState::Available},
    };
    for (const Case& c : cases) {
        NodeWorld t(c.no, c.order);
        t.prefs->SetInt("cLevel", c.cLevel);
        t.saved.Set("ActivePack", c.activePack);
        t.prefs->SetInt("rewardPack" + std::to_string(c.no), c.rewardPack);
        NodeComponent& node = t.Open(c.interval);
        EXPECT_EQ(node.levelNo, c.cLevel) << c.what;
        const auto& [name, row] = kRows.at(c.expected);
        // Comparing the names instead of the enum values lets a failure print words.
        EXPECT_EQ(kRows.at(node.State()).first, std::string(name)) << c.what;
        EXPECT_EQ(t.Shown(), row) << c.what;
    }
}

TEST(NodeComponentTest, AnEvaluationBeforeItsFirstFrameUsesLevelZeroAndIntervalFour) {
    testing_support::GameWorld t;
    t.prefs->SetInt("cLevel", 7);
    testing_support::SetRemote(t.world, {{"packOfferInterval", "6"}});
    NodeComponent& node = t.world.CreateObject("Node").AddComponent<NodeComponent>();
    node.no = 2;
    node.order = 1;
    // No frame has run, so the stored level 7 and the remote 6 are not read yet: 0 / 4 does not
    // reach order 1. After the step 7 / 6 does. The node is made in code without buttons or a
    // locked picture, so the evaluation has to cope with their absence.
    node.HandleButtons();
    EXPECT_EQ(node.State(), NodeState::Locked);
    EXPECT_EQ(node.packLevelCount, 4);

    t.world.Step(0);
    EXPECT_EQ(node.levelNo, 7);
    EXPECT_EQ(node.packLevelCount, 6);
    EXPECT_EQ(node.State(), NodeState::Available);
}

TEST(NodeComponentTest, AnActivePackThatIsNoWholeNumberLeavesNoPackInUse) {
    NodeWorld t(0, 0);
    // Cut to a whole number, 0.5 would be 0, this node's own pack, and the state would be in use.
    // Owned shows that the value is refused instead.
    t.saved.Set("ActivePack", 0.5f);
    t.prefs->SetInt("rewardPack0", 1);
    NodeComponent& node = t.Open(std::nullopt);
    EXPECT_EQ(node.State(), NodeState::Owned);
    EXPECT_GE(t.log->Count("no pack counts as in use"), 1);
}

}  // namespace
