/*
 * Turns command options into settings for the simulated ad network, store and push prompt. An
 * empty file name selects the content folder's own file, and failures come back as an empty
 * optional with `error` filled.
 */
#include "apps/nearmiss/common/SimulatedSettings.h"

#include "apps/nearmiss/common/CommandWorld.h"

#include <filesystem>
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
    // The override goes in before the check below, so an unusable fill is reported like a bad
    // value in the file.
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
    // The caller should test the returned optional, not `error`, which is left untouched on
    // success.
    if (!loaded.settings) error = loaded.error;
    return loaded.settings;
}

platform::SimulatedPushSettings PushAnswer(std::string_view push, const sim::PlayerProfile& profile,
                                           std::uint64_t seed) {
    // Returned unchanged for "grant" or an unknown word, as no branch handles them.
    platform::SimulatedPushSettings settings;
    if (push == "deny") {
        settings.answer = platform::PromptAnswer::Deny;
    } else if (push == "ignore") {
        settings.answer = platform::PromptAnswer::Ignore;
    } else if (push.empty()) {
        // A generator of its own, seeded afresh, makes the answer repeat for the same seed and
        // profile.
        std::mt19937_64 draw(seed);
        // Gives a value in [0, 1): with a chance of 0.25, a draw of 0.2 grants and one of 0.25
        // denies.
        const double u = static_cast<double>(draw() >> 11) * 0x1.0p-53;
        settings.answer = u < profile.pushGrantChance ? platform::PromptAnswer::Grant
                                                      : platform::PromptAnswer::Deny;
    }
    return settings;
}

}  // namespace cli
