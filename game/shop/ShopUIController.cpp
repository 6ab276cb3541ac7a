/*
 * Keeps the shop's view in step with the stored packs. Awake reads the remote order into carNo and
 * shown_, then Start applies it to the nodes and records what is owned and in use as the baseline
 * for announcements. Button presses arrive as text and become a position; for claims and
 * selections carNo then gives the pack. A press that changes the stores writes first and then
 * calls HandleChildrenNodes, which reads them back, moves targetX and emits what differs from the
 * baseline. Update glides the row towards targetX.
 */
#include "game/shop/ShopUIController.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Quote.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/WorldInstance.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/level/AdRequests.h"
#include "game/shop/NodeComponent.h"
#include "game/shop/ShopEvents.h"
#include "game/state/ProgressKeys.h"
#include "game/state/RemoteConfig.h"
#include "game/state/RemoteSettings.h"
#include "game/state/Stores.h"

#include <spdlog/logger.h>

#include <algorithm>
#include <utility>

namespace game {

namespace {
// Degrees per second every platform turns.
constexpr float kSpinSpeed = 3.0f;
// Share of the remaining way the row covers per second.
constexpr float kGlideRate = 5.0f;
// Closer than this the row stays where it is.
constexpr float kRestDistance = 0.03f;
// The pack a select press at this position makes active, whatever the order says.
constexpr int kLastPackPosition = 8;

// The separator depends on the text so far, not on an index, so empty parts at the front add
// nothing: "", "a", "b" gives "a; b".
std::string Joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : "; ") + part;
    return text;
}
}  // namespace

// Adapts a method that takes a position to an operation that takes text. The method is a template
// argument, so Describe can register a separate member function for each one without any stored
// state.
template <void (ShopUIController::*Method)(int)>
void ShopUIController::ByPosition(std::string_view argument) {
    // The number is scene data, so it is parsed the same way whatever the device's culture.
    if (auto position = platform::Culture::Invariant().ParseInt(argument)) {
        (this->*Method)(*position);
        return;
    }
    log_->warn("a shop button passed {}, which is no shop position; nothing happens",
               engine::Quote(argument));
}

void ShopUIController::Describe(engine::ComponentTypeBuilder<ShopUIController>& type) {
    using S = ShopUIController;
    type.Field("platforms", &S::platforms)
        .Field("nodes", &S::nodes)
        .Field("platformShifter", &S::platformShifter)
        .Field("shopCarImages", &S::shopCarImages)
        .Field("levelCount", &S::levelCount)
        .Field("levelCountB", &S::levelCountB)
        .Field("levelNos", &S::levelNos)
        .Field("levelNosB", &S::levelNosB)
        .Field("packNames", &S::packNames)
        .Operation("HandleChildrenNodes", &S::HandleChildrenNodes)
        .Operation("BrowsePack", &S::ByPosition<&S::BrowsePack>)
        .Operation("HandleClaimButton", &S::ByPosition<&S::HandleClaimButton>)
        .Operation("HandleSelectButton", &S::ByPosition<&S::HandleSelectButton>)
        .Operation("ReturnToGame", &S::ReturnToGame)
        .Operation("TestForInput", &S::ByPosition<&S::TestForInput>);
}

// Must run before Start, which relies on log_, carNo and shown_. Without an order text carNo keeps
// its zeros and shown_ stays false throughout, which makes Start take the pack numbers from the
// nodes.
void ShopUIController::Awake() {
    log_ = World().Log("shop");
    const Stores stores = Stores::Of(World());
    const auto& config = VelmoraSDK::RemoteConfig::Of(World());
    ablevelno = remote::kAbLevel.Read(config, stores.culture);
    currentPackOrderString = remote::kSkinPackReorder.Read(config, stores.culture);
    // Without a text the nodes keep the scene's numbering.
    if (!currentPackOrderString) return;
    const PackOrder order = ReadPackOrder(*currentPackOrderString, stores.culture, nodes.size());
    carNo = order.carNo;
    packNo = order.packNo;
    shown_ = order.shown;
    if (!order.problems.empty())
        log_->warn("{} {}: {}; the shop shows only the entries it can",
                   remote::kSkinPackReorder.key, engine::Quote(*currentPackOrderString),
                   Joined(order.problems));
}

