/*
 * Passes ad revenue from the ad network on to the general analytics SDK. Awake claims the single
 * instance, asks the SDK to check its dependencies and subscribes to the network's impressions;
 * without an analytics service it stops before subscribing. The dependency answer and the
 * impressions arrive through separate callbacks, and OnImpressionSuccess does not wait for the
 * former.
 */
#include "game/services/impressions/ControllerFirebase.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/ServiceRegistry.h"
#include "engine/WorldInstance.h"

#include <array>
#include <string>

namespace game {

ControllerFirebase* ControllerFirebase::Instance() {
    return engine::WorldInstance<ControllerFirebase>::Instance();
}

void ControllerFirebase::Awake() {
    // Set first because the warnings below and OnDependencies write through it.
    log_ = World().Log("ads");
    if (!engine::WorldInstance<ControllerFirebase>::ClaimOrRemove(*this, engine::InstanceLife::Run))
        return;
    auto* analytics = World().Services().Find<platform::GeneralAnalytics>();
    if (!analytics) {
        log_->warn("no general analytics SDK on this host: ad impressions are not forwarded");
        return;
    }
    const engine::Ref<ControllerFirebase> self(this);
    // The callback holds a Ref and not a bare `this`, because the answer may come after this
    // component is gone; Get then gives null and the answer is dropped.
    analytics->CheckAndFixDependencies([self](platform::DependencyStatus status) {
        if (ControllerFirebase* alive = self.Get()) alive->OnDependencies(status);
    });
    if (auto* network = World().Services().Find<platform::AdNetwork>()) {
        network->impressionSucceeded.Connect(self,
                                             [this](const platform::ImpressionData& impression) {
                                                 OnImpressionSuccess(impression);
                                             });
    } else {
        log_->warn("no ad network on this host: there are no impressions to forward");
    }
}

void ControllerFirebase::OnDependencies(platform::DependencyStatus status) {
    // Fetched without a null check, since this runs only as the answer from that same service.
    auto& analytics = World().Services().Get<platform::GeneralAnalytics>();
    analytics.SetAnalyticsCollectionEnabled(true);
    if (status == platform::DependencyStatus::Available) {
        analytics.InitializeDefaultApp();
    } else {
        log_->error("Could not resolve all Firebase dependencies: {}",
                    platform::DependencyStatusName(status));
    }
}

void ControllerFirebase::OnImpressionSuccess(const platform::ImpressionData& impression) {
    // An impression the network did not price has no value to report.
    if (!impression.revenue) return;
    // Looked up for each impression, so no pointer to the service is kept between callbacks.
    auto* analytics = World().Services().Find<platform::GeneralAnalytics>();
    if (!analytics) return;
    // The check above tests only whether a price is present, so a price of 0 is still reported.
    // The amount goes out unconverted and labelled USD: a revenue of 0.012 becomes value 0.012.
    // Both events share this one array, so they cannot differ in their parameters.
    const std::array<platform::AnalyticsParameter, 7> parameters{{
        {"ad_platform", std::string("ironSource")},
        {"ad_source", impression.adNetwork},
        {"ad_unit_name", impression.adUnit},
        {"ad_format", impression.instanceName},
        {"value", *impression.revenue},
        {"currency", std::string("USD")},
        {"precision", impression.precision},
    }};
    analytics->LogEvent("ad_impression", parameters);
    analytics->LogEvent("custom_ad_impression", parameters);
}

}  // namespace game
