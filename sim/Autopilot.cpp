/*
 * Plays levels as a person would, through pointer presses and pauses, one step per frame.
 * AfterFrame lets the consent screen, a showing ad and the shop take the frame first, then
 * advances a phase: a touch starts the level, an end screen is found, its button is pressed and
 * the response is watched for. A press and its release fall in different frames, with holding_ set
 * between them, and due_ is the game time before which a phase waits. Chances come from one seeded
 * generator, so adding, dropping or reordering a draw changes the rest of a run.
 */
#include "sim/Autopilot.h"

#include "engine/CurrentWorldScope.h"
#include "engine/Engine.h"
#include "engine/InputState.h"
#include "engine/Log.h"
#include "engine/ObjectStore.h"
#include "engine/Quote.h"
#include "engine/SceneManager.h"
#include "engine/ServiceRegistry.h"
#include "engine/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "game/ads/AdMarkers.h"
#include "game/level/UiHandler.h"
#include "game/services/consent/VelmoraUI.h"
#include "game/shop/ShopMarkers.h"
#include "game/state/ProgressKeys.h"
#include "platform/PreferenceStore.h"
#include "platform/simulated/SimulatedAdNetwork.h"
#include "platform/simulated/SimulatedPushNotifications.h"
#include "platform/simulated/SimulatedStore.h"
#include "sim/LevelScript.h"

#include <spdlog/fmt/fmt.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace sim {

namespace {

using game::UiHandler;

// Operation names, matched exactly against the calls bound to buttons, and sent to the level's
// object by CallDirectly when a press does not work.
constexpr std::string_view kRetry = "RaceFailRetry";
constexpr std::string_view kSkip = "RaceFailSkip";
constexpr std::string_view kOfferVideo = "OfferVideo";
constexpr std::string_view kCloseOffer = "CloseOffer";
// The start screen's upgrade videos, one of which a player may ask for.
constexpr std::array<std::string_view, 3> kUpgradeVideos = {"LevelVideo", "IncomeVideo",
                                                            "NearMissVideo"};

// How long a pressed button may leave its screen standing before the
// autopilot concludes the press went nowhere; long enough for an ad.
constexpr double kResponseSeconds = 10.0;
// Touches that leave the level waiting, and random points over the
// interface, before the level is started without one.
constexpr int kTouchTries = 3;
constexpr int kPointTries = 16;

// An end screen, the operation its button goes on with, and the rewarded
// video a player may ask for there instead, by the profile's chance.
struct EndScreen {
    engine::Ref<engine::SceneObject> UiHandler::*screen;
    std::string_view operation;
    std::string_view video;
    // Null exactly where `video` is empty; AnswerScreen then makes no draw.
    double PlayerProfile::*chance;
};

// Searched from the top, so the first active screen is answered when several are up.
constexpr std::array<EndScreen, 4> kEndScreens = {{
    {&UiHandler::endLevelUI, "ShowInterstitialButton", "CashVideo",
     &PlayerProfile::cashVideoChance},
    {&UiHandler::gameOverUI, "ShowInterstitialButtonRestart", {}, nullptr},
    {&UiHandler::raceUI, "ShowInterstitialButton", {}, nullptr},
    {&UiHandler::raceFailUI, kSkip, kRetry, &PlayerProfile::videoChance},
}};

// The object itself counts, and so does any depth below root: a ray may hit a button's label
// rather than the button.
bool IsWithin(const engine::SceneObject& object, const engine::SceneObject& root) {
    for (const engine::Transform* t = &object.Transform(); t; t = t->Parent()) {
        if (&t->Owner() == &root) return true;
    }
    return false;
}

}  // namespace

// The default `away` holds a reference to the world, which therefore has to outlive the autopilot.
Autopilot::Autopilot(engine::Engine& world, PlayerProfile profile, std::uint64_t seed, Away away)
    : world_(world),
      profile_(std::move(profile)),
      random_(seed),
      away_(away ? std::move(away)
                 : [&world](const Absence& absence) { SpendAbsence(world, absence); }),
      log_(world.Log("sim")) {}

