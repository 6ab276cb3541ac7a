/*
 * Parses fault specs, comma-separated key=value items, into shares of requests to fail, drop or
 * delay, and checks the message for each malformed one. It then draws faults from such shares and
 * compares how often each kind comes up.
 */
#include "server/Faults.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

using ::testing::HasSubstr;

TEST(FaultsTest, ReadsEveryItemInAnyOrder) {
    std::string error;
    // The "500" item fills `error`, and the delay item sets both a share and a time.
    auto faults = server::ParseFaults("seed=7,delay=0.05:200ms,drop=0.1,500=0.2", error);
    ASSERT_TRUE(faults) << error;
    EXPECT_DOUBLE_EQ(faults->error, 0.2);
    EXPECT_DOUBLE_EQ(faults->drop, 0.1);
    EXPECT_DOUBLE_EQ(faults->delay, 0.05);
    EXPECT_EQ(faults->delayMs, 200);
    EXPECT_EQ(faults->seed, 7u);

    // An empty spec is valid and means no faults, unlike the empty item a trailing comma leaves in
    // a longer one.
    auto none = server::ParseFaults("", error);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->error + none->drop + none->delay, 0);
}

TEST(FaultsTest, RefusesWhatIsNotASpecWithTheItemAtFault) {
    struct Case {
        const char* spec;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"500", "\"500\" is not key=value"},
        {"teapot=0.1", "unknown fault \"teapot\""},
        {"500=1.5", "\"500=1.5\" does not give a share"},
        {"drop=-0.1", "does not give a share"},
        {"drop=0.1x", "does not give a share"},
        {"delay=0.1", "is not delay=SHARE:MILLISECONDSms"},
        {"delay=0.1:200", "is not delay=SHARE:MILLISECONDSms"},
        {"delay=0.1:99999ms", "is not delay=SHARE:MILLISECONDSms"},
        {"seed=seven", "does not give a whole number seed"},
        {"500=0.1,500=0.2", "\"500\" is given twice"},
        {"500=0.6,drop=0.5", "add up to more than 1"},
        {"500=0.1,", "\"\" is not key=value"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so a message left by an earlier one cannot match.
        std::string error;
        EXPECT_FALSE(server::ParseFaults(c.spec, error)) << c.spec;
        EXPECT_THAT(error, HasSubstr(c.message)) << c.spec;
    }
}

TEST(FaultsTest, DrawsFollowTheSeedAndTheShares) {
    const server::Faults faults{.error = 0.2, .drop = 0.1, .delay = 0.3, .delayMs = 1, .seed = 3};
    // Two generators with the same seed must agree at each step, not just in their totals.
    server::FaultDraws first(faults), second(faults);
    std::vector<int> counts(4);
    for (int i = 0; i < 10'000; ++i) {
        const server::Fault drawn = first.Next();
        ASSERT_EQ(drawn, second.Next()) << "draw " << i;
        ++counts[static_cast<int>(drawn)];
    }
    // Expected counts are share times 10,000 draws. None takes what the others leave: 1 - 0.2 -
    // 0.1 - 0.3 = 0.4, or 4000. The margins allow for chance, and the fixed seed makes a run
    // repeatable.
    EXPECT_NEAR(counts[static_cast<int>(server::Fault::Error)], 2000, 200);
    EXPECT_NEAR(counts[static_cast<int>(server::Fault::Drop)], 1000, 150);
    EXPECT_NEAR(counts[static_cast<int>(server::Fault::Delay)], 3000, 250);
    EXPECT_NEAR(counts[static_cast<int>(server::Fault::None)], 4000, 250);
}

}  // namespace
