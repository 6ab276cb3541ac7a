#pragma once

#include "engine/Connection.h"
#include "platform/AdNetwork.h"
#include "platform/simulated/DueReports.h"
#include "platform/simulated/SimulatedAdSettings.h"

#include <spdlog/logger.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string_view>
#include <vector>

namespace engine {
class Engine;
}

namespace platform {

// An ad on the screen.
struct OnScreen {
    AdFormat format;
    // The world's unscaled time when it opened.
    double openedAt = 0;
    // How long it lasts: an interstitial until its viewer closes it, a
    // rewarded video until it ends by itself.
    double length = 0;
};

// What one ad format has done so far.
struct AdCounts {
    int loads = 0;        // loads started, the network's own included
    int fills = 0;        // loads that found an ad
    int shows = 0;        // ads opened
    int impressions = 0;  // a banner's refreshes included
    double revenue = 0;   // US dollars of the priced impressions

    bool operator==(const AdCounts&) const = default;
};

// An ad network that plays ads to nobody, on the world's unscaled clock, with
// outcomes drawn from its settings and its own seed.
//
// Reports are delivered by a listener on the world's frameEnded, each at the
// end of the first frame that reaches its moment, never inside the call that
// caused it. What a delivery sets off (a listener's call, the network's own
// next step) comes at the end of a later frame at the earliest, so no chain
// can hold a frame; the network's own steps still count their wait from the
// moment of the report before them.
//
// Before `ready` nothing is loaded: loads are logged and dropped, and a show
// fails as one with nothing loaded does. While an ad is on the screen another
// show fails. `CloseAd` is the viewer: an
// interstitial stays until it is called, a rewarded video ends by itself or
// is closed early by it. The network never reports a click.
//
// Draws, each a double in [0, 1) from the seed's std::mt19937_64 unless
// said, made in this order when the step that needs them comes:
//   a load (an interstitial's, a banner's, a rewarded video's at ready, after
//     a close or a failed show, and at a retry): its delay, then its fill;
//   a show of a loaded interstitial: whether it fails, then, when it opens,
//     its impression;
//   a show of an available rewarded video: whether it fails, whether it is
//     closed early, the moment of that close as a share of its length, and
//     whether the reward comes after the close (all four always), then its
//     impression when it opens, or the next load when it fails;
//   an impression (a banner's at its load and refreshes, when shown): its
//     network, then 64 raw bits for its auction id.
class SimulatedAdNetwork : public AdNetwork {
public:
    static constexpr std::string_view kName = "IronSource";
    static constexpr std::string_view kVersion = "7.9.0";

    // The codes of the errors the network reports.
    static constexpr int kNoFill = 509;
    static constexpr int kNothingToShow = 520;
    static constexpr int kShowFailed = 1022;
    static constexpr int kAlreadyShowing = 1023;

    SimulatedAdNetwork(engine::Engine& world, SimulatedAdSettings settings, std::uint64_t seed,
                       std::shared_ptr<spdlog::logger> logger);
    ~SimulatedAdNetwork() override;
    SimulatedAdNetwork(const SimulatedAdNetwork&) = delete;
    SimulatedAdNetwork& operator=(const SimulatedAdNetwork&) = delete;

    std::string_view Name() const override;
    std::string_view Version() const override;
    // Kept as told; what the ads do does not depend on it.
    void SetConsent(bool consent) override;
    void Init(std::string_view appKey, std::span<const AdFormat> formats) override;
    void LoadInterstitial() override;
    bool IsInterstitialReady() const override;
    void ShowInterstitial() override;
    bool IsRewardedVideoAvailable() const override;
    void ShowRewardedVideo() override;
    // The banner is shown once it loads, until it is hidden or destroyed.
    void LoadBanner() override;
    void DisplayBanner() override;
    void HideBanner() override;
    void DestroyBanner() override;
    // While paused, the network's clock stands: nothing is delivered, and
    // what was pending keeps the rest of its wait for after the resume.
    void OnApplicationPause(bool paused) override;

    // The viewer closes the ad on the screen: an interstitial closes, a
    // rewarded video before its end closes without a reward.
    void CloseAd();

    std::optional<OnScreen> Showing() const;
    // The consent last told; none before SetConsent.
    std::optional<bool> Consent() const;
    const AdCounts& Counts(AdFormat format) const;
    AdCounts Total() const;

private:
    // Pending work is grouped by what it belongs to, so that a close or a
    // banner's destruction can drop its own.
    enum class Track { Start, Interstitial, Rewarded, RewardedPlay, Banner };
    enum class Stage { Idle, Loading, Loaded };

    double Now() const;
    double Draw();
    void At(double moment, Track track, std::function<void(double moment)> run);
    void Drop(Track track);
    void Deliver();
    // Whether a load can go on; says why not in the log.
    bool CanLoad(AdFormat format, std::string_view call) const;
    // Draws a load's delay and fill; `done` runs at its end with the fill.
    void Load(AdFormat format, double moment, Track track,
              std::function<void(double moment, bool filled)> done);
    void LoadRewarded(double moment);
    ImpressionData Impression(AdFormat format);
    void Raise(AdFormat format, const ImpressionData& impression);
    void Refresh(double moment);
    void FailShow(Track track, const engine::Signal<const AdError&>& report, AdError error);
    void CloseRewarded(double moment);
    AdCounts& CountsOf(AdFormat format);

    engine::Engine& world_;
    SimulatedAdSettings settings_;
    // Each of the settings' networks as a JSON string.
    std::vector<std::string> quotedNetworks_;
    std::shared_ptr<spdlog::logger> logger_;
    std::mt19937_64 random_;
    engine::Connection frameEnded_;

    DueReports<Track> pending_;
    double pausedFor_ = 0;
    std::optional<double> pausedAt_;

    std::optional<bool> consent_;
    bool initCalled_ = false;
    bool ready_ = false;
    std::vector<AdFormat> formats_;
    Stage interstitial_ = Stage::Idle;
    Stage rewarded_ = Stage::Idle;
    Stage banner_ = Stage::Idle;
    bool bannerShown_ = true;
    std::optional<OnScreen> showing_;
    // When the rewarded video on the screen closes by itself, on the network's clock.
    double rewardedClosesAt_ = 0;
    std::uint64_t impressionCount_ = 0;
    std::array<AdCounts, 3> counts_{};
};

}  // namespace platform