// The baseline is taken before the closing HandleChildrenNodes, so packs already owned and the
// pack already in use are not announced as news when the shop opens.
void ShopUIController::Start() {
    const Stores stores = Stores::Of(World());
    activeShown_ = ReadActivePack(stores.saved, *log_);
    if (activeShown_) targetX = static_cast<float>(*activeShown_) * kActiveSpacing;
    // The starting pack is owned from the first opening on.
    stores.prefs.SetInt(keys::RewardPack(0), 1);
    // Read after pack 0's key is written, so that write is part of the baseline too.
    for (int pack = 0; pack < kPackCount; ++pack)
        ownedShown_[static_cast<std::size_t>(pack)] = OwnsPack(stores.prefs, pack);
    // The smaller size keeps p valid for both nodes and carNo. The loop starts at 1, so node 0 is
    // not relabelled and carNo[0] stays as Awake left it.
    const std::size_t positions = std::min(nodes.size(), carNo.size());
    for (std::size_t p = 1; p < positions; ++p) {
        NodeComponent* node = NodeAt(p);
        if (!shown_[p]) {
            // Past the text's end, or at an entry it cannot show, a press acts
            // on the pack the player sees: the scene's.
            carNo[p] = node && IsPackNumber(node->no) ? node->no : 0;
            continue;
        }
        // carNo[p] keeps the ordered pack here, so a press from this position still acts on it.
        if (!node) {
            log_->warn("shop position {} has no node with a NodeComponent; it is not relabelled",
                       p);
            continue;
        }
        // The node's number and its labels come from the same carNo entry; if they differed, a
        // press would act on another pack than the one displayed.
        node->no = carNo[p];
        Relabel(node->Owner().Transform(), carNo[p]);
        node->HandleButtons();
    }
    HandleChildrenNodes();
}

// Gives null both for an unset reference and for an object without the component. The position is
// indexed unchecked and must be below nodes.size(); the bound in Start sees to that.
NodeComponent* ShopUIController::NodeAt(std::size_t position) const {
    engine::Transform* node = nodes[position].Get();
    return node ? node->Owner().GetComponent<NodeComponent>() : nullptr;
}

// Expects the pictures in children 1 and 2 of the node's child 0, and the name text on its child
// 2. The pack must be 1 to 8, as packNames is indexed directly: pack 3 reads index 2, "Truck" by
// default. Parts that are found are replaced even when another is missing, and one warning covers
// them together.
void ShopUIController::Relabel(engine::Transform& node, int pack) {
    const auto index = static_cast<std::size_t>(pack - 1);
    engine::Transform* pictures = node.GetChild(0);
    bool complete = pictures != nullptr;
    for (int child : {1, 2}) {
        engine::Transform* holder = pictures ? pictures->GetChild(child) : nullptr;
        engine::Image* image = holder ? holder->Owner().GetComponent<engine::Image>() : nullptr;
        if (image && index < shopCarImages.size())
            image->sprite = shopCarImages[index];
        else
            complete = false;
    }
    engine::Transform* label = node.GetChild(2);
    if (engine::Text* text = label ? label->Owner().GetComponent<engine::Text>() : nullptr)
        text->text = packNames[index];
    else
        complete = false;
    if (!complete)
        log_->warn("node {} lacks a picture or its name text for pack {}; those keep the scene's",
                   engine::Quote(node.Owner().name), pack);
}

void ShopUIController::Update() {
    const float dt = World().Time().DeltaTime();
    for (const auto& platform : platforms)
        if (engine::Transform* turned = platform.Get())
            turned->Rotate(engine::Vector3::Up(), kSpinSpeed * dt);
    engine::Transform* shifter = platformShifter.Get();
    if (!shifter) return;
    const engine::Vector3 target{-targetX, 0, 0};
    const engine::Vector3 from = shifter->LocalPosition();
    // The step is a share of what remains, so the row slows as it nears: a frame of 0.02 s covers
    // 5 * 0.02 = 0.1 of the way. From 0.2 s up the clamp holds the share at 1, so a long frame
    // lands on the target instead of overshooting it.
    if (engine::Vector3::Distance(from, target) > kRestDistance)
        shifter->SetLocalPosition(from + (target - from) * std::clamp(kGlideRate * dt, 0.0f, 1.0f));
}

