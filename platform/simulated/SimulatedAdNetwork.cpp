/*
 * Plays the part of an ad network inside the engine: ads load, show, earn and fail by the
 * settings' shares and delays, with chance drawn from one seeded generator. Calls change the state
 * at once, but their reports go into a queue that is delivered when a frame ends, so no listener
 * runs inside the call that caused its report. Loads are ignored until the start delay after Init
 * has passed. The queue runs on a clock that stands still while the application is paused.
 * Rewarded videos load themselves, while interstitials and banners wait to be asked.
 */
#include "platform/simulated/SimulatedAdNetwork.h"

#include "engine/Engine.h"
#include "engine/Quote.h"
#include "engine/Time.h"

#include <spdlog/fmt/fmt.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <utility>

namespace platform {

namespace {

// What differs between the formats in an impression. The revenue is a pointer to a settings
// member, so one line in Impression reads the right amount for any format.
struct FormatFacts {
    std::string_view name;
    std::string_view adUnit;
    std::string_view placement;
    std::optional<double> SimulatedAdSettings::*revenue;
};

FormatFacts Facts(AdFormat format) {
    switch (format) {
        case AdFormat::RewardedVideo:
            return {"rewarded video", "rewarded_video", "DefaultRewardedVideo",
                    &SimulatedAdSettings::rewardedRevenue};
        case AdFormat::Interstitial:
            return {"interstitial", "interstitial", "DefaultInterstitial",
                    &SimulatedAdSettings::interstitialRevenue};
        case AdFormat::Banner:
            break;
    }
    return {"banner", "banner", "DefaultBanner", &SimulatedAdSettings::bannerRevenue};
}

const AdError kNoFillError{SimulatedAdNetwork::kNoFill, "No Fill"};
const AdError kNothingToShowError{SimulatedAdNetwork::kNothingToShow, "Show Fail - No ads to show"};
const AdError kShowFailedError{SimulatedAdNetwork::kShowFailed,
                               "Show Fail - The ad failed to play"};
const AdError kAlreadyShowingError{SimulatedAdNetwork::kAlreadyShowing,
                                   "Show Fail - An ad is already showing"};

const AdPlacement kRewardPlacement{"DefaultRewardedVideo", "Virtual Item", 1};

}  // namespace

SimulatedAdNetwork::SimulatedAdNetwork(engine::Engine& world, SimulatedAdSettings settings,
                                       std::uint64_t seed, std::shared_ptr<spdlog::logger> logger)
    : world_(world),
      settings_(std::move(settings)),
      logger_(std::move(logger)),
      random_(seed),
      frameEnded_(world.frameEnded.ConnectScoped([this] { Deliver(); })) {
    // Settings are taken whole or not at all: one bad value puts all of them back to the defaults,
    // and the later code relies on that check.
    if (std::string problem = settings_.Problem(); !problem.empty()) {
        logger_->error("ad network settings cannot be used ({}); the defaults are", problem);
        settings_ = {};
    }
    for (const std::string& network : settings_.adNetworks)
        quotedNetworks_.push_back(nlohmann::json(network).dump());
}

SimulatedAdNetwork::~SimulatedAdNetwork() = default;

std::string_view SimulatedAdNetwork::Name() const { return kName; }

std::string_view SimulatedAdNetwork::Version() const { return kVersion; }

void SimulatedAdNetwork::SetConsent(bool consent) {
    logger_->debug("ad network: consent {}{}", consent ? "given" : "refused",
                   initCalled_ ? ", after Init" : "");
    consent_ = consent;
}

void SimulatedAdNetwork::Init(std::string_view appKey, std::span<const AdFormat> formats) {
    if (initCalled_) {
        logger_->warn("ad network: Init with app key {} again is ignored", engine::Quote(appKey));
        return;
    }
    // Set at once, while ready_ waits for the delay, so a second Init during the start is refused
    // as well.
    initCalled_ = true;
    // Copied, as the span belongs to the caller and the formats are looked up in later frames.
    formats_.assign(formats.begin(), formats.end());
    logger_->info("ad network {} {} starts with app key {}, ready in {} s", kName, kVersion,
                  engine::Quote(appKey), settings_.startDelay);
    At(Now() + settings_.startDelay, Track::Start, [this](double moment) {
        ready_ = true;
        // The network starts its rewarded video before anyone hears it is ready.
        if (std::find(formats_.begin(), formats_.end(), AdFormat::RewardedVideo) != formats_.end())
            LoadRewarded(moment);
        logger_->debug("ad network ready");
        ready.Emit();
    });
}

void SimulatedAdNetwork::LoadInterstitial() {
    if (!CanLoad(AdFormat::Interstitial, "LoadInterstitial")) return;
    if (interstitial_ == Stage::Loading) {
        logger_->debug("ad network: LoadInterstitial while one loads; its report will come");
        return;
    }
    // The loaded ad is kept and reported again; nothing is drawn and no load is counted.
    if (interstitial_ == Stage::Loaded) {
        At(Now(), Track::Interstitial, [this](double) { interstitialReady.Emit(); });
        return;
    }
    interstitial_ = Stage::Loading;
    Load(AdFormat::Interstitial, Now(), Track::Interstitial, [this](double, bool filled) {
        // The stage changes before the report goes out, so a listener can show the ad, or load
        // again after a failure, straight from its handler.
        interstitial_ = filled ? Stage::Loaded : Stage::Idle;
        if (filled) {
            interstitialReady.Emit();
        } else {
            interstitialLoadFailed.Emit(kNoFillError);
        }
    });
}

bool SimulatedAdNetwork::IsInterstitialReady() const { return interstitial_ == Stage::Loaded; }

void SimulatedAdNetwork::ShowInterstitial() {
    // Tested before the stage, so that an ad already loaded is not used up by a show that comes
    // too early.
    if (showing_)
        return FailShow(Track::Interstitial, interstitialShowFailed, kAlreadyShowingError);
    if (interstitial_ != Stage::Loaded) {
        logger_->debug("ad network: ShowInterstitial with none loaded{}",
                       ready_ ? "" : ", before ready");
        return FailShow(Track::Interstitial, interstitialShowFailed, kNothingToShowError);
    }
    // The ad is spent even if the show fails below; another needs a new LoadInterstitial.
    interstitial_ = Stage::Idle;
    // Draw gives 0 up to but not including 1, so a share of 0 fails no show and a share of 1 fails
    // all of them.
    if (Draw() < settings_.showFailShare)
        return FailShow(Track::Interstitial, interstitialShowFailed, kShowFailedError);
    ImpressionData impression = Impression(AdFormat::Interstitial);
    // Set now rather than with the opened report, so that a second show in the same frame is
    // already refused.
    showing_ = OnScreen{AdFormat::Interstitial, world_.Time().UnscaledTime(),
                        settings_.interstitialLength};
    ++CountsOf(AdFormat::Interstitial).shows;
    At(Now(), Track::Interstitial, [this, impression = std::move(impression)](double) {
        interstitialOpened.Emit();
        Raise(AdFormat::Interstitial, impression);
    });
}

bool SimulatedAdNetwork::IsRewardedVideoAvailable() const { return rewarded_ == Stage::Loaded; }

void SimulatedAdNetwork::ShowRewardedVideo() {
    if (showing_) return FailShow(Track::Rewarded, rewardedShowFailed, kAlreadyShowingError);
    if (rewarded_ != Stage::Loaded) {
        logger_->debug("ad network: ShowRewardedVideo with none available{}",
                       ready_ ? "" : ", before ready");
        return FailShow(Track::Rewarded, rewardedShowFailed, kNothingToShowError);
    }
    rewarded_ = Stage::Idle;
    // All four draws are made before any is used, so a show takes the same four from the generator
    // however it turns out. Moving one into a branch would shift the results of every later draw
    // for a given seed.
    const bool fails = Draw() < settings_.showFailShare;
    const bool closedEarly = Draw() < settings_.closedEarlyShare;
    const double closedAt = Draw();
    const bool rewardAfterClose = Draw() < settings_.rewardAfterCloseShare;
    const double now = Now();
    if (fails) {
        FailShow(Track::Rewarded, rewardedShowFailed, kShowFailedError);
        // Nobody asks for a rewarded video, so the replacement has to be started here, just as
        // CloseRewarded does after one that played.
        LoadRewarded(now);
        return;
    }
    ImpressionData impression = Impression(AdFormat::RewardedVideo);
    const double length = settings_.rewardedLength;
    showing_ = OnScreen{AdFormat::RewardedVideo, world_.Time().UnscaledTime(), length};
    ++CountsOf(AdFormat::RewardedVideo).shows;
    At(now, Track::Rewarded, [this, impression = std::move(impression)](double) {
        rewardedOpened.Emit();
        Raise(AdFormat::RewardedVideo, impression);
    });
    if (closedEarly) {
        // With now 10, a length of 30 and a draw of 0.5 the video closes at 25. Neither the ended
        // nor the rewarded report is queued.
        rewardedClosesAt_ = now + closedAt * length;
        At(rewardedClosesAt_, Track::RewardedPlay,
           [this](double moment) { CloseRewarded(moment); });
        return;
    }
    // All three at the end, in the drawn order, so that one frame brings them.
    rewardedClosesAt_ = now + length;
    // The three share one due time, and the queue settles ties by the order of queueing. The order
    // of these calls is thus the order listeners see.
    At(rewardedClosesAt_, Track::RewardedPlay, [this](double) { rewardedEnded.Emit(); });
    auto reward = [this](double) { rewardedRewarded.Emit(kRewardPlacement); };
    auto close = [this](double moment) { CloseRewarded(moment); };
    if (rewardAfterClose) {
        At(rewardedClosesAt_, Track::RewardedPlay, close);
        At(rewardedClosesAt_, Track::RewardedPlay, reward);
    } else {
        At(rewardedClosesAt_, Track::RewardedPlay, reward);
        At(rewardedClosesAt_, Track::RewardedPlay, close);
    }
}

void SimulatedAdNetwork::LoadBanner() {
    if (!CanLoad(AdFormat::Banner, "LoadBanner")) return;
    if (banner_ != Stage::Idle) {
        logger_->warn("ad network: LoadBanner while a banner is {} is ignored",
                      banner_ == Stage::Loading ? "loading" : "loaded");
        return;
    }
    banner_ = Stage::Loading;
    Load(AdFormat::Banner, Now(), Track::Banner, [this](double moment, bool filled) {
        // Without a fill the stage goes back to Idle first, so that LoadBanner is accepted again,
        // even from the listener.
        if (!filled) {
            banner_ = Stage::Idle;
            bannerLoadFailed.Emit(kNoFillError);
            return;
        }
        banner_ = Stage::Loaded;
        bannerLoaded.Emit();
        // A listener may have destroyed it already.
        if (banner_ == Stage::Loaded) Refresh(moment);
    });
}

void SimulatedAdNetwork::DisplayBanner() {
    logger_->debug("ad network: banner displayed");
    bannerShown_ = true;
}

void SimulatedAdNetwork::HideBanner() {
    logger_->debug("ad network: banner hidden");
    bannerShown_ = false;
}

void SimulatedAdNetwork::DestroyBanner() {
    logger_->debug("ad network: banner destroyed");
    // Takes back a load or refresh still waiting in the queue, so a load under way reports neither
    // success nor failure.
    Drop(Track::Banner);
    banner_ = Stage::Idle;
    // Being shown is kept apart from being loaded: a banner loaded next counts as shown unless
    // HideBanner is called, which also works before it has loaded.
    bannerShown_ = true;
}

void SimulatedAdNetwork::OnApplicationPause(bool paused) {
    // A repeated pause or resume is dropped. A second pause would otherwise move pausedAt_
    // forward, and a resume without a pause would read an empty optional.
    if (paused == pausedAt_.has_value()) return;
    const double unscaled = world_.Time().UnscaledTime();
    if (paused) {
        pausedAt_ = unscaled;
    } else {
        // A pause at 10 with a resume at 25 adds 15, so at 30 Now() gives 15: the clock goes on
        // from the 10 at which it stopped.
        pausedFor_ += unscaled - *pausedAt_;
        pausedAt_.reset();
    }
    logger_->debug("ad network {}", paused ? "paused" : "resumed");
}

void SimulatedAdNetwork::CloseAd() {
    if (!showing_) {
        logger_->debug("ad network: CloseAd with no ad on the screen");
        return;
    }
    if (showing_->format == AdFormat::Interstitial) {
        showing_.reset();
        At(Now(), Track::Interstitial, [this](double) { interstitialClosed.Emit(); });
        return;
    }
    // The video's own close is already due and will arrive with the next delivery; queueing
    // another would report it twice.
    if (Now() >= rewardedClosesAt_) {
        logger_->debug("ad network: CloseAd at the video's own close changes nothing");
        return;
    }
    showing_.reset();
    // Removes the ended, rewarded and closed reports still queued, so a video closed by hand pays
    // no reward. The opened report is on Track::Rewarded and stays, which is why the play has a
    // track of its own.
    Drop(Track::RewardedPlay);
    At(Now(), Track::RewardedPlay, [this](double moment) { CloseRewarded(moment); });
}

std::optional<OnScreen> SimulatedAdNetwork::Showing() const { return showing_; }

std::optional<bool> SimulatedAdNetwork::Consent() const { return consent_; }

const AdCounts& SimulatedAdNetwork::Counts(AdFormat format) const {
    return counts_[static_cast<std::size_t>(format)];
}

AdCounts SimulatedAdNetwork::Total() const {
    AdCounts total;
    for (const AdCounts& c : counts_) {
        total.loads += c.loads;
        total.fills += c.fills;
        total.shows += c.shows;
        total.impressions += c.impressions;
        total.revenue += c.revenue;
    }
    return total;
}

double SimulatedAdNetwork::Now() const {
    // During a pause the time is frozen at pausedAt_; earlier pauses are taken off in both cases.
    return pausedAt_.value_or(world_.Time().UnscaledTime()) - pausedFor_;
}

double SimulatedAdNetwork::Draw() {
    // The same doubles from the same bits with any standard library.
    return static_cast<double>(random_() >> 11) * 0x1.0p-53;
}

void SimulatedAdNetwork::At(double moment, Track track, std::function<void(double)> run) {
    pending_.At(moment, track, std::move(run));
}

void SimulatedAdNetwork::Drop(Track track) { pending_.Drop(track); }

void SimulatedAdNetwork::Deliver() {
    // The pause is asked about again before each report, so a listener that pauses the network
    // holds back the rest of the same delivery.
    pending_.Deliver([this] { return Now(); }, [this] { return pausedAt_.has_value(); });
}

bool SimulatedAdNetwork::CanLoad(AdFormat format, std::string_view call) const {
    if (!ready_) {
        logger_->warn("ad network: {} before ready is ignored", call);
        return false;
    }
    if (std::find(formats_.begin(), formats_.end(), format) == formats_.end()) {
        logger_->warn("ad network: {} is ignored: not started with the {} format", call,
                      Facts(format).name);
        return false;
    }
    return true;
}

void SimulatedAdNetwork::Load(AdFormat format, double moment, Track track,
                              std::function<void(double, bool)> done) {
    // With bounds of 1 and 3 s and a draw of 0.25 the delay is 1.5 s. Delay and fill are both
    // drawn here, in this order, so the outcome is settled when the load starts.
    const double delay =
        settings_.loadDelayMin + Draw() * (settings_.loadDelayMax - settings_.loadDelayMin);
    const bool filled = Draw() < settings_.fillShare;
    ++CountsOf(format).loads;
    logger_->debug("ad network: {} loads for {} s, {}", Facts(format).name, delay,
                   filled ? "filled" : "no fill");
    At(moment + delay, track, [this, format, filled, done = std::move(done)](double at) {
        // Fills count on arrival and loads at the start, so a load that is dropped in between
        // shows up just in the loads.
        if (filled) ++CountsOf(format).fills;
        done(at, filled);
    });
}

void SimulatedAdNetwork::LoadRewarded(double moment) {
    // The stage stays Loading through a load without fill and the wait after it, so the video
    // counts as unavailable until one fills.
    rewarded_ = Stage::Loading;
    Load(AdFormat::RewardedVideo, moment, Track::Rewarded, [this](double at, bool filled) {
        if (filled) {
            rewarded_ = Stage::Loaded;
            return;
        }
        // No one hears of a rewarded video that did not fill; the network tries again.
        At(at + settings_.rewardedRetryDelay, Track::Rewarded,
           [this](double retry) { LoadRewarded(retry); });
    });
}

ImpressionData SimulatedAdNetwork::Impression(AdFormat format) {
    const std::vector<std::string>& networks = settings_.adNetworks;
    // With three networks a draw of 0.7 gives 2.1 and so index 2; min holds the result to the last
    // entry. The list must not be empty, or size() - 1 would wrap around.
    const std::size_t index =
        std::min(networks.size() - 1, static_cast<std::size_t>(Draw() * networks.size()));
    const std::uint64_t bits = random_();
    // The count keeps every id apart whatever the bits.
    const std::uint64_t count = ++impressionCount_;
    const FormatFacts facts = Facts(format);
    ImpressionData data;
    data.revenue = settings_.*(facts.revenue);
    data.precision = "BID";
    data.adNetwork = networks[index];
    data.adUnit = facts.adUnit;
    data.placement = facts.placement;
    data.instanceName = "Bidding";
    data.instanceId = std::to_string(index);
    // The first three groups are the 64 random bits and the last two the count: the first
    // impression's id ends in "-0000-000000000001".
    data.auctionId =
        fmt::format("{:08x}-{:04x}-{:04x}-{:04x}-{:012x}", bits >> 32, (bits >> 16) & 0xffff,
                    bits & 0xffff, (count >> 48) & 0xffff, count & 0xffffffffffff);
    // Written by hand, once per impression: only the network's name is outside text,
    // and it was quoted once.
    data.allData = fmt::format(
        R"({{"auctionId":"{}","adUnit":"{}","adNetwork":{},"instanceName":"{}","instanceId":"{}",)"
        R"("placement":"{}","precision":"{}","revenue":{}}})",
        data.auctionId, data.adUnit, quotedNetworks_[index], data.instanceName, data.instanceId,
        data.placement, data.precision,
        data.revenue ? nlohmann::json(*data.revenue).dump() : std::string("null"));
    return data;
}

void SimulatedAdNetwork::Raise(AdFormat format, const ImpressionData& impression) {
    AdCounts& counts = CountsOf(format);
    ++counts.impressions;
    // An impression without a revenue still counts as one and adds 0. The totals are updated
    // before the signals, so listeners read them with this impression included.
    counts.revenue += impression.revenue.value_or(0);
    impressionDataReady.Emit(impression);
    impressionSucceeded.Emit(impression);
}

void SimulatedAdNetwork::Refresh(double moment) {
    // A hidden banner earns nothing and draws nothing, yet the timer below goes on, so it earns
    // again at the first refresh after being displayed.
    if (bannerShown_) Raise(AdFormat::Banner, Impression(AdFormat::Banner));
    // Loaded at 12 with an interval of 30, the banner refreshes at 42 and 72. An interval of 0
    // leaves it with the one call made on loading.
    if (settings_.bannerRefreshInterval > 0)
        At(moment + settings_.bannerRefreshInterval, Track::Banner,
           [this](double next) { Refresh(next); });
}

void SimulatedAdNetwork::CloseRewarded(double moment) {
    // Cleared before the report, so that a listener can show an interstitial from its handler. The
    // next video starts loading after the listeners have run.
    showing_.reset();
    rewardedClosed.Emit();
    LoadRewarded(moment);
}

void SimulatedAdNetwork::FailShow(Track track, const engine::Signal<const AdError&>& report,
                                  AdError error) {
    logger_->debug("ad network: show fails: {}", error.description);
    // The signal is captured by reference and must live as long as the queue, which holds for the
    // members passed here; the error is held by value.
    At(Now(), track, [&report, error = std::move(error)](double) { report.Emit(error); });
}

AdCounts& SimulatedAdNetwork::CountsOf(AdFormat format) {
    // The enum's value is the index, so counts_ needs a slot for each format.
    return counts_[static_cast<std::size_t>(format)];
}

}  // namespace platform
