#pragma once

#include "engine/SceneManager.h"
#include "engine/ServiceRegistry.h"
#include "support/LevelWorld.h"
#include "support/RemoteDocument.h"
#include "support/ScriptedStore.h"

#include "engine/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/ads/ControllerIAP.h"
#include "game/ads/IAPListener.h"
#include "game/ads/IapObject.h"
#include "game/ads/PurchaseEvents.h"
#include "platform/HttpClient.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <nlohmann/json.hpp>

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// An HTTP client that holds every post until the test answers it.
struct HeldHttpClient : platform::HttpClient {
    struct Held {
        platform::HttpRequest request;
        platform::HttpCallback done;
    };
    void Post(platform::HttpRequest request, platform::HttpCallback done) override {
        held.push_back({std::move(request), std::move(done)});
    }
    // Answers the oldest question as the service would.
    void AnswerBarred(bool barred) {
        Held question = std::move(held.front());
        held.pop_front();
        question.done({200,
                       barred ? R"({"is_banned":true,"message":"Closed","link":"Notice"})"
                              : R"({"is_banned":false,"message":"","link":""})",
                       platform::HttpFailure::None,
                       {}});
    }
    std::deque<Held> held;
};

// A level scene with the purchase controller and its listener, a buy button
// for the no-ads product (its price label below it) and a restore button on
// the start screen, and a no-ads button under the level controller; a next
// level scene that brings a second controller and a buy button of its own.
// The store knows the no-ads product ($1.99) and 100 coins ($0.99), none of
// which has a buy button of its own. What PurchaseEvents announces is kept
// as text lines.
struct PurchaseWorld : LevelWorld {
    static constexpr int kPurchases = kScenes;
    static constexpr int kNextLevel = kScenes + 1;
    static constexpr const char* kNoAds = "noads_zavozizeror";
    static constexpr const char* kCoins = "coins_100";

    explicit PurchaseWorld(bool testMode = false) {
        using namespace StudioQuillon::IAPSystem;
        auto& registry = world.Registry();
        if (!registry.Find<ControllerIAP>()) registry.Register<ControllerIAP>("ControllerIAP");
        if (!registry.Find<IapObject>()) registry.Register<IapObject>("IapObject");
        if (!registry.Find<IAPListener>()) registry.Register<IAPListener>("IAPListener");
        world.Services().Provide<platform::InAppPurchases>(store);
        world.Services().Provide<platform::HttpClient>(http);
        store->catalogue = {
            {kNoAds, platform::ProductType::NonConsumable, {{"noads.gp", "GooglePlay"}}},
            {"", platform::ProductType::Consumable, {}},
            {kCoins, platform::ProductType::Consumable, {}}};
        store->products = {
            {kNoAds, platform::ProductType::NonConsumable, "$1.99", "USD", 1.99, true, ""},
            {kCoins, platform::ProductType::Consumable, "$0.99", "USD", 0.99, true, ""}};
        SetTestMode(testMode);
        world.Scenes().AddScene({"Purchases", {}, Scene(true)});
        world.Scenes().AddScene({"Next level", {}, Scene(false)});
        Listen();
    }

    static nlohmann::json BuyButton(const char* scenePath) {
        return {{"name", "Buy"},
                {"components",
                 {{{"type", "Button"}},
                  {{"type", "IapObject"},
                   {"productID", kNoAds},
                   {"attributionKey", "tokiap"},
                   {"button", std::string(scenePath)},
                   {"text", std::string(scenePath) + "/Price"}}}},
                {"children", {{{"name", "Price"}, {"components", {{{"type", "Text"}}}}}}}};
    }

    // The level template with the purchase objects; the first one's listener too.
    static nlohmann::json Scene(bool first) {
        nlohmann::json scene = Level();
        for (auto& object : scene["objects"]) {
            if (object["name"] == "Level")
                object["children"].push_back(
                    {{"name", "NoAds"}, {"components", {{{"type", "NoAdsButton"}}}}});
            if (object["name"] != "Canvas") continue;
            for (auto& screen : object["children"]) {
                if (screen["name"] != "Start") continue;
                screen["children"].push_back(BuyButton("Canvas/Start/Buy"));
                screen["children"].push_back(
                    {{"name", "Restore"}, {"components", {{{"type", "Button"}}}}});
            }
        }
        nlohmann::json controller = {{"type", "ControllerIAP"},
                                     {"noAdsProductIds", {kNoAds}},
                                     {"iapObjects", {"Canvas/Start/Buy"}},
                                     {"restoreButton", "Canvas/Start/Restore"}};
        nlohmann::json components = nlohmann::json::array({controller});
        if (first) components.push_back({{"type", "IAPListener"}});
        scene["objects"].push_back(
            {{"name", first ? "IAP" : "IAP copy"}, {"components", components}});
        return scene;
    }