void Autopilot::AfterFrame() {
    // Facades reach the current world; with several worlds alive it must be this one.
    engine::CurrentWorldScope scope(world_);
    // Whichever of these returns true ends the step without reaching the phases below, though due_
    // may pass meanwhile.
    if (AnswerConsent()) return;
    if (WatchAd()) return;
    if (VisitShop()) return;
    UiHandler* level = UiHandler::Instance();
    if (!level) return;
    // A handler other than the remembered one means a new level, whatever phase the last one was
    // left in; this is also the way out of Phase::Stuck.
    if (level != level_.Get()) BeginLevel(*level);
    switch (phase_) {
        case Phase::Touch:
            WaitForTouch(*level);
            break;
        case Phase::Touching:
            EndTouch(*level);
            break;
        // The Touch phase is entered again after a start screen button. BuyNoAds and AskForUpgrade
        // each mark their offer as used before pressing, so the same one is not taken twice.
        case Phase::StartPress:
            Release();
            phase_ = Phase::Touch;
            due_ = Now() + Pause(profile_.buttonPauseMin, profile_.buttonPauseMax);
            break;
        case Phase::Playing:
            WatchForEndScreen(*level);
            break;
        case Phase::Button:
            PressButton(*level);
            break;
        case Phase::Pressing:
            Release();
            AwaitResponse();
            break;
        case Phase::Watching:
            CheckResponse(*level);
            break;
        case Phase::Stuck:
            break;
    }
}

void Autopilot::BeginLevel(UiHandler& level) {
    Release();
    level_ = &level;
    ++counts_.levels;
    MaybeLeave();
    LevelScript* script = world_.Objects().FindObjectOfType<LevelScript>();
    // Drawn whether or not there is a script, so that the draws keep their order.
    const double draw = Uniform();
    std::string outcome;
    if (script && script->race) {
        // Uniform() lies in [0, 1) and the comparison is strict, so a chance of 0 never loses and
        // 1 always does; at 0.3, a draw of 0.25 loses and one of 0.7 wins.
        const bool lost = draw < profile_.raceLossChance;
        outcome = lost ? "raceLoss" : "raceWin";
        ++(lost ? counts_.raceLosses : counts_.raceWins);
    } else {
        const bool failed = draw < profile_.levelFailChance;
        outcome = failed ? "fail" : "finish";
        // This branch also serves a level without a script: the drawn outcome is counted although
        // nothing imposes it on the scene.
        ++(failed ? counts_.fails : counts_.finishes);
    }
    if (script) {
        script->outcome = outcome;
    } else {
        WarnOnce("script", "autopilot: a level has no level script; it ends as its scene plays it");
    }
    Record(fmt::format("level {} outcome {}", engine::Quote(world_.Scenes().ActiveSceneName()),
                       outcome));
    phase_ = Phase::Touch;
    touches_ = 0;
    screen_ = nullptr;
    due_ = Now() + Pause(profile_.startPauseMin, profile_.startPauseMax);
}

void Autopilot::MaybeLeave() {
    // A player who never leaves draws nothing for it.
    if (profile_.leaveChance <= 0 || !(Uniform() < profile_.leaveChance)) return;
    Absence absence{Pause(profile_.awayMin, profile_.awayMax), std::nullopt};
    // What brings the player back may be a notification of the game's.
    auto* push = world_.Services().Find<platform::SimulatedPushNotifications>();
    // Only a player who allowed notifications gets them.
    const bool allowed = push && platform::AllowsNotifications(push->Permission());
    // Drawn only when notifications are allowed, so the permission also shifts the draws that
    // follow.
    if (allowed && Uniform() < profile_.notificationReturnChance)
        absence.back = platform::PushNotification{"Your car is waiting", "", "Come back and race!"};
    away_(absence);
    ++counts_.absences;
    Record(fmt::format("away {:.0f} s{}", absence.seconds,
                       absence.back ? ", back through a notification" : ""));
}

