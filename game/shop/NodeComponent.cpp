/*
 * Decides which one of four states a shop node is in and shows the matching controls. Start reads
 * the unlock interval and the level once; HandleButtons then combines them with the active pack
 * and ownership, which it reads afresh on each call. Apply is the one place that stores the state
 * and switches the controls.
 */
#include "game/shop/NodeComponent.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "game/shop/PackOrder.h"
#include "game/state/LevelIndex.h"
#include "game/state/RemoteConfig.h"
#include "game/state/RemoteSettings.h"
#include "game/state/Stores.h"

#include <array>
#include <cstdint>

namespace game {

namespace {
// Levels per unlock step when the remote settings give none.
constexpr int kDefaultPackLevelCount = 4;
// The last pack the shop lets the player claim.
constexpr int kLastClaimablePack = 7;

// Shown flags of the in-use mark, claim, select, locked mark and locked picture.
constexpr std::array<bool, 5> RowOf(NodeState state) {
    // The first four flags follow the order of `buttons`, and the fifth is for lockedImage.
    // Reordering either side shows the wrong control.
    switch (state) {
        case NodeState::InUse:
            return {true, false, false, false, false};
        case NodeState::Owned:
            return {false, false, true, false, false};
        case NodeState::Available:
            return {false, true, false, false, true};
        case NodeState::Locked:
            break;
    }
    return {false, false, false, true, true};
}

// Switches the control's whole scene object, not just the component; an unset control is skipped.
void SetShown(engine::Component* control, bool shown) {
    if (control) control->Owner().SetActive(shown);
}
}  // namespace

void NodeComponent::Describe(engine::ComponentTypeBuilder<NodeComponent>& type) {
    type.Field("no", &NodeComponent::no)
        .Field("order", &NodeComponent::order)
        .Field("buttons", &NodeComponent::buttons)
        .Field("lockedImage", &NodeComponent::lockedImage)
        .Field("levelNo", &NodeComponent::levelNo)
        .Field("packLevelCount", &NodeComponent::packLevelCount)
        .Operation("HandleButtons", &NodeComponent::HandleButtons);
}

void NodeComponent::Start() {
    const Stores stores = Stores::Of(World());
    packLevelCount =
        remote::kPackOfferInterval.Read(VelmoraSDK::RemoteConfig::Of(World()), stores.culture);
    levelNo = ReadLevelIndex(stores.prefs, World().Log("shop").get());
    HandleButtons();
}

void NodeComponent::HandleButtons() {
    const Stores stores = Stores::Of(World());
    const std::optional<int> active = ReadActivePack(stores.saved, *World().Log("shop"));
    // Keeps the division below from dividing by zero.
    if (packLevelCount == 0) packLevelCount = kDefaultPackLevelCount;
    // Wide, so that no scene-set level and interval can overflow the division.
    const std::int64_t steps = static_cast<std::int64_t>(levelNo) / packLevelCount;
    // With an interval of 4, a node of order 3 is locked at level 11 (2 steps) and available at
    // level 12 (3 steps). This is the base state, which the checks below may replace.
    Apply(order > steps || no > kLastClaimablePack ? NodeState::Locked : NodeState::Available);
    // An unreadable active pack is none, which equals no number, so no node is then in use. The
    // return keeps an owned pack in use from being shown as merely owned.
    if (active == no) {
        Apply(NodeState::InUse);
        return;
    }
    if (OwnsPack(stores.prefs, no)) Apply(NodeState::Owned);
}

void NodeComponent::Apply(NodeState state) {
    state_ = state;
    const auto row = RowOf(state);
    // A list of fewer than four buttons is allowed; the absent ones are skipped.
    for (std::size_t i = 0; i < 4; ++i)
        SetShown(i < buttons.size() ? buttons[i].Get() : nullptr, row[i]);
    SetShown(lockedImage.Get(), row[4]);
}

}  // namespace game
