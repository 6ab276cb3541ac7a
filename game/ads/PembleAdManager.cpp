/*
 * Decides when ads are shown and what the game does after them. A rewarded request goes through
 * Request, which remembers the placement and asks the facade for a video; RewardedAdResultCallBack
 * later pays it or goes on unpaid. An interstitial request goes through Decide, which leaves the
 * level at once or shows the ad and leaves when it ends. Both halves share startTime, from which
 * the interstitial interval is measured, so a paid video also postpones the next interstitial.
 * Awake connects the network's signals; the facade's results are connected only once the SDK
 * reports ready.
 */
#include "game/ads/PembleAdManager.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ObjectStore.h"
#include "engine/SaturatingCast.h"
#include "engine/SceneManager.h"
#include "engine/ServiceRegistry.h"
#include "engine/Time.h"
#include "engine/WorldInstance.h"
#include "engine/ui/Button.h"
#include "game/ads/AdEvents.h"
#include "game/level/UiHandler.h"
#include "game/services/analytics/Velmora.h"
#include "game/shop/PackOrder.h"
#include "game/shop/ShopMarkers.h"
#include "game/state/BuildSettings.h"
#include "game/state/LevelIndex.h"
#include "game/state/ProgressKeys.h"
#include "game/state/RemoteConfig.h"
#include "game/state/RemoteSettings.h"
#include "game/state/Stores.h"
#include "platform/AdNetwork.h"
#include "platform/SavedVariables.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

namespace game {

namespace {

using QuillonGames::Advertisements::QNAdvertisementManager;

// A whole number as a scene writes it ("100", "2.5" truncates); past the
// integer range it is held at the bound.
int WholeNumberArgument(std::string_view text, spdlog::logger& log) {
    // The invariant culture keeps the decimal point the same whatever the device's language. The 0
    // given for unreadable text still has a meaning further on: AskCash refuses it, while AskPack
    // takes it from a level as the pack due now.
    if (auto number = platform::Culture::Invariant().ParseDouble(text))
        return engine::SaturatingCast<int>(*number);
    log.warn("\"{}\" is no number; 0 is used", text);
    return 0;
}

// Case matters: "TRUE" gives false with a warning, while empty text gives false silently.
bool FlagArgument(std::string_view text, spdlog::logger& log) {
    if (text == "True" || text == "true" || text == "1") return true;
    if (!(text == "False" || text == "false" || text == "0" || text.empty()))
        log.warn("\"{}\" is neither True nor False; False is used", text);
    return false;
}

// The placement whose request is named so; a name no row has does not compile.
consteval const RewardedPlacement& PlacementAsking(std::string_view request) {
    // The first match wins, so request names have to be unique in the table. The result refers to
    // the row itself, not to a copy.
    for (const RewardedPlacement& placement : kRewardedPlacements)
        if (placement.request == request) return placement;
    throw "no rewarded placement asks by this name";
}

// Rows bound at compile time. The typed show functions request them, and the reward functions fall
// back on them when they run outside Pay.
constexpr const RewardedPlacement& kCashVideo = PlacementAsking("showRewardedCashGain");
constexpr const RewardedPlacement& kLevelVideo = PlacementAsking("showRewardedLevelButton");
constexpr const RewardedPlacement& kIncomeVideo = PlacementAsking("showRewardedIncomeButton");
constexpr const RewardedPlacement& kNearMissVideo = PlacementAsking("showRewardedNearMissButton");
constexpr const RewardedPlacement& kOfferVideo = PlacementAsking("showRewardedOffer");
constexpr const RewardedPlacement& kPackVideo = PlacementAsking("showRewardedPackClaimShop");
constexpr const RewardedPlacement& kShopPackVideo =
    PlacementAsking("showRewardedPackClaimShopEvent");
constexpr const RewardedPlacement& kRaceRestartVideo = PlacementAsking("showRewardedRestartRace");

}  // namespace

// One instantiation per table row makes a scene operation that takes its argument as text. The row
// is a template argument because a member function pointer carries no data to say which row it
// stands for. The kind decides how the text is read: a whole number for cash and packs, a flag for
// offers; the remaining kinds ignore it.
template <std::size_t I>
void PembleAdManager::AskByName(std::string_view argument) {
    const RewardedPlacement& placement = kRewardedPlacements[I];
    switch (placement.kind) {
        case RewardType::CashReward:
            return AskCash(placement, WholeNumberArgument(argument, *log_));
        case RewardType::Offer:
            return AskOffer(placement, FlagArgument(argument, *log_));
        case RewardType::PackClaim:
            return AskPack(placement, WholeNumberArgument(argument, *log_));
        case RewardType::LevelUpgrade:
        case RewardType::IncomeUpgrade:
        case RewardType::NearUpgrade:
        case RewardType::RaceRestart:
            return Request(placement);
    }
}

void PembleAdManager::Describe(engine::ComponentTypeBuilder<PembleAdManager>& type) {
    using M = PembleAdManager;
    // Expands over the row indexes, so a row added to the table is registered under its request
    // name without an edit here.
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (type.Operation(std::string(kRewardedPlacements[I].request), &M::AskByName<I>), ...);
    }
    (std::make_index_sequence<kRewardedPlacements.size()>());
    // Pay finds rewards by name among these operations: a reward name in the table that matches
    // none of them pays nothing.
    type.Operation("CashReward", &M::CashReward)
        .Operation("LevelReward", &M::LevelReward)
        .Operation("IncomeReward", &M::IncomeReward)
        .Operation("NearMissReward", &M::NearMissReward)
        .Operation("OfferReward", &M::OfferReward)
        .Operation("PackReward", &M::PackReward)
        .Operation("RestartRaceLevel", &M::RestartRaceLevel)
        .Operation("ReloadLevel", &M::ReloadLevel)
        .Operation("PackRewardShop", &M::PackRewardShopByName)
        .Operation("OnSdkInit", &M::OnSdkInit)
        .Operation("showInterstitial", &M::showInterstitial)
        .Operation("showInterstitialRetry", &M::showInterstitialRetry)
        .Operation("OnInterOpened", &M::OnInterOpened)
        .Operation("OnInterClosed", &M::OnInterClosed)
        .Operation("interstitialClosed", &M::interstitialClosed);
}

