// The autopilot's way into the shop from a level's start screen, and its visit there.

#include "engine/Engine.h"
#include "engine/ObjectStore.h"
#include "engine/Quote.h"
#include "engine/ServiceRegistry.h"
#include "engine/ui/Button.h"
#include "game/level/UiHandler.h"
#include "game/shop/NodeComponent.h"
#include "game/shop/ShopUIController.h"
#include "game/state/ProgressKeys.h"
#include "platform/PreferenceStore.h"
#include "sim/Autopilot.h"

#include <spdlog/fmt/fmt.h>

#include <algorithm>

namespace sim {

namespace {

// A button is found by comparing the operation its click calls with these texts, so they have to
// match the registered names exactly, as LevelScript registers "OpenShop".
constexpr std::string_view kOpenShop = "OpenShop";
constexpr std::string_view kBrowse = "BrowsePack";
constexpr std::string_view kLeave = "ReturnToGame";
// Long enough for the row to glide to the pack browsed.
constexpr double kGlideSeconds = 1.0;
// How long the shop may stay after its exit was pressed.
constexpr double kLeaveSeconds = 10.0;

}  // namespace

// Returns true only once the shop button has been pressed. A failed draw or a missing button
// returns false and leaves the phase as it was.
bool Autopilot::OpenShop(game::UiHandler& level) {
    const auto* prefs = world_.Services().Find<platform::PreferenceStore>();
    const int levelIndex = prefs ? prefs->GetInt(game::keys::kCLevel) : 0;
    // Once per level, not again on the scene the shop returns to; a player
    // who never shops draws nothing for it.
    if (shopAskedAt_ == levelIndex || profile_.shopChance <= 0) return false;
    // Set before the draw, so a refusal also settles this level: with a chance of 0.3, a draw of
    // 0.7 is not tried again on a later frame.
    shopAskedAt_ = levelIndex;
    if (!(Uniform() < profile_.shopChance)) return false;
    engine::SceneObject* start = level.gameStartUI.Get();
    std::optional<engine::Vector2> point =
        start
            ? BoundPoint(start->GetComponentsInChildren<engine::Button>(), kOpenShop, std::nullopt)
            : std::nullopt;
    if (!point) {
        WarnOnce("shop button", "autopilot: the start screen has no shop button to press");
        return false;
    }
    Press(*point);
    Record(fmt::format("click {} {}", engine::Quote(start->name), kOpenShop));
    phase_ = Phase::StartPress;
    return true;
}

// Makes at most one press per call and moves through Browse, Act, Leave and Left, each held back
// until `due_`. Waiting also returns true, since the shop is still the scene.
bool Autopilot::VisitShop() {
    // A level is no shop; this spares every level frame a search of the scene.
    engine::SceneObject* root =
        game::UiHandler::Instance() ? nullptr : world_.Objects().FindWithTag("ShopUI");
    auto* shop = root ? root->GetComponent<game::ShopUIController>() : nullptr;
    if (!shop) {
        // Forgetting the controller makes the next shop scene begin a new visit.
        shop_ = nullptr;
        return false;
    }
    if (shop != shop_.Get()) BeginShopVisit(*shop);
    // A press still held is let go before the due time is looked at, so no step runs while the
    // pointer is down.
    if (holding_) {
        Release();
        return true;
    }
    if (Now() < due_) return true;
    switch (shopStep_) {
        case ShopStep::Browse:
            // A browse that cannot be pressed does not hold up the visit; Act still follows after
            // the wait.
            if (!PressBound(kBrowse, std::to_string(browsed_)))
                WarnOnce("browse", "autopilot: the shop has no browse control to press");
            shopStep_ = ShopStep::Act;
            due_ = Now() + kGlideSeconds + Pause(profile_.buttonPauseMin, profile_.buttonPauseMax);
            break;
        case ShopStep::Act:
            ShopAct(*shop);
            shopStep_ = ShopStep::Leave;
            due_ = Now() + Pause(profile_.buttonPauseMin, profile_.buttonPauseMax);
            break;
        case ShopStep::Leave:
            shopStep_ = ShopStep::Left;
            due_ = Now() + kLeaveSeconds;
            // Once the exit is pressed, Left acts only if the shop is still there kLeaveSeconds
            // later. With no exit to press, control falls through and ReturnToGame is called at
            // once.
            if (PressBound(kLeave, {})) break;
            [[fallthrough]];
        case ShopStep::Left:
            WarnOnce("leave",
                     "autopilot: the shop stays after its exit; the autopilot calls "
                     "ReturnToGame itself");
            // Runs again every kLeaveSeconds while the shop stays, and each call is counted.
            ++counts_.directCalls;
            Record("call ReturnToGame");
            shop->ReturnToGame();
            due_ = Now() + kLeaveSeconds;
            break;
    }
    return true;
}

void Autopilot::BeginShopVisit(game::ShopUIController& shop) {
    Release();
    shop_ = &shop;
    level_ = nullptr;
    ++counts_.shopVisits;
    // An empty row counts as one position, giving index 0, which ShopAct then turns away. With 4
    // nodes, a draw of 0.6 gives 2.4, cut to position 2.
    const int positions = std::max(1, static_cast<int>(shop.nodes.size()));
    browsed_ = std::min(positions - 1, static_cast<int>(Uniform() * positions));
    shopStep_ = ShopStep::Browse;
    due_ = Now() + Pause(profile_.startPauseMin, profile_.startPauseMax);
    Record(fmt::format("shop browse {}", browsed_));
}

void Autopilot::ShopAct(game::ShopUIController& shop) {
    if (browsed_ >= static_cast<int>(shop.nodes.size()) || !shop.nodes[browsed_]) return;
    const auto* node = shop.nodes[browsed_]->Owner().GetComponent<game::NodeComponent>();
    // Index 1 is pressed to claim and index 2 to select, so a shorter list cannot be used.
    if (!node || node->buttons.size() < 3) return;
    // Drawn before the state is looked at, so an Available and an Owned node use up the same
    // number of draws.
    const double draw = Uniform();
    engine::Button* button = nullptr;
    if (node->State() == game::NodeState::Available && draw < profile_.packClaimChance) {
        button = node->buttons[1].Get();
        ++counts_.packClaims;
        ++counts_.videosTried;
    } else if (node->State() == game::NodeState::Owned && draw < profile_.packSelectChance) {
        button = node->buttons[2].Get();
        ++counts_.packSelects;
    }
    if (!button) return;
    if (std::optional<engine::Vector2> point = PressPoint(button->Owner())) {
        Press(*point);
        Record(fmt::format("click {} in the shop", engine::Quote(button->Owner().name)));
        return;
    }
    WarnOnce("node " + button->Owner().name,
             fmt::format("autopilot: the shop's {} cannot be pressed",
                         engine::Quote(button->Owner().name)));
}

// An empty argument is passed on as none, so the button is matched by its operation alone.
bool Autopilot::PressBound(std::string_view operation, std::string_view argument) {
    std::optional<engine::Vector2> point =
        BoundPoint(world_.Objects().FindObjectsOfType<engine::Button>(), operation,
                   argument.empty() ? std::nullopt : std::optional<std::string_view>(argument));
    if (!point) return false;
    Press(*point);
    Record(fmt::format("click {}{}{}", operation, argument.empty() ? "" : " ", argument));
    return true;
}

}  // namespace sim
