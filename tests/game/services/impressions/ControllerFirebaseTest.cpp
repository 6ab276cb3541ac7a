/*
 * Follows ad impressions from the ad network through ControllerFirebase to analytics, and the
 * start of the analytics SDK itself. The fixture provides a scripted network before a test makes
 * the controller as a component, then the test raises impressionSucceeded and reads the events the
 * recording SDK kept. The SDK's start takes a second path: the controller asks for a dependency
 * check, and its outcome shows after a world step.
 */
#include "engine/MainThreadQueue.h"
#include "engine/ObjectStore.h"
#include "engine/ServiceRegistry.h"
#include "game/services/impressions/ControllerFirebase.h"

#include "support/GameWorld.h"
#include "support/ScriptedAdNetwork.h"

#include "platform/simulated/RecordingGeneralAnalytics.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using platform::AnalyticsParameter;
using platform::DependencyStatus;

struct Forwarder : ::testing::Test {
    Forwarder() { t.world.Services().Provide<platform::AdNetwork>(network); }

    game::ControllerFirebase& Made(std::string name = "Firebase") {
        return t.world.CreateObject(std::move(name)).AddComponent<game::ControllerFirebase>();
    }
    platform::RecordingGeneralAnalytics& Sdk() { return *t.host.generalAnalytics; }

    // Revenue is the one field the tests vary, since its absence decides whether anything is
    // logged. The other values differ from one another, so a parameter filled from the wrong field
    // shows up in the comparison.
    static platform::ImpressionData Impression(std::optional<double> revenue) {
        platform::ImpressionData impression;
        impression.revenue = revenue;
        impression.precision = "BID";
        impression.adNetwork = "UnityAds";
        impression.adUnit = "interstitial";
        impression.instanceName = "Bidding";
        return impression;
    }

    testing_support::GameWorld t;
    std::shared_ptr<testing_support::ScriptedAdNetwork> network =
        std::make_shared<testing_support::ScriptedAdNetwork>();
};

TEST_F(Forwarder, APricedImpressionIsLoggedTwiceWithSevenParametersInOrder) {
    Made();
    // No world step comes before this, so the controller must already be listening when Made
    // returns.
    network->impressionSucceeded.Emit(Impression(0.0123));
    // Vectors compare element by element, so the order counts as well as the values. The platform
    // and currency are not in the impression and must come from the controller, while ad_format
    // carries instanceName.
    const std::vector<AnalyticsParameter> expected = {{"ad_platform", std::string("ironSource")},
                                                      {"ad_source", std::string("UnityAds")},
                                                      {"ad_unit_name", std::string("interstitial")},
                                                      {"ad_format", std::string("Bidding")},
                                                      {"value", 0.0123},
                                                      {"currency", std::string("USD")},
                                                      {"precision", std::string("BID")}};
    // An assertion rather than an expectation, because the next checks index the first two events.
    ASSERT_EQ(Sdk().Events().size(), 2u);
    EXPECT_EQ(Sdk().Events()[0], (platform::LoggedAnalyticsEvent{"ad_impression", expected}));
    EXPECT_EQ(Sdk().Events()[1],
              (platform::LoggedAnalyticsEvent{"custom_ad_impression", expected}));
}

TEST_F(Forwarder, AnImpressionWithoutRevenueIsNotLogged) {
    Made();
    network->impressionSucceeded.Emit(Impression(std::nullopt));
    EXPECT_TRUE(Sdk().Events().Empty());
}

TEST_F(Forwarder, ALaterCopyRemovesItselfSoEachImpressionIsLoggedOnce) {
    game::ControllerFirebase& first = Made();
    Made("Firebase (copy)");
    // The copy is given a step to go away before the objects are counted.
    t.world.Step(0.01f);
    EXPECT_EQ(game::ControllerFirebase::Instance(), &first);
    EXPECT_EQ(t.world.Objects().FindObjectsOfType<game::ControllerFirebase>().size(), 1u);
    EXPECT_EQ(Sdk().DependencyChecks(), 1);
    network->impressionSucceeded.Emit(Impression(0.5));
    // One impression makes two events, so 2 means one listener. A copy still listening would bring
    // it to 4.
    EXPECT_EQ(Sdk().Events().size(), 2u);
}

TEST_F(Forwarder, TheSdkStartsOnlyWhenItsDependenciesAreAvailable) {
    for (DependencyStatus status :
         {DependencyStatus::Available, DependencyStatus::UnavailableMissing}) {
        // A new world for each status, because the recording SDK is given the check's outcome when
        // it is constructed, and it is provided before the controller is made.
        testing_support::GameWorld other;
        auto sdk =
            std::make_shared<platform::RecordingGeneralAnalytics>(other.world.MainThread(), status);
        other.world.Services().Provide<platform::GeneralAnalytics>(sdk);
        other.world.CreateObject("Firebase").AddComponent<game::ControllerFirebase>();
        EXPECT_FALSE(sdk->CollectionEnabled());
        other.world.Step(0.01f);
        // Collection is switched on after the step for both statuses. What depends on the check is
        // the app initialization below.
        EXPECT_TRUE(sdk->CollectionEnabled());
        const bool available = status == DependencyStatus::Available;
        EXPECT_EQ(sdk->AppInitializations(), available ? 1 : 0);
        // Compared with !available so that one line checks both ways: the error appears for the
        // missing dependency and stays out of the log when all is available.
        EXPECT_EQ(
            other.log->Contains("Could not resolve all Firebase dependencies: UnavailableMissing"),
            !available);
    }
}

}  // namespace