PembleAdManager* PembleAdManager::Instance() {
    return engine::WorldInstance<PembleAdManager>::Instance();
}

void PembleAdManager::Awake() {
    log_ = World().Log("ads");
    // A false result ends the setup, so an instance that did not get the claim neither starts the
    // SDK nor connects handlers.
    if (!engine::WorldInstance<PembleAdManager>::ClaimOrRemove(*this, engine::InstanceLife::Run))
        return;
    if (!engine::WorldInstance<AdRequests>::Claim(World(), *this, *this))
        log_->warn("another ad manager answers the level flow; this one answers its own callers");
    if (const auto* settings = World().Services().Find<BuildSettings>())
        _appKey = settings->adAppKey;
    else
        log_->warn("no build settings: the ad network is started without an application key");
    QNAdvertisementManager::Instance()->init(_appKey);
    QNAdvertisementManager::Notifications(World()).OnQuillonAdsSdkInitializedEvent.Connect(
        engine::Ref<PembleAdManager>(*this), [this] { OnSdkInit(); });
    SubscribeNetwork();
    const Stores stores = Stores::Of(World());
    interstitialInterval =
        remote::kInterstitialInterval.Read(VelmoraSDK::RemoteConfig::Of(World()), stores.culture);
    // Counting starts now, so the first interstitial waits a full interval too. With an interval
    // of 30 and a start at 5, a request at 20 has 15 elapsed and shows no ad; one at 35 has 30 and
    // passes the test.
    startTime = GameClock();
}

void PembleAdManager::SubscribeNetwork() {
    // Before the facade starts the network, so this close handler runs ahead of its forward.
    auto* network = World().Services().Find<platform::AdNetwork>();
    if (!network) {
        log_->warn("no ad network: no ad is shown, and rewarded requests only send their events");
        return;
    }
    const engine::Ref<PembleAdManager> self(*this);
    network->interstitialOpened.Connect(self, [this] { OnInterOpened(); });
    // This is usually the close that moves the game on; the facade's forward of it then finds the
    // wait already cleared.
    network->interstitialClosed.Connect(self, [this] { OnInterClosed(); });
    network->interstitialShowFailed.Connect(
        self, [this](const platform::AdError& error) { OnInterShowFailed(error); });
    network->bannerLoaded.Connect(self, [this] { OnBannerLoaded(); });
}