    void SetTestMode(bool on) {
        testing_support::SetRemote(world, {{"is_drd_test_mode", on ? "true" : "false"}});
    }

    // The core's start-up scene once, then the purchase scene and its first frame.
    StudioQuillon::IAPSystem::ControllerIAP& Open(bool withCore = true) {
        if (withCore && !VelmoraSDK::VelmoraCore::Instance()) {
            world.Scenes().LoadScene(0);
            world.Step(0.01f);
        }
        world.Scenes().LoadScene(kPurchases);
        world.Step(0.01f);
        return *StudioQuillon::IAPSystem::ControllerIAP::Instance();
    }
    // Open, and the library ready.
    StudioQuillon::IAPSystem::ControllerIAP& OpenReady() {
        auto& controller = Open();
        store->Ready();
        return controller;
    }
    void LoadNextLevel() {
        world.Scenes().LoadScene(kNextLevel);
        world.Step(0.01f);
    }

    // A press of the scene's buy button.
    void PressBuy() { Object("Canvas/Start/Buy").GetComponent<engine::Button>()->onClick.Invoke(); }
    // A press by name, answered by the service as allowed.
    void Buy(std::string_view id) {
        StudioQuillon::IAPSystem::ControllerIAP::Instance()->PurchaseButtonClick(id);
        http->AnswerBarred(false);
    }

    // The purchase events queued to analytics, as "type level".
    std::vector<std::string> Iap() const {
        std::vector<std::string> iap;
        for (const auto& event : Events())
            if (event.starts_with("iap_")) iap.push_back(event);
        return iap;
    }
    // The last queued event of that type.
    nlohmann::json Event(std::string_view type) const {
        const auto& queue = VelmoraSDK::VelmoraCore::Instance()->Queue();
        for (auto it = queue.rbegin(); it != queue.rend(); ++it) {
            auto record = nlohmann::json::parse(it->data);
            if (record["type"] == type) return record;
        }
        return {};
    }
    // The controller's callbacks note their ids here instead of reaching the listener.
    void CaptureCallbacks() {
        auto* controller = StudioQuillon::IAPSystem::ControllerIAP::Instance();
        controller->IAPPurchaseSuccessCallback = [this](std::string_view id) {
            applied.emplace_back(id);
        };
        controller->IAPRestoreCallback = [this](std::string_view id) { restored.emplace_back(id); };
        controller->IAPPurchaseFailedCallback = [this](std::string_view id) {
            failed.emplace_back(id);
        };
    }
    std::string Record() const {
        return prefs->GetString(StudioQuillon::IAPSystem::ControllerIAP::RestorePurchaseKeys);
    }
    int NoAds() const { return saved.GetInt(game::keys::kIapNoads); }

    void Listen() {
        using namespace StudioQuillon::IAPSystem;
        auto& events = PurchaseEvents::Of(world);
        events.buyPressed.Connect([this](const BuyPress& press) {
            said.push_back(
                fmt::format("pressed {}{}", press.productId, press.ignored ? " ignored" : ""));
        });
        events.purchaseResult.Connect([this](const PurchaseResult& result) {
            said.push_back(fmt::format("{} {} {} {}{}", result.productId, result.result,
                                       result.price, result.currency,
                                       result.applied ? " applied" : ""));
        });
        events.restore.Connect([this](const RestoreReport& report) {
            said.push_back(fmt::format("restore {} [{}]", RestoreStageName(report.stage),
                                       fmt::join(report.applied, ",")));
        });
    }

    std::shared_ptr<ScriptedStore> store = std::make_shared<ScriptedStore>();
    std::shared_ptr<HeldHttpClient> http = std::make_shared<HeldHttpClient>();
    std::vector<std::string> said;
    std::vector<std::string> applied;
    std::vector<std::string> restored;
    std::vector<std::string> failed;
};

}  // namespace testing_support
