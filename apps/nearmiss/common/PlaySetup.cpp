/*
 * Prepares the inputs of a simulated player's world and then follows that world. The loaders and
 * parsers turn command options into settings, reporting a bad one through `error` and an empty
 * optional. ProvideIdentity hands the analytics settings to the world's services. LevelWatch then
 * listens to the level and scene signals, pairing an ending with the scene load that follows it,
 * and its count and clock tell a caller when a run stalls.
 */
#include "apps/nearmiss/common/PlaySetup.h"

#include "apps/nearmiss/common/CommandWorld.h"
#include "engine/Engine.h"
#include "engine/Quote.h"
#include "game/services/analytics/VelmoraCore.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <random>

namespace cli {

namespace fs = std::filesystem;

std::optional<platform::SimulatedAdSettings> LoadAdSettings(const std::string& file,
                                                            std::optional<double> fill,
                                                            std::string& error) {
    platform::LoadedAdSettings loaded = platform::LoadSimulatedAdSettings(
        file.empty() ? ContentDir() / "ads.json" : fs::path(file));
    if (!loaded.settings) {
        error = loaded.error;
        return std::nullopt;
    }
    // Set before Problem() runs, so a fill given by the caller is checked together with the file's
    // values.
    if (fill) loaded.settings->fillShare = *fill;
    if (std::string problem = loaded.settings->Problem(); !problem.empty()) {
        error = "the ad network's settings: " + problem;
        return std::nullopt;
    }
    return loaded.settings;
}

std::optional<platform::SimulatedStoreSettings> LoadStoreSettings(const std::string& file,
                                                                  std::string& error) {
    platform::LoadedStoreSettings loaded = platform::LoadSimulatedStoreSettings(
        file.empty() ? ContentDir() / "products.json" : fs::path(file));
    // `error` is written on failure alone; on success it keeps whatever the caller had in it.
    if (!loaded.settings) error = loaded.error;
    return loaded.settings;
}

platform::SimulatedPushSettings PushAnswer(std::string_view push, const sim::PlayerProfile& profile,
                                           std::uint64_t seed) {
    // A text that matches no branch below, "grant" among them, keeps the answer these settings
    // start with.
    platform::SimulatedPushSettings settings;
    if (push == "deny") {
        settings.answer = platform::PromptAnswer::Deny;
    } else if (push == "ignore") {
        settings.answer = platform::PromptAnswer::Ignore;
    } else if (push.empty()) {
        std::mt19937_64 draw(seed);
        // The top 53 bits scaled by 2^-53 give a double from 0 up to but not including 1. A chance
        // of 0 therefore never grants and a chance of 1 does for any seed.
        const double u = static_cast<double>(draw() >> 11) * 0x1.0p-53;
        settings.answer = u < profile.pushGrantChance ? platform::PromptAnswer::Grant
                                                      : platform::PromptAnswer::Deny;
    }
    return settings;
}

std::optional<std::string> AnalyticsAddress(std::string_view url, std::string& error) {
    if (!url.starts_with("http://") && !url.starts_with("https://")) {
        error = "--analytics: " + engine::Quote(std::string(url)) +
                " is not an http:// or https:// address";
        return std::nullopt;
    }
    while (url.ends_with('/')) url.remove_suffix(1);
    return std::string(url);
}

void ProvideIdentity(engine::Engine& world,
                     const std::function<void(VelmoraSDK::VelmoraSettings&)>& adjust) {
    auto identity = std::make_shared<VelmoraSDK::VelmoraSettings>(
        VelmoraSDK::VelmoraSettings::Load(world, *world.Log("Velmora"))
            .value_or(VelmoraSDK::VelmoraSettings{}));
    // Runs on the loaded settings, or on the defaults when none load, and before Provide, so that
    // the services receive the changed values. `adjust` must hold a function, since calling an
    // empty one throws.
    adjust(*identity);
    world.Services().Provide(std::move(identity));
}

std::optional<std::string> UpdateDemanded(const platform::SimulatedNativeDialogs& dialogs) {
    for (const platform::ShownDialog& shown : dialogs.Shown()) {
        if (shown.kind != platform::DialogKind::UpdatePrompt) continue;
        const auto* core = VelmoraSDK::VelmoraCore::Instance();
        // An empty text means the prompt was shown but no core exists to name a version; nullopt
        // means no prompt was shown.
        return core ? core->openResponse.internal_config.min_app_version : std::string();
    }
    return std::nullopt;
}

LevelWatch::LevelWatch(engine::Engine& world, Hooks hooks)
    : world_(world), hooks_(std::move(hooks)) {
    // The handlers capture `this`, so the watch has to stay at one address while connected. A
    // second ending before the next load replaces the first, and the two count as one level left.
    endings_ = game::LevelEvents::Of(world).ended.ConnectScoped([this](const game::LevelEnding& e) {
        ending_ = e;
        if (hooks_.ended) hooks_.ended(e);
    });
    loads_ = world.Scenes().sceneLoaded.ConnectScoped([this](int buildIndex) {
        if (hooks_.loaded) hooks_.loaded(buildIndex);
        // Tried again at each scene load until a core exists, then skipped, so the hook is
        // connected once.
        if (!queued_ && hooks_.queued) {
            if (auto* core = VelmoraSDK::VelmoraCore::Instance())
                queued_ = core->requestQueued.ConnectScoped(hooks_.queued);
        }
        if (!ending_) return;
        const game::LevelEnding ending = *ending_;
        // Cleared before the hook runs, so a later load without a new ending counts no level.
        ending_.reset();
        ++left_;
        lastLeft_ = world_.Time().UnscaledTime();
        if (hooks_.left) hooks_.left(ending);
    });
}

bool LevelWatch::Stalled() const {
    // Counted from time 0 until a first level is left. With the last one left at 100 s, the run is
    // stalled once the clock passes 700 s.
    return world_.Time().UnscaledTime() - lastLeft_ > kStallSeconds;
}

ProgressBar::ProgressBar(std::ostream& err, long long total, std::string unit)
    : err_(err),
      total_(total),
      unit_(std::move(unit)),
      shown_(&err == &std::cerr && ::isatty(STDERR_FILENO)) {}

ProgressBar::~ProgressBar() {
    if (shown_) err_ << "\r\033[K" << std::flush;
}

void ProgressBar::Show(long long done, std::string_view after) {
    if (!shown_ || Clock::now() < next_) return;
    next_ = Clock::now() + std::chrono::milliseconds(100);
    constexpr long long kWidth = 30;
    // 10 of 20 fills 15 of the 30 cells. A total of 0 gives a full bar without dividing, and the
    // minimum keeps the dots' count from going negative when `done` passes the total.
    const long long filled = total_ > 0 ? std::min(kWidth, kWidth * done / total_) : kWidth;
    err_ << "\r[" << std::string(filled, '#') << std::string(kWidth - filled, '.') << "] " << done
         << "/" << total_ << " " << unit_ << after << std::flush;
}

}  // namespace cli