double PembleAdManager::GameClock() const { return World().Time().GameTime(); }

bool PembleAdManager::OwnsNoAds() const {
    return Stores::Of(World()).saved.GetInt(keys::kIapNoads) != 0;
}

// The store holds a level index; events and PackDueNow work with the number LevelNumber makes of
// it.
int PembleAdManager::LevelNumberNow() const {
    return LevelNumber(ReadLevelIndex(Stores::Of(World()).prefs, log_.get()), log_.get());
}

UiHandler* PembleAdManager::LevelController() const {
    return engine::WorldInstance<UiHandler>::Instance(World());
}

// Sends one event in the way its row asks for. Scene means the scene sends it itself, so sending
// it here too would count it twice. Hook runs the named operation on the level controller; without
// a controller or such an operation, the event goes out directly with the level number, so it is
// not lost.
void PembleAdManager::Send(const PlacementEvent& event) {
    if (event.sentBy == SentBy::Scene) return;
    if (event.sentBy == SentBy::Hook) {
        UiHandler* controller = LevelController();
        const auto* hook = controller
                               ? World().Registry().FindOperation(*controller, event.hook.operation)
                               : nullptr;
        if (hook) {
            (*hook)(*controller, {});
            return;
        }
    }
    VelmoraSDK::Velmora::Event(event.hook.event, LevelNumberNow());
}

// Rewarded videos.

void PembleAdManager::Request(const RewardedPlacement& placement) {
    // Sent before availability is known, so this event counts requests, not videos shown.
    Send(placement.asked);
    // The result handler receives only a result, not the placement it belongs to, so both fields
    // have to be set before the video starts.
    currentType = placement.kind;
    pending_ = &placement;
    auto* facade = QNAdvertisementManager::Instance();
    // With no video ready, Request neither pays nor moves the game on; listeners learn of it from
    // the false in the event.
    const bool shown = facade->isRewardedVideoAvailable();
    if (shown) facade->showRewardedVideo();
    AdEvents::Of(World()).rewardedRequested.Emit({placement.kind, shown});
}

// Stands in for Request when the argument could pay nothing. The asked event still goes out, but
// currentType and pending_ keep their values, so a video already under way keeps its own reward.
void PembleAdManager::Refuse(const RewardedPlacement& placement, std::string_view request) {
    Send(placement.asked);
    log_->warn("{} would pay nothing: no video is shown", request);
    AdEvents::Of(World()).rewardedRequested.Emit({placement.kind, false});
}

void PembleAdManager::AskCash(const RewardedPlacement& placement, int cash) {
    // Checked before moneyGain is written: a refused request must not change the amount an earlier
    // one still has to pay.
    if (cash <= 0) return Refuse(placement, fmt::format("a cash video for {}", cash));
    moneyGain = cash;
    Request(placement);
}

void PembleAdManager::AskOffer(const RewardedPlacement& placement, bool willChange) {
    // Waits here until OfferReward reads it, since reward operations are run without arguments.
    willCarChange = willChange;
    Request(placement);
}

// Records what PackReward will pay: claimPackShop holds the pack and packSourceShop where the
// claim came from. Pack 3 asked for at a level and in the shop both store 3, and only the flag
// tells them apart. Both fields are written after the check, so a refusal leaves the earlier claim
// intact.
void PembleAdManager::AskPack(const RewardedPlacement& placement, int x) {
    if (placement.inShop) {
        // The shop names the pack its node shows; the pack due at a level is no shop's.
        if (!IsClaimablePack(x))
            return Refuse(placement, fmt::format("the shop's claim of pack {}", x));
        claimPackShop = x;
        packSourceShop = true;
    } else {
        // 0 is the pack due at the current level, which is always one.
        if (x != 0 && !IsClaimablePack(x))
            return Refuse(placement, fmt::format("the claim of pack {}", x));
        packSourceShop = false;
        claimPackShop = x;
    }
    Request(placement);
}

void PembleAdManager::showRewardedCashGain(int cash) { AskCash(kCashVideo, cash); }

void PembleAdManager::showRewardedLevelButton() { Request(kLevelVideo); }

void PembleAdManager::showRewardedIncomeButton() { Request(kIncomeVideo); }