void Autopilot::WaitForTouch(UiHandler& level) {
    // A level already under way needs no touch, and one already over goes straight to the search
    // for its end screen.
    if (level.isGameStarted || level.isGameEnded) {
        phase_ = Phase::Playing;
        return;
    }
    if (Now() < due_) return;
    // The first of these to act takes the frame, and the starting touch waits for a later pass.
    // They come after the pause, so nothing is pressed the moment the screen appears.
    if (BuyNoAds() || AskForUpgrade(level) || OpenShop(level)) return;
    if (std::optional<engine::Vector2> point = PointOffInterface()) {
        Press(*point);
        Record(fmt::format("touch {},{}", point->x, point->y));
        phase_ = Phase::Touching;
        return;
    }
    WarnOnce("point",
             "autopilot: every point tried lies on the interface; the level is started "
             "without a touch");
    StartDirectly(level);
}

void Autopilot::EndTouch(UiHandler& level) {
    Release();
    if (level.isGameStarted) {
        phase_ = Phase::Playing;
        return;
    }
    // Counts the touch just released: with kTouchTries at 3, the first and second go back for
    // another try and the third falls through to StartDirectly.
    if (++touches_ < kTouchTries) {
        phase_ = Phase::Touch;
        due_ = Now() + Pause(profile_.startPauseMin, profile_.startPauseMax);
        return;
    }
    WarnOnce("touch", fmt::format("autopilot: {} touches outside the interface did not start the "
                                  "level; it is started without one",
                                  kTouchTries));
    StartDirectly(level);
}

void Autopilot::StartDirectly(UiHandler& level) {
    level.StartGameButton();
    ++counts_.directCalls;
    Record("start");
    phase_ = Phase::Playing;
}

bool Autopilot::AskForUpgrade(UiHandler& level) {
    // Once per level, not again on the scene an upgrade reloads.
    const auto* prefs = world_.Services().Find<platform::PreferenceStore>();
    const int levelIndex = prefs ? prefs->GetInt(game::keys::kCLevel) : 0;
    if (upgradeAskedAt_ == levelIndex) return false;
    // Set before the draw, so a player who declines is not asked again every frame while the level
    // waits.
    upgradeAskedAt_ = levelIndex;
    if (!(Uniform() < profile_.upgradeVideoChance)) return false;
    // With three videos a draw of 0.5 gives 1.5, cut to index 1, "IncomeVideo". The min below
    // keeps the index inside the array whatever the rounding.
    const auto pick = static_cast<std::size_t>(Uniform() * kUpgradeVideos.size());
    // Has to be set before ButtonCentre, which looks for the button bound to operation_.
    operation_ = std::string(kUpgradeVideos[std::min(pick, kUpgradeVideos.size() - 1)]);
    engine::SceneObject* start = level.gameStartUI.Get();
    std::optional<engine::Vector2> centre = start ? ButtonCentre(*start) : std::nullopt;
    if (!centre) return false;
    ++counts_.videosTried;
    Press(*centre);
    Record(fmt::format("click {} {}", engine::Quote(start->name), operation_));
    phase_ = Phase::StartPress;
    return true;
}

bool Autopilot::BuyNoAds() {
    // Once per interstitial seen, on the start screen that follows it.
    if (!sawInterstitial_) return false;
    sawInterstitial_ = false;
    if (!(Uniform() < profile_.noAdsChance)) return false;
    // Drawn before the button is looked up, so a hidden or covered button leaves the later draws
    // as they were.
    const bool cancels = Uniform() < profile_.purchaseCancelChance;
    auto* button = world_.Objects().FindObjectOfType<game::NoAdsButton>();
    // Hidden once owned: shrunk to nothing.
    if (!button || button->Owner().Transform().LocalScale().x == 0) return false;
    std::optional<engine::Vector2> point = PressPoint(button->Owner());
    if (!point) return false;
    if (cancels) {
        // Forced only once there is a point to press, so that no cancellation is left waiting for
        // some later purchase, and before the press that starts this one.
        if (auto* store = world_.Services().Find<platform::SimulatedStore>())
            store->ForceNextOutcome({platform::PurchaseFailureReason::UserCancelled});
    }
    Press(*point);
    Record(cancels ? "buy no-ads, then cancel" : "buy no-ads");
    phase_ = Phase::StartPress;
    return true;
}

