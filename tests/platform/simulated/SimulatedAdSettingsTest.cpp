/*
 * Tests how the ad simulation's settings are read from JSON and checked. The loader returns either
 * settings or a one-line error, and the tests drive it with the shipped content file, a partial
 * file and a table of bad files. Problem() checks the values by themselves and answers with an
 * empty text when they can be used. The bad-file table holds Problem() messages as well, so a file
 * that parses well is still refused when its values make no sense.
 */
#include "platform/simulated/SimulatedAdSettings.h"

#include "engine/Quote.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace platform {
namespace {

using ::testing::HasSubstr;
using testing_support::TempDir;

TEST(SimulatedAdSettingsTest, TheContentFileHoldsTheDefaultsInFull) {
    const LoadedAdSettings loaded =
        LoadSimulatedAdSettings(NEARMISS_SOURCE_DIR "/content/ads.json");
    ASSERT_TRUE(loaded.settings) << loaded.error;
    // Ties the content file to the defaults in code: a default changed in one place has to be
    // changed in the other, or this fails.
    EXPECT_EQ(*loaded.settings, SimulatedAdSettings{});
    EXPECT_EQ(SimulatedAdSettings{}.Problem(), "");
}

TEST(SimulatedAdSettingsTest, MembersLeftOutKeepTheirDefaultsAndNullLeavesAKindUnpriced) {
    TempDir dir;
    testing_support::WriteFile(
        dir / "ads.json",
        R"({"fillShare": 0.5, "bannerRevenue": null, "adNetworks": ["Mintegral"]})");
    const LoadedAdSettings loaded = LoadSimulatedAdSettings(dir / "ads.json");
    ASSERT_TRUE(loaded.settings) << loaded.error;
    SimulatedAdSettings expected;
    expected.fillShare = 0.5;
    // Null is a value of its own here: a member left out would keep the default revenue, while
    // null clears it.
    expected.bannerRevenue = std::nullopt;
    expected.adNetworks = {"Mintegral"};
    EXPECT_EQ(*loaded.settings, expected);
}

TEST(SimulatedAdSettingsTest, ProblemNamesTheFirstUnusableValue) {
    struct Case {
        const char* name;
        void (*change)(SimulatedAdSettings&);
        std::string problem;
    };
    // The NaN row matters because comparisons with NaN are false, so a range check written as
    // "below 0 or above 1" would let it through. The lambdas capture nothing, which lets them
    // convert to the plain function pointer in Case.
    const std::vector<Case> cases = {
        {"share above 1", [](SimulatedAdSettings& s) { s.fillShare = 1.5; },
         "fillShare is 1.5, not between 0 and 1"},
        {"negative share", [](SimulatedAdSettings& s) { s.rewardAfterCloseShare = -0.1; },
         "rewardAfterCloseShare is -0.1, not between 0 and 1"},
        {"NaN share", [](SimulatedAdSettings& s) { s.showFailShare = std::nan(""); },
         "showFailShare is nan, not between 0 and 1"},
        {"negative delay", [](SimulatedAdSettings& s) { s.rewardedRetryDelay = -2; },
         "rewardedRetryDelay is -2, not a time"},
        {"endless length", [](SimulatedAdSettings& s) { s.rewardedLength = INFINITY; },
         "rewardedLength is inf, not a time"},
        {"min above max",
         [](SimulatedAdSettings& s) {
             // Both ends are set, so this row does not depend on the default delays.
             s.loadDelayMin = 5;
             s.loadDelayMax = 4;
         },
         "loadDelayMin (5) is above loadDelayMax (4)"},
        {"negative revenue", [](SimulatedAdSettings& s) { s.rewardedRevenue = -0.01; },
         "rewardedRevenue is -0.01, not a revenue"},
        {"no network", [](SimulatedAdSettings& s) { s.adNetworks.clear(); }, "adNetworks is empty"},
        {"empty name",
         [](SimulatedAdSettings& s) {
             s.adNetworks = {"AppLovin", ""};
         },
         "adNetworks holds an empty name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedAdSettings settings;
        c.change(settings);
        EXPECT_EQ(settings.Problem(), c.problem);
    }
    // Zero is the lower edge of what is accepted for times, shares and revenues. With both load
    // delays at 0 it also shows that a minimum equal to the maximum passes.
    SimulatedAdSettings zero;
    zero.loadDelayMin = zero.loadDelayMax = zero.startDelay = zero.bannerRefreshInterval = 0;
    zero.fillShare = 0;
    zero.interstitialRevenue = 0;
    EXPECT_EQ(zero.Problem(), "");
}

TEST(SimulatedAdSettingsTest, ABadFileIsRefusedWithOneLineThatNamesIt) {
    struct Case {
        const char* text;  // none: no file at all
        std::string problem;
    };
    // The last row gives a minimum of 5 and no maximum, yet the error speaks of a maximum of 4.
    // That 4 is the default, so the values are checked after the file has been laid over the
    // defaults.
    const std::vector<Case> cases = {
        {nullptr, "cannot read"},
        {R"({"fillShare": )", "syntax error"},
        {"[0.9]", "not an object of ad settings"},
        {R"({"fill": 0.9})", R"(unknown member "fill")"},
        {R"({"startDelay": "soon"})", "startDelay is not a number"},
        {R"({"closedEarlyShare": true})", "closedEarlyShare is not a number"},
        {R"({"rewardedRevenue": "0.02"})", "rewardedRevenue is neither a number nor null"},
        {R"({"adNetworks": "ironSource"})", "adNetworks is not a list of names"},
        {R"({"adNetworks": ["ironSource", 3]})", "adNetworks holds a value that is not a name"},
        {R"({"fillShare": 1.5})", "fillShare is 1.5, not between 0 and 1"},
        {R"({"loadDelayMin": 5})", "loadDelayMin (5) is above loadDelayMax (4)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        TempDir dir;
        const auto file = dir / "ads.json";
        // A null text leaves the file unwritten, which makes the "cannot read" case.
        if (c.text) testing_support::WriteFile(file, c.text);
        const LoadedAdSettings loaded = LoadSimulatedAdSettings(file);
        EXPECT_FALSE(loaded.settings);
        EXPECT_THAT(loaded.error, HasSubstr(engine::Quote(file.string())));
        EXPECT_THAT(loaded.error, HasSubstr(c.problem));
        EXPECT_EQ(loaded.error.find('\n'), std::string::npos);
    }
}

}  // namespace
}  // namespace platform