void PembleAdManager::showRewardedNearMissButton() { Request(kNearMissVideo); }

// The scene's offer button sends its own click event.
void PembleAdManager::showRewardedOffer(bool willChange) { AskOffer(kOfferVideo, willChange); }

void PembleAdManager::showRewardedPackClaimShop(int x) { AskPack(kPackVideo, x); }

void PembleAdManager::showRewardedPackClaimShopEvent(int x) { AskPack(kShopPackVideo, x); }

void PembleAdManager::showRewardedRestartRace() { Request(kRaceRestartVideo); }

// Falls back on the first row of the current kind when no placement is remembered or the
// remembered one is of another kind. The caller handles a null: the result is then reported, but
// nothing is paid and the game is not moved on.
const RewardedPlacement* PembleAdManager::PendingPlacement() const {
    if (pending_ && pending_->kind == currentType) return pending_;
    return FirstPlacementOf(currentType);
}

void PembleAdManager::RewardedAdResultCallBack(QNRewardedAdResult result) {
    // The type of the latest request: an earlier pending one is overwritten.
    const RewardType type = currentType;
    // The reward fills this through Grant, and the result event carries it away. It has to start
    // empty, or the event would list what an earlier video granted.
    granted_.clear();
    if (const RewardedPlacement* placement = PendingPlacement()) {
        if (result != QNRewardedAdResult::Finished) {
            GoOnUnpaid(*placement);
        } else {
            // Only SavedVariableError becomes an unpaid video; another exception passes through,
            // and the result event is then not sent.
            try {
                Pay(*placement);
            } catch (const platform::SavedVariableError& e) {
                // Nothing was stored: each reward reads what it adds to before it writes.
                log_->error(
                    "the finished {} video paid nothing ({}); the game goes on as after a "
                    "skipped one",
                    RewardTypeName(type), e.what());
                granted_.clear();
                GoOnUnpaid(*placement);
            }
        }
    }
    // Sent after the payment, so listeners find the stores already changed.
    AdEvents::Of(World()).rewardedResult.Emit({type, result, std::exchange(granted_, {})});
}

void PembleAdManager::Pay(const RewardedPlacement& placement) {
    // The reward runs without arguments; its amounts wait in moneyGain, willCarChange and
    // claimPackShop, set when the video was asked for.
    const auto* reward = World().Registry().FindOperation(*this, placement.reward);
    if (!reward) {
        log_->error("the {} placement names no reward operation {}; nothing is paid",
                    placement.request, placement.reward);
        return;
    }
    // The reward sends this placement's paid event, whichever of its kind it is.
    paying_ = &placement;
    // Clears paying_ even when the reward throws. If it stayed set, a reward operation called
    // later by a scene would send this placement's paid event instead of its own.
    struct Done {
        const RewardedPlacement*& paying;
        ~Done() { paying = nullptr; }
    } done{paying_};
    (*reward)(*this, {});
}

void PembleAdManager::GoOnUnpaid(const RewardedPlacement& placement) {
    // The row decides what follows an unpaid video, so a skipped video and a failed payment end
    // the same way for the same placement.
    switch (placement.unpaid) {
        case Unpaid::Stays:
            return;
        case Unpaid::NextLevel:
            return Leave(false);
        case Unpaid::Reload:
            return ReloadLevel();
    }
}

void PembleAdManager::SendPaid(const RewardedPlacement& own) {
    // Outside Pay, as when a scene calls a reward operation itself, paying_ is null and the
    // caller's own row is used.
    Send((paying_ ? *paying_ : own).paid);
}

// Joins the entries into one text for the result event; OfferReward adds two when the car changes.
void PembleAdManager::Grant(std::string granted) {
    if (!granted_.empty()) granted_ += ", ";
    granted_ += granted;
}

void PembleAdManager::CashReward() {
    Stores stores = Stores::Of(World());
    // Comes first: if it throws, no paid event is sent and the interval is not restarted. The
    // grant text carries a sign, so a gain of 100 reads "+100" after the key.
    AddMoney(stores, static_cast<float>(moneyGain), *log_);
    SendPaid(kCashVideo);
    startTime = GameClock();
    Grant(fmt::format("{} {:+}", keys::kMoney, moneyGain));
    Leave(false);
}