void Autopilot::WatchForEndScreen(UiHandler& level) {
    // The car offer stands over the win screen, so it is answered first.
    if (auto* decline = level.Owner().GetComponentInChildren<game::CarOfferNoThanks>()) {
        // The decline button's parent is taken as the offer's panel, which is then answered like
        // any end screen.
        if (engine::Transform* panel = decline->Owner().Transform().Parent()) {
            AnswerScreen(panel->Owner(), kCloseOffer, kOfferVideo, profile_.offerVideoChance);
            return;
        }
    }
    for (const EndScreen& end : kEndScreens) {
        engine::SceneObject* screen = (level.*end.screen).Get();
        if (!screen || !screen->ActiveInHierarchy()) continue;
        AnswerScreen(*screen, end.operation, end.video, end.chance ? profile_.*end.chance : 0);
        return;
    }
}

// Sets up the whole exchange for one screen. If the chance comes up, the video is tried first and
// the ordinary operation kept in fallback_: on endLevelUI that makes operation_ "CashVideo" and
// fallback_ "ShowInterstitialButton". Without a video nothing is drawn.
void Autopilot::AnswerScreen(engine::SceneObject& screen, std::string_view operation,
                             std::string_view video, double chance) {
    screen_ = &screen;
    operation_ = std::string(operation);
    fallback_.clear();
    calledDirectly_ = false;
    if (!video.empty() && Uniform() < chance) {
        operation_ = std::string(video);
        fallback_ = std::string(operation);
        ++counts_.videosTried;
    }
    phase_ = Phase::Button;
    due_ = Now() + Pause(profile_.buttonPauseMin, profile_.buttonPauseMax);
}

// Returns true while an ad is on screen, which holds the phases still. Once it is gone, due_ is
// only ever moved later, so a longer pause already set is kept.
bool Autopilot::WatchAd() {
    auto* network = world_.Services().Find<platform::SimulatedAdNetwork>();
    const std::optional<platform::OnScreen> shown =
        network ? network->Showing() : std::optional<platform::OnScreen>();
    if (!shown) {
        // A video's result takes a frame to act; a press before it would land on the next screen.
        if (watching_) due_ = std::max(due_, Now() + profile_.buttonPauseMin);
        watching_ = false;
        return false;
    }
    watching_ = true;
    // Kept until the next start screen, where BuyNoAds uses it up; a rewarded video does not set
    // it.
    sawInterstitial_ = sawInterstitial_ || shown->format == platform::AdFormat::Interstitial;
    // The press that opened the ad may still be held, and the phase that would release it does not
    // run while the ad shows.
    Release();
    // A person closes an interstitial once it lets them; the game clock stands still meanwhile.
    if (shown->format == platform::AdFormat::Interstitial &&
        world_.Time().UnscaledTime() >= shown->openedAt + shown->length) {
        // An ad opened at 40 with a length of 5 is closed in the first frame at 45 or later.
        network->CloseAd();
        Record("close interstitial");
    }
    return true;
}

void Autopilot::PressButton(UiHandler& level) {
    // The screen can vanish during the pause; this check also has to come before screen_ is
    // dereferenced below.
    if (!ScreenUp()) {
        phase_ = Phase::Playing;
        return;
    }
    if (Now() < due_) return;
    std::optional<engine::Vector2> centre = ButtonCentre(*screen_);
    if (!centre) {
        WarnOnce("button " + screen_->name + " " + operation_,
                 fmt::format("autopilot: no button of the screen {} can be pressed to call {}; "
                             "the autopilot calls it itself",
                             engine::Quote(screen_->name), operation_));
        CallDirectly(level);
        return;
    }
    Press(*centre);
    Record(fmt::format("click {} {}", engine::Quote(screen_->name), operation_));
    phase_ = Phase::Pressing;
}