// The shared refresh, run at the end of Start and after a select press or TestForInput. It sends
// targetX back to the pack in use, which overrides an earlier BrowsePack; an unreadable active
// pack leaves targetX alone.
void ShopUIController::HandleChildrenNodes() {
    for (NodeComponent* node : Owner().GetComponentsInChildren<NodeComponent>())
        node->HandleButtons();
    const auto active = ReadActivePack(Stores::Of(World()).saved, *log_);
    if (active) targetX = static_cast<float>(*active) * kActiveSpacing;
    AnnounceChanges(active);
}

// Compares the stores with ownedShown_ and activeShown_. A pack both newly owned and newly in use
// goes out as one packClaimed: if pack 3 was in use and pack 5 is now owned and active, the claim
// has inUse set and from 3. activeShown_ is then 5, so no packSelected follows.
void ShopUIController::AnnounceChanges(std::optional<int> active) {
    auto& events = ShopEvents::Of(World());
    const auto& prefs = Stores::Of(World()).prefs;
    for (int pack = 0; pack < kPackCount; ++pack) {
        bool& owned = ownedShown_[static_cast<std::size_t>(pack)];
        if (owned || !OwnsPack(prefs, pack)) continue;
        // Recorded before Emit, so a listener that triggers another refresh does not get the same
        // claim twice.
        owned = true;
        PackClaim claim;
        claim.pack = pack;
        if (active == pack && activeShown_ != pack) {
            claim.inUse = true;
            claim.from = std::exchange(activeShown_, active);
        }
        events.packClaimed.Emit(claim);
    }
    // A value the shop cannot read changes nothing the player chose.
    if (active && active != activeShown_)
        events.packSelected.Emit({*active, std::exchange(activeShown_, active)});
}

// Position 3 gives 3 * 5.69 = 17.07, so Update moves the shifter towards x = -17.07. Nothing is
// stored, and the next refresh that can read an active pack replaces the value.
void ShopUIController::BrowsePack(int t) { targetX = static_cast<float>(t) * kBrowseSpacing; }

std::optional<int> ShopUIController::PackAt(int position, std::string_view press) const {
    if (position >= 0 && position < kPackOrderCapacity)
        return carNo[static_cast<std::size_t>(position)];
    log_->warn("the {} press of shop position {} is outside the shop's {} positions; ignored",
               press, position, kPackOrderCapacity);
    return std::nullopt;
}

// Nothing is granted here: the ad manager gets the pack, and the shop notices new ownership at a
// later refresh.
void ShopUIController::HandleClaimButton(int no) {
    const auto pack = PackAt(no, "claim");
    if (!pack) return;
    AdRequests* ads = engine::WorldInstance<AdRequests>::Instance(World());
    if (!ads) {
        log_->warn("no ad manager: the claim of pack {} is dropped", *pack);
        return;
    }
    ads->showRewardedPackClaimShopEvent(*pack);
}

void ShopUIController::HandleSelectButton(int no) {
    const auto pack = no == kLastPackPosition ? std::optional<int>(no) : PackAt(no, "select");
    if (!pack) return;
    // Stored before the refresh, which reads the active pack back to move the row and announce the
    // change.
    Stores::Of(World()).saved.Set(keys::kActivePack, *pack);
    HandleChildrenNodes();
}

// The scene count lets the routing refuse a stored scene the build does not have; it then also
// rewrites "rLevel" before the load.
void ShopUIController::ReturnToGame() {
    auto& scenes = World().Scenes();
    scenes.LoadScene(
        Routing().RouteToStoredLevel(Stores::Of(World()).prefs, scenes.SceneCount(), log_.get()));
}

void ShopUIController::TestForInput(int i) {
    if (i != 0) return;
    auto& prefs = Stores::Of(World()).prefs;
    prefs.SetInt(keys::kPackAvailable2, 1);
    prefs.SetInt(keys::RewardPack(1), 1);
    HandleChildrenNodes();
}

}  // namespace game