// The shared body of the level, income and near-miss rewards: a stored level of 4 becomes 5 and
// the watched flag is set. The addition comes first, so if it throws the flag stays unset. The
// reload comes last, after the stores and the paid event are done.
void PembleAdManager::UpgradeReward(std::string_view level, std::string_view watched,
                                    const RewardedPlacement& own) {
    auto& saved = Stores::Of(World()).saved;
    AddToFloatText(saved, level, 1.0f);
    saved.Set(watched, true);
    startTime = GameClock();
    Grant(fmt::format("{} {}", level, saved.TextForm(level)));
    SendPaid(own);
    Reload();
}

void PembleAdManager::LevelReward() {
    UpgradeReward(keys::kStartLevel, keys::kLevelWatched, kLevelVideo);
}

void PembleAdManager::IncomeReward() {
    UpgradeReward(keys::kCashLevel, keys::kIncomeWatched, kIncomeVideo);
}

void PembleAdManager::NearMissReward() {
    UpgradeReward(keys::kNearLevel, keys::kNearWatched, kNearMissVideo);
}

void PembleAdManager::OfferReward() {
    auto& saved = Stores::Of(World()).saved;
    // Read before the first write, so an unreadable start level stops the reward before the car
    // offer count is raised. A start level of 4 ends as 7, whether or not the car changes.
    const float startLevel = saved.ReadFloatText(keys::kNonButtonStartLevel);
    if (willCarChange) {
        AddToFloatText(saved, keys::kCarOfferClaimed, 1.0f);
        Grant(fmt::format("{} {}", keys::kCarOfferClaimed, saved.TextForm(keys::kCarOfferClaimed)));
    }
    saved.Set(keys::kNonButtonStartLevel, startLevel + 3.0f);
    Grant(fmt::format("{} {}", keys::kNonButtonStartLevel,
                      saved.TextForm(keys::kNonButtonStartLevel)));
    SendPaid(kOfferVideo);
    startTime = GameClock();
    // Closes the offer through its own decline button, so the button's listeners carry the game on
    // from there.
    PressDecline(false);
}

bool PembleAdManager::Claimable(int pack, std::string_view grant) const {
    if (IsClaimablePack(pack)) return true;
    log_->warn("{} names pack {}, which no claim can unlock (1 to {}); nothing is granted", grant,
               pack, kPackCount - 1);
    return false;
}

// The division drops the remainder: level 4 gives 0 + 1 = 1 and level 5 gives 1 + 1 = 2, so a new
// pack falls due at each multiple of five until the cap.
int PembleAdManager::PackDueNow() const {
    // Five levels a pack, counted by level number; past the last pack it is the last.
    return std::min(LevelNumberNow() / 5 + 1, kPackCount - 1);
}

void PembleAdManager::PackReward() {
    Stores stores = Stores::Of(World());
    // A nonzero value names the pack even when the claim came from a level; packSourceShop, not
    // this field, tells the source.
    const int pack = claimPackShop != 0 ? claimPackShop : PackDueNow();
    // A watched video restarts the interval and closes the offer, paid or not.
    startTime = GameClock();
    // The requests name only packs a claim unlocks; a scene may call this with any.
    if (Claimable(pack, "the pack reward")) {
        stores.prefs.SetInt(keys::RewardPack(pack), 1);
        // Only a pack named by the request also becomes the active one; a pack that was merely due
        // is unlocked and the active pack stays as it was.
        if (claimPackShop != 0) {
            stores.saved.Set(keys::kActivePack, pack);
            stores.saved.Set(keys::PackActive(pack), true);
        }
        Grant(fmt::format("pack {}", pack));
        SendPaid(packSourceShop ? kShopPackVideo : kPackVideo);
        RedrawShop();
    }
    PressDecline(packSourceShop);
}

void PembleAdManager::RestartRaceLevel() {
    auto& saved = Stores::Of(World()).saved;
    // Stored before the reload is asked for; if this throws, the restart is neither counted nor
    // granted here, and the placement's unpaid course decides what follows.
    AddToFloatText(saved, keys::kRaceRestartCount, 1.0f);
    startTime = GameClock();
    Grant(fmt::format("{} {}", keys::kRaceRestartCount, saved.TextForm(keys::kRaceRestartCount)));
    SendPaid(kRaceRestartVideo);
    Reload();
}