void Autopilot::AwaitResponse() {
    phase_ = Phase::Watching;
    // Without a video to show nothing comes of the press: the player soon gives up on it.
    due_ = Now() + (!fallback_.empty() ? Pause(profile_.buttonPauseMin, profile_.buttonPauseMax)
                                       : kResponseSeconds);
}

// Climbs one step each time the screen outlasts its wait: from a video to the ordinary button,
// from the button to a direct call, and from that to Stuck. Any step ends as soon as the screen is
// gone.
void Autopilot::CheckResponse(UiHandler& level) {
    if (!ScreenUp()) {
        phase_ = Phase::Playing;
        return;
    }
    if (Now() < due_) return;
    if (!fallback_.empty()) {
        // The exchange empties fallback_, so the next wait is the full kResponseSeconds and its
        // end leads to the direct call. As due_ has passed, the button is pressed in the next
        // frame.
        operation_ = std::exchange(fallback_, {});
        // The video itself may have been called directly; the ordinary operation still gets its
        // own press first.
        calledDirectly_ = false;
        phase_ = Phase::Button;
        return;
    }
    if (!calledDirectly_) {
        WarnOnce("response " + screen_->name + " " + operation_,
                 fmt::format("autopilot: the screen {} stays after its button was pressed; the "
                             "autopilot calls {} itself",
                             engine::Quote(screen_->name), operation_));
        CallDirectly(level);
        return;
    }
    log_->error(
        "autopilot: the level stays on the screen {} after {}; the autopilot waits for "
        "another level",
        engine::Quote(screen_->name), operation_);
    phase_ = Phase::Stuck;
}

// Waits for a response just as after a press; calledDirectly_ keeps CheckResponse from repeating
// the call.
void Autopilot::CallDirectly(UiHandler& level) {
    calledDirectly_ = true;
    ++counts_.directCalls;
    Record("call " + operation_);
    level.Owner().SendMessage(operation_);
    AwaitResponse();
}

bool Autopilot::AnswerConsent() {
    // The consent screen is looked up once per scene load and remembered, not searched for in
    // every frame.
    if (const int load = world_.Scenes().LoadCount(); load != loaderLoad_) {
        loaderLoad_ = load;
        loader_ = VelmoraSDK::VelmoraUI::Instance();
    }
    VelmoraSDK::VelmoraUI* loader = loader_.Get();
    if (!loader || !loader->gdprUI || !loader->gdprUI->ActiveInHierarchy()) {
        // Forgotten while the screen is down, so that its next appearance begins with a full start
        // pause.
        consentDue_.reset();
        return false;
    }
    // The frame after a press only releases it and sets a shorter pause, so switches are pressed
    // one at a time.
    if (holding_) {
        Release();
        consentDue_ = Now() + Pause(profile_.buttonPauseMin, profile_.buttonPauseMax);
        return true;
    }
    if (!consentDue_) consentDue_ = Now() + Pause(profile_.startPauseMin, profile_.startPauseMax);
    if (Now() < *consentDue_) return true;
    const engine::SceneObject* target = nullptr;
    // Takes the first switch still off. One that a press has turned on is passed over next time,
    // so no separate position is kept.
    for (const auto& toggle : loader->toggles) {
        if (toggle && !toggle->isOn) {
            target = &toggle->Owner();
            break;
        }
    }
    // PLAY becomes usable the frame after the last switch.
    if (!target && loader->playBtn && loader->playBtn->interactable)
        target = &loader->playBtn->Owner();
    // With all switches on but PLAY not yet usable, the frame is still taken, so the level behind
    // is not touched.
    if (!target) return true;
    if (std::optional<engine::Vector2> point = PressPoint(*target)) {
        Press(*point);
        Record(fmt::format("consent {}", engine::Quote(target->name)));
        return true;
    }
    WarnOnce("consent " + target->name,
             fmt::format("autopilot: the consent screen's {} cannot be pressed; the autopilot "
                         "accepts by itself",
                         engine::Quote(target->name)));
    ++counts_.directCalls;
    Record("call AcceptGDPR");
    loader->AcceptGDPR();
    return true;
}

