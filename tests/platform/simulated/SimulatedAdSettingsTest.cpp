/*
 * Checks how ad settings are read from a JSON file and which values are refused.
 * LoadSimulatedAdSettings starts from the defaults, takes over the members the file gives and
 * returns either settings or one line of error. Problem judges the values themselves and answers
 * with an empty string when they are usable; its wording also turns up in the errors of the
 * loader, so a change to a message affects both tables below.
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
    // Stops the test here on failure, since the next line reads the settings through the optional.
    ASSERT_TRUE(loaded.settings) << loaded.error;
    // Ties the content file to the defaults in the code: changing a value in one means changing it
    // in the other.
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
    // Null and absence differ: a bannerRevenue left out would keep its default price, while null
    // takes the price away.
    expected.bannerRevenue = std::nullopt;
    expected.adNetworks = {"Mintegral"};
    EXPECT_EQ(*loaded.settings, expected);
}

TEST(SimulatedAdSettingsTest, ProblemNamesTheFirstUnusableValue) {
    struct Case {
        const char* name;
        // A plain function pointer is enough, as none of the lambdas below captures anything.
        void (*change)(SimulatedAdSettings&);
        std::string problem;
    };
    const std::vector<Case> cases = {
        {"share above 1", [](SimulatedAdSettings& s) { s.fillShare = 1.5; },
         "fillShare is 1.5, not between 0 and 1"},
        {"negative share", [](SimulatedAdSettings& s) { s.rewardAfterCloseShare = -0.1; },
         "rewardAfterCloseShare is -0.1, not between 0 and 1"},
        {"NaN share", [](SimulatedAdSettings& s) { s.showFailShare = std::nan(""); },
         "showFailShare is nan, not between 0 and 1"},
        {"negative delay", [](SimulatedAdSettings& s) { s.rewardedRetryDelay = -2; },
         "rewardedRetryDelay is -2, not a time of 0 to 120 s"},
        {"endless length", [](SimulatedAdSettings& s) { s.rewardedLength = INFINITY; },
         "rewardedLength is inf, not a time of 0 to 120 s"},
        // Either would hold the level until the run counts as stuck.
        {"length past the bound", [](SimulatedAdSettings& s) { s.interstitialLength = 1e308; },
         "interstitialLength is 1e+308, not a time of 0 to 120 s"},
        {"2^64 s", [](SimulatedAdSettings& s) { s.startDelay = 0x1p64; },
         "startDelay is 1.8446744073709552e+19, not a time of 0 to 120 s"},
        {"min above max",
         [](SimulatedAdSettings& s) {
             // Both values are fine as times, so only the check of one against the other can
             // refuse them.
             s.loadDelayMin = 5;
             s.loadDelayMax = 4;
         },
         "loadDelayMin (5) is above loadDelayMax (4)"},
        {"negative revenue", [](SimulatedAdSettings& s) { s.rewardedRevenue = -0.01; },
         "rewardedRevenue is -0.01, not a revenue"},
        {"no network", [](SimulatedAdSettings& s) { s.adNetworks.clear(); }, "adNetworks is empty"},
        {"empty name",
         [](SimulatedAdSettings& s) {
             // The first name is good, so the message has to give the index of the bad one,
             // counted from 0.
             s.adNetworks = {"AppLovin", ""};
         },
         "adNetworks[1] is empty"},
        {"too many networks",
         [](SimulatedAdSettings& s) { s.adNetworks.assign(kMaxSettingsListLength + 1, "n"); },
         "adNetworks holds 257 items, more than 256"},
        {"too long a name",
         [](SimulatedAdSettings& s) {
             s.adNetworks = {"AppLovin", std::string(kMaxSettingsTextBytes + 1, 'n')};
         },
         "adNetworks[1] is longer than 256 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh defaults for every case, so that the one change is the only thing Problem can
        // find.
        SimulatedAdSettings settings;
        c.change(settings);
        EXPECT_EQ(settings.Problem(), c.problem);
    }
    SimulatedAdSettings zero;
    // Zero is a usable time, and equal load delays pass because only a minimum above the maximum
    // is refused.
    zero.loadDelayMin = zero.loadDelayMax = zero.startDelay = zero.bannerRefreshInterval = 0;
    zero.fillShare = 0;
    zero.interstitialRevenue = 0;
    EXPECT_EQ(zero.Problem(), "");
    SimulatedAdSettings longest;
    // The upper bounds are themselves allowed: 120 s, 256 names and 256 bytes a name pass here,
    // while 257 names or 257 bytes are refused above.
    longest.loadDelayMax = longest.interstitialLength = longest.rewardedLength =
        kMaxSettingsSeconds;
    longest.adNetworks.assign(kMaxSettingsListLength, std::string(kMaxSettingsTextBytes, 'n'));
    EXPECT_EQ(longest.Problem(), "");
}

// The line names the file and quotes none of it: the user may have named any.
TEST(SimulatedAdSettingsTest, ABadFileIsRefusedWithOneLineThatNamesIt) {
    struct Case {
        const char* text;  // none: no file at all
        std::string problem;
    };
    // The cases go from no file, through text that is not JSON and JSON of the wrong shape, to
    // values of the right type that Problem refuses. 18446744073709551616 is 2^64, one more than
    // an unsigned 64-bit integer holds, so it is read as a floating-point number and fails on its
    // range. A loadDelayMin of 5 alone is enough to clash, as the default maximum is 4.
    const std::vector<Case> cases = {
        {nullptr, "cannot read"},
        {R"({"fillShare": SECRET)", "syntax error"},
        {"[0.9]", "not an object of ad settings"},
        {R"({"SECRET": 0.9})", "a member is none of the ad settings (startDelay, loadDelayMin, "},
        {R"({"startDelay": "soon"})", "startDelay is not a number"},
        {R"({"closedEarlyShare": true})", "closedEarlyShare is not a number"},
        {R"({"rewardedRevenue": "0.02"})", "rewardedRevenue is neither a number nor null"},
        {R"({"adNetworks": "ironSource"})", "adNetworks is not a list of names"},
        {R"({"adNetworks": ["SECRET", 3]})", "adNetworks holds a value that is not a name"},
        {R"({"adNetworks": ["SECRET", ""]})", "adNetworks[1] is empty"},
        {R"({"interstitialLength": 18446744073709551616})",
         "interstitialLength is 1.8446744073709552e+19, not a time of 0 to 120 s"},
        {R"({"fillShare": 1.5})", "fillShare is 1.5, not between 0 and 1"},
        {R"({"loadDelayMin": 5})", "loadDelayMin (5) is above loadDelayMax (4)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        // A new directory for each case, so the case without a text really finds no file.
        TempDir dir;
        const auto file = dir / "ads.json";
        if (c.text) testing_support::WriteFile(file, c.text);
        const LoadedAdSettings loaded = LoadSimulatedAdSettings(file);
        EXPECT_FALSE(loaded.settings);
        // The name is expected in its quoted form, the one engine::Quote gives.
        EXPECT_THAT(loaded.error, HasSubstr(engine::Quote(file.string())));
        EXPECT_THAT(loaded.error, HasSubstr(c.problem));
        EXPECT_EQ(loaded.error.find('\n'), std::string::npos);
        // The marker stands in several texts as a value, a member name or a list item, so this
        // catches an error that repeats any of them, including the syntax error, whose parser
        // message could quote the input.
        EXPECT_EQ(loaded.error.find("SECRET"), std::string::npos);
    }
}

}  // namespace
}  // namespace platform