// Also the way on for placements whose unpaid course is Reload. It pays nothing and leaves
// startTime alone.
void PembleAdManager::ReloadLevel() { Reload(); }

void PembleAdManager::PackRewardShopByName(std::string_view argument) {
    PackRewardShop(WholeNumberArgument(argument, *log_));
}

// Grants a pack outside the video flow: unlike PackReward it does not make the pack active, closes
// no offer and redraws no shop. It still restarts the interstitial interval.
void PembleAdManager::PackRewardShop(int x) {
    if (!Claimable(x, fmt::format("the pack grant {}", x))) return;
    Stores::Of(World()).prefs.SetInt(keys::RewardPack(x), 1);
    startTime = GameClock();
    Send(kPackVideo.paid);
}

void PembleAdManager::PressDecline(bool fromShop) {
    UiHandler* controller = LevelController();
    if (!controller) {
        log_->info("no level controller: no car offer is closed");
        return;
    }
    // The marker sits somewhere under the level controller's object, and the button is expected on
    // the marker's own object. Invoking onClick runs the listeners a real press would.
    auto* marker = controller->Owner().GetComponentInChildren<CarOfferNoThanks>();
    if (!marker) {
        // A claim from the shop has no offer open; one from a level should.
        if (fromShop)
            log_->debug("no active car offer decline button: nothing to close");
        else
            log_->warn(
                "no active car offer decline button under the level controller: the offer "
                "stays open");
        return;
    }
    if (auto* button = marker->Owner().GetComponent<engine::Button>()) {
        button->onClick.Invoke();
        return;
    }
    log_->warn("the car offer's decline marker on \"{}\" has no button: the offer stays open",
               marker->Owner().name);
}

void PembleAdManager::RedrawShop() {
    // The shop's controller is found by type name and called through the registry, so this code
    // does not depend on its class. Having no shop in the world is normal and logs nothing.
    engine::SceneObject* shop = World().Objects().FindWithTag("ShopUI");
    if (!shop) return;
    for (const auto& component : shop->Components()) {
        if (component->TypeName() != "ShopUIController") continue;
        if (const auto* redraw =
                World().Registry().FindOperation(*component, "HandleChildrenNodes"))
            (*redraw)(*component, {});
        return;
    }
}

void PembleAdManager::Leave(bool replay) {
    // Cleared before anything else, so a close that arrives after the level was left cannot skip
    // another one.
    awaitingInterstitial_ = false;
    UiHandler* controller = LevelController();
    if (!controller) {
        log_->info("no level controller: {} is skipped", replay ? "the replay" : "the next level");
        return;
    }
    if (replay)
        controller->RestartLevelButton();
    else
        controller->NextLevel();
}

void PembleAdManager::Reload() {
    // As in Leave: an interstitial's close that comes after the reload must not move the game on a
    // second time.
    awaitingInterstitial_ = false;
    if (!LevelController()) {
        log_->info("no level controller: the reload is skipped");
        return;
    }
    // Loads the active scene again by its build index, so the same level starts over with the
    // values just stored.
    World().Scenes().LoadScene(World().Scenes().ActiveBuildIndex());
}

void PembleAdManager::OnSdkInit() {
    // A second announcement would add the handlers twice and pay each reward twice.
    if (sdkReady_) return;
    sdkReady_ = true;
    auto* facade = QNAdvertisementManager::Instance();
    const engine::Ref<PembleAdManager> self(*this);
    facade->onInterstitialAdClosedEvent.Connect(self, [this] { interstitialClosed(); });
    facade->rewardedAdResultCallback.Connect(
        self, [this](QNRewardedAdResult result) { RewardedAdResultCallBack(result); });
    // The handlers above are connected for an owner of no-ads as well, because rewarded videos are
    // still offered and paid; only the banner is left out.
    if (OwnsNoAds()) {
        if (UiHandler* controller = LevelController())
            controller->DisableBannerBackgrounds();
        else
            log_->info("no level controller: the banner layout is left as it is");
        return;
    }
    const Stores stores = Stores::Of(World());
    if (remote::kIsBannerActive.Read(VelmoraSDK::RemoteConfig::Of(World()), stores.culture))
        facade->loadBanner();
}