// Each try costs two draws, x before y, since braces evaluate in order. On a screen 1080 wide a
// draw of 0.5 gives x = 540.5. The number of draws therefore depends on how much of the screen the
// interface covers.
std::optional<engine::Vector2> Autopilot::PointOffInterface() {
    const engine::ScreenSize& screen = world_.Screen();
    for (int i = 0; i < kPointTries; ++i) {
        // Pixel centres, as a finger on a phone lands.
        const engine::Vector2 point{
            static_cast<float>(std::floor(Uniform() * screen.width) + 0.5),
            static_cast<float>(std::floor(Uniform() * screen.height) + 0.5)};
        if (!UiHandler::IsPointerOverUIElement(world_.Events().RaycastAll(point))) return point;
    }
    return std::nullopt;
}

std::optional<engine::Vector2> Autopilot::ButtonCentre(const engine::SceneObject& screen) const {
    return BoundPoint(screen.GetComponentsInChildren<engine::Button>(), operation_, std::nullopt);
}

// Gives the point of the first usable button bound to `operation`. An empty `argument` accepts any
// argument, and a matching button that cannot be reached is passed over for the next match.
std::optional<engine::Vector2> Autopilot::BoundPoint(
    const std::vector<engine::Button*>& buttons, std::string_view operation,
    std::optional<std::string_view> argument) const {
    for (const engine::Button* button : buttons) {
        if (!button->IsActiveAndEnabled() || !button->interactable) continue;
        const auto& calls = button->onClick.persistentCalls;
        if (std::none_of(calls.begin(), calls.end(), [&](const auto& call) {
                return call.operation == operation && (!argument || call.argument == *argument);
            }))
            continue;
        if (auto point = PressPoint(button->Owner())) return point;
    }
    return std::nullopt;
}

// Tries the centre of each graphic that takes rays and accepts it only if the first hit there
// belongs to the target. A button covered by another panel thus gives no point, rather than one
// where the press would land on something else.
std::optional<engine::Vector2> Autopilot::PressPoint(const engine::SceneObject& target) const {
    for (const engine::Graphic* graphic : target.GetComponentsInChildren<engine::Graphic>()) {
        if (!graphic->enabled || !graphic->raycastTarget) continue;
        const engine::Vector2 centre = graphic->ScreenRect().Center();
        const auto hits = world_.Events().RaycastAll(centre);
        if (!hits.empty() && IsWithin(*hits.front().object, target)) return centre;
    }
    return std::nullopt;
}

// A screen about to be destroyed counts as gone, so it is not pressed again in its last frame.
bool Autopilot::ScreenUp() const {
    const engine::SceneObject* screen = screen_.Get();
    return screen && screen->ActiveInHierarchy() && !screen->IsDestroyPending();
}

// Dropping 11 of 64 bits leaves 53, as many as a double holds exactly; scaled by 2^-53 they give a
// value from 0 to just below 1. The arithmetic is the same with every standard library, which
// std::uniform_real_distribution does not promise.
double Autopilot::Uniform() { return static_cast<double>(random_() >> 11) * 0x1.0p-53; }

// Pauses run on game time, so they stretch while that clock stands still; WatchAd reads the
// unscaled time instead.
double Autopilot::Now() const { return world_.Time().GameTime(); }

void Autopilot::Press(engine::Vector2 point) {
    world_.Input().PressPointer(point);
    holding_ = true;
}

// Does nothing unless a press is held, so any step may call it without knowing whether another has
// already let go.
void Autopilot::Release() {
    if (!holding_) return;
    world_.Input().ReleasePointer();
    holding_ = false;
}

void Autopilot::Record(std::string what) {
    // Logged first, because `what` is moved into the list of actions below.
    log_->debug("autopilot: {}", what);
    actions_.Add({world_.Time().FrameCount(), Now(), std::move(what)}, world_.RecordLimit());
}

void Autopilot::WarnOnce(const std::string& key, const std::string& line) {
    // insert reports true only for a new key, so a line whose text varies is still logged once per
    // key.
    if (warned_.insert(key).second) log_->warn("{}", line);
}

}  // namespace sim
