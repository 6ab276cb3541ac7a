/*
 * Works out how far the player's level is into the current pack cycle and sets the cover, the
 * percentage text and both pictures to match. Awake must store the cycle length in packLevelCount
 * before it calls HandlePercentage. The latter is also registered as an operation and then uses
 * the length last stored. All values are read and checked before the bar's first change, so a bad
 * one leaves no half-updated bar.
 */
#include "game/shop/FinishCanvasScript.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Quote.h"
#include "game/state/ProgressKeys.h"
#include "game/state/Stores.h"

#include <cstdint>
#include <string>

namespace game {

namespace {
// Past this level the bar is shown only when the graphs offer the pack.
constexpr int kOfferLevel = 35;
}  // namespace

void FinishCanvasScript::Describe(engine::ComponentTypeBuilder<FinishCanvasScript>& type) {
    type.Field("fills", &FinishCanvasScript::fills)
        .Field("contours", &FinishCanvasScript::contours)
        .Field("fillAndStroke", &FinishCanvasScript::fillAndStroke)
        .Field("fillPercentage", &FinishCanvasScript::fillPercentage)
        .Field("percText", &FinishCanvasScript::percText)
        .Field("percentageHolder", &FinishCanvasScript::percentageHolder)
        .Field("curLevel", &FinishCanvasScript::curLevel)
        .Field("packLevelCount", &FinishCanvasScript::packLevelCount)
        .Operation("HandlePercentage", &FinishCanvasScript::HandlePercentage);
}

void FinishCanvasScript::Awake() {
    try {
        packLevelCount = Stores::Of(World()).saved.ReadIntText(keys::kPackOfferInterval);
        HandlePercentage();
    } catch (const platform::SavedVariableError& e) {
        World().Log("shop")->error("FinishCanvasScript: {}; the bar stays as the scene set it",
                                   e.what());
    }
}

// Lets a SavedVariableError through to the caller; the catch is in Awake.
void FinishCanvasScript::HandlePercentage() {
    auto log = World().Log("shop");
    auto stores = Stores::Of(World());
    auto missing = [&](const std::string& field) {
        log->warn("FinishCanvasScript on {} has no {}; skipped", engine::Quote(Owner().name),
                  field);
    };
    const int c = stores.prefs.GetInt(keys::kCLevel);
    curLevel = c;
    if (c < 1) return;
    // The saved flag is read only from level 35 on, so below that a bad value in it cannot stop
    // the bar.
    if (c >= kOfferLevel && !stores.saved.ReadBool(keys::kShowPackOffer)) {
        if (percentageHolder)
            percentageHolder->SetActive(false);
        else
            missing("percentageHolder");
        return;
    }
    const int p = packLevelCount;
    // Zero would make the remainder below undefined.
    if (p <= 0) {
        log->error(
            "FinishCanvasScript: {} levels per pack cycle; the bar stays as the scene set it", p);
        return;
    }
    const std::int64_t pack = stores.saved.ReadIntText(keys::kPackToProgress);
    // With 5 levels per cycle and pack 3, level 7 gives r = 2: picture index 2, a cover scaled to
    // 0.6 and "40%". Level 10 gives r = 0: index 1, no cover and "100%".
    const int r = c % p;
    // A finished cycle still shows the pack it filled, one before the next.
    const std::int64_t index = r != 0 ? pack - 1 : pack - 2;
    // Pack 1 at a finished cycle gives -1 and is refused here. The index is 64 bits wide, so the
    // subtraction cannot overflow.
    if (index < 0 || index >= static_cast<std::int64_t>(fills.size()) ||
        index >= static_cast<std::int64_t>(contours.size())) {
        log->error(
            "FinishCanvasScript: pack {} has no picture at {} ({} fills, {} contours); the bar "
            "stays as the scene set it",
            pack, index, fills.size(), contours.size());
        return;
    }

    const float still = r != 0 ? static_cast<float>(p - r) / static_cast<float>(p) : 0.0f;
    if (fillPercentage)
        fillPercentage->Transform().SetLocalScale({1, still, 1});
    else
        missing("fillPercentage");
    // The text counts 20 % a level whatever the cycle's length.
    if (percText)
        percText->text =
            r != 0 ? std::to_string(static_cast<std::int64_t>(r) * 20) + "%" : std::string("100%");
    else
        missing("percText");
    const auto at = static_cast<std::size_t>(index);
    const std::array pictures = {fills[at], contours[at]};
    // Both arrays hold two entries in the same order, filled picture first, so one index serves
    // both.
    for (std::size_t i = 0; i < fillAndStroke.size(); ++i) {
        if (fillAndStroke[i])
            fillAndStroke[i]->sprite = pictures[i];
        else
            missing("fillAndStroke[" + std::to_string(i) + "]");
    }
}

}  // namespace game