void PembleAdManager::OnBannerLoaded() {
    // The facade retries failed loads on its own; one that lands after no-ads was bought goes.
    if (!OwnsNoAds()) return;
    log_->info("a banner loaded although the player owns no-ads; it is removed");
    QNAdvertisementManager::Instance()->destroyBanner();
}

// Interstitials.

void PembleAdManager::showInterstitial() { Decide(false); }

void PembleAdManager::showInterstitialRetry() { Decide(true); }

// The first reason that applies is the one reported: ownership, then interval, then readiness.
// With 12 elapsed of an interval of 30 the choice is Interval, whether or not an ad is ready. Each
// choice but Shown leaves the level at once, so the game does not wait for a close that will not
// come.
void PembleAdManager::Decide(bool restart) {
    // Kept for the close and failure handlers, which are not told whether a replay or the next
    // level was asked for.
    isRestart = restart;
    InterstitialDecision decision{InterstitialChoice::Shown, restart, GameClock() - startTime,
                                  interstitialInterval};
    auto* facade = QNAdvertisementManager::Instance();
    if (OwnsNoAds())
        decision.choice = InterstitialChoice::NoAds;
    else if (decision.elapsed < interstitialInterval)
        decision.choice = InterstitialChoice::Interval;
    else if (!facade->isInterstitialReady())
        decision.choice = InterstitialChoice::NotReady;
    // Emitted before the level is left or the ad is shown, so listeners hear the decision ahead of
    // its effects.
    AdEvents::Of(World()).interstitialDecided.Emit(decision);
    if (decision.choice != InterstitialChoice::Shown) {
        Leave(restart);
        return;
    }
    if (!restart) {
        // Marks the first interstitial shown on the way to a next level; replays do not count, and
        // a value other than 0 is left as it is.
        auto& prefs = Stores::Of(World()).prefs;
        if (prefs.GetInt(keys::kPopUpShown) == 0) prefs.SetInt(keys::kPopUpShown, 1);
    }
    // Set before the show call, so a close or failure reported during that call is still acted on.
    awaitingInterstitial_ = true;
    facade->showInterstitial();
}

void PembleAdManager::OnInterOpened() {
    // Stops the game behind the ad. The flag records that the stop was made here, so
    // OnApplicationPause does not undo one made for another reason.
    World().Time().SetTimeScale(0);
    pausedForInterstitial_ = true;
}

void PembleAdManager::OnInterClosed() { EndInterstitial(false); }

void PembleAdManager::OnInterShowFailed(const platform::AdError& error) {
    log_->warn("the interstitial could not be shown ({} {}); the game goes on as after a close",
               error.code, error.description);
    // A failed show takes the same way out as a close; otherwise the wait would stay open and the
    // level would not be left.
    EndInterstitial(true);
}

void PembleAdManager::EndInterstitial(bool showFailed) {
    // Time runs again before the level is left, so what follows does not start at scale 0.
    World().Time().SetTimeScale(1);
    pausedForInterstitial_ = false;
    const bool left = LeaveAfterInterstitial();
    // The last value tells listeners whether this end moved the game on; it is false when no wait
    // was open or the interval test failed.
    AdEvents::Of(World()).interstitialEnded.Emit({showFailed, isRestart, left});
}

void PembleAdManager::interstitialClosed() { LeaveAfterInterstitial(); }

bool PembleAdManager::LeaveAfterInterstitial() {
    // The facade forwards the close this manager has acted on already: with an
    // interval of 0 the test below would pass again and skip a level.
    if (!awaitingInterstitial_) return false;
    // Decide passed this same test before showing the ad, but it can fail here if a reward has
    // moved startTime since. The wait then stays open.
    if (GameClock() - startTime < interstitialInterval) return false;
    // The interval restarts when the ad ends, not when it was asked for, and before Leave, so a
    // request made while leaving is measured from this ad.
    startTime = GameClock();
    Leave(isRestart);
    return true;
}

void PembleAdManager::OnApplicationPause(bool paused) {
    // A close the network never reports would leave the game frozen behind the ad.
    if (paused || !pausedForInterstitial_) return;
    // Only the time stop is undone. The wait for the interstitial stays open, so a close that does
    // arrive later can still move the game on.
    pausedForInterstitial_ = false;
    World().Time().SetTimeScale(1);
    log_->info("back from an interstitial that has not closed: the time scale is 1 again");
}

}  // namespace game
