#pragma once

#include "engine/Behaviour.h"

#include <spdlog/logger.h>

#include <memory>
#include <string_view>

namespace StudioQuillon::IAPSystem {

// Turns a bought or restored no-ads product into its effect on the game:
// "iap_noads" stored first, then the banner destroyed, the level's no-banner
// layout and the no-ads buttons shrunk to nothing, each step on its own so
// that one that fails leaves the others. It takes the registered
// controller's callbacks before its first frame; its handlers go with it, so
// it belongs on the controller's object. While it lives, every scene loaded
// once no-ads is owned has its no-ads buttons hidden as well.
class IAPListener : public engine::Behaviour {
public:
    static void Describe(engine::ComponentTypeBuilder<IAPListener>& type);

    void Awake() override;
    void Start() override;

    void OnPurchaseSuccess(std::string_view productId);
    void OnPurchaseRestored(std::string_view productId);
    void OnPurchaseFailed(std::string_view productId);
    // When no-ads is owned: every no-ads button of the world, shown or not, at scale 0.
    void HideNoAdsButtons();

private:
    void ApplyNoAds(std::string_view productId);
    template <class F>
    void Step(std::string_view what, F&& step);

    std::shared_ptr<spdlog::logger> log_;
};

}  // namespace StudioQuillon::IAPSystem
