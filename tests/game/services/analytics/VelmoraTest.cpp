/*
 * Exercises the static Velmora calls that game code uses, from the call to the JSON record at the
 * end of the core's queue. Parameters gathered in a Params bag are spread over numbered key and
 * value slots, four for each of three types, and each new record takes the next number of one
 * shared counter. Ad events also depend on the global ad settings, and the level calls on the
 * level kept by MonitoringUtils. The last test makes the same calls with no core in the world,
 * where each logs one warning.
 */
#include "CoreWorld.h"

#include "game/services/analytics/MonitoringUtils.h"
#include "game/services/analytics/Velmora.h"
#include "game/state/AdConfig.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using nlohmann::ordered_json;
using VelmoraSDK::MonitoringUtils;
using VelmoraSDK::Params;
using VelmoraSDK::Velmora;

// The two literals join into a single text that is compared in full, including both closing dots.
constexpr const char* kMissingCore =
    "Velmora SDK isn't working correctly, make sure you put Velmora prefab into your first "
    "scene..";

// Passes on default settings with just this flag changed. A test that needs the flag off again has
// to call this once more.
void SetAdCallbackLogs(bool on) {
    VelmoraSDK::AdSettings settings;
    settings.ad_callback_logs = on;
    VelmoraSDK::AdConfig::GetInstance().Init(settings);
}

// The slots of one parameter type as "key=value" texts, in slot order.
std::vector<std::string> Slots(const ordered_json& record, const std::string& type) {
    std::vector<std::string> slots;
    for (int slot = 1; slot <= 4; ++slot) {
        const std::string n = std::to_string(slot);
        // The record is const, so indexing does not add a missing member and is undefined for one;
        // the record must hold all four slots of the type. Numbers are dumped as JSON, so an
        // unused slot reads "=" for strings, "=0" for ints and "=0.0" for doubles.
        const ordered_json& value = record["value_" + type + n];
        slots.push_back(record["key_" + type + n].get<std::string>() + "=" +
                        (value.is_string() ? value.get<std::string>() : value.dump()));
    }
    return slots;
}

// GoogleTest builds a new fixture for each test, so every test here starts with its own world and
// core.
struct VelmoraTest : ::testing::Test {
    testing_support::CoreWorld t;
};

TEST_F(VelmoraTest, AnEventIsQueuedToTheEventAddressUntried) {
    Velmora::Event("shop_open", 4);
    ASSERT_EQ(t.core->Queue().size(), 1u);
    const auto& request = t.core->Queue().front();
    EXPECT_EQ(request.url, "http://127.0.0.1:8080/v2/event");
    EXPECT_EQ(request.tryCount, 0);
    EXPECT_EQ(request.lastTryTS, 0);
}

TEST_F(VelmoraTest, ParametersFillTheSlotsInTheOrderTheirKeysWereFirstSet) {
    // Setting a held key again replaces the value in place: "a" stays in slot 1 with "second", and
    // "n" stays ahead of "m" with 3. The three types are counted apart, so three strings, two ints
    // and one double leave every type below its limit of four and nothing is logged.
    Velmora::Event("e", 1,
                   Params::New()
                       .Set("a", "first")
                       .Set("b", "bee")
                       .Set("a", "second")
                       .Set("c", "sea")
                       .Set("n", 1)
                       .Set("m", 2)
                       .Set("n", 3)
                       .Set("x", 0.5)
                       .Set("x", 0.25)
                       .CustomString("{\"k\":1}"));
    const ordered_json record = t.Last();
    EXPECT_THAT(Slots(record, "string"), ::testing::ElementsAre("a=second", "b=bee", "c=sea", "="));
    EXPECT_THAT(Slots(record, "int"), ::testing::ElementsAre("n=3", "m=2", "=0", "=0"));
    EXPECT_THAT(Slots(record, "double"), ::testing::ElementsAre("x=0.25", "=0.0", "=0.0", "=0.0"));
    EXPECT_EQ(record["custom_data"], "{\"k\":1}");
    EXPECT_TRUE(t.log->Lines().empty());
}

TEST_F(VelmoraTest, AFullBagFillsAllTwelveSlots) {
    Params bag = Params::New();
    for (int i = 1; i <= 4; ++i) {
        const std::string n = std::to_string(i);
        // The type of the second argument picks the slot group: text, int or double. The halves
        // are exact in binary, so they print as 1.5 up to 4.5.
        bag.Set("s" + n, "t" + n).Set("i" + n, i).Set("d" + n, i + 0.5);
    }
    Velmora::Event("e", 1, bag);
    const ordered_json record = t.Last();
    EXPECT_THAT(Slots(record, "string"),
                ::testing::ElementsAre("s1=t1", "s2=t2", "s3=t3", "s4=t4"));
    EXPECT_THAT(Slots(record, "int"), ::testing::ElementsAre("i1=1", "i2=2", "i3=3", "i4=4"));
    EXPECT_THAT(Slots(record, "double"),
                ::testing::ElementsAre("d1=1.5", "d2=2.5", "d3=3.5", "d4=4.5"));
}

// With four entries held, a fifth key and a new value for a held key are both
// refused; the bag goes on unchanged.
TEST_F(VelmoraTest, AFifthValueOfATypeIsRefusedEvenAsAReplacement) {
    struct Case {
        std::string type, line;
        std::function<void(Params&, const std::string&, int)> set;
    };
    // One int drives all three types. The cast in the last case matters, because without it the
    // call would pick the int overload and test the integer limit twice.
    const Case cases[] = {
        {"string", "You cannot set more than 4 string values for event parameters.",
         [](Params& p, const std::string& key, int v) { p.Set(key, std::to_string(v)); }},
        {"int", "You cannot set more than 4 integer values for event parameters.",
         [](Params& p, const std::string& key, int v) { p.Set(key, v); }},
        {"double", "You cannot set more than 4 double values for event parameters.",
         [](Params& p, const std::string& key, int v) { p.Set(key, static_cast<double>(v)); }},
    };
    for (const Case& c : cases) {
        t.log->Clear();
        Params bag = Params::New();
        int value = 0;
        // Fills the bag to its limit with k1=1 up to k4=4, so a later k2=9 would be visible if it
        // were accepted.
        for (const char* key : {"k1", "k2", "k3", "k4"}) c.set(bag, key, ++value);
        c.set(bag, "k5", 5);
        c.set(bag, "k2", 9);
        Velmora::Event("e", 1, bag);
        const std::vector<std::string> slots = Slots(t.Last(), c.type);
        // Only the first four characters are compared because a double slot reads "k2=2.0" where
        // the others read "k2=2".
        EXPECT_EQ(slots[1].substr(0, 4), "k2=2") << c.type;
        EXPECT_EQ(slots[3].substr(0, 4), "k4=4") << c.type;
        // One line for the refused "k5" and one for the refused "k2". The total below is also 2,
        // so sending the full bag logs nothing more.
        EXPECT_EQ(t.log->Count(c.line), 2) << c.type;
        EXPECT_EQ(t.log->Lines().size(), 2u) << c.type;
    }
}

TEST_F(VelmoraTest, EveryRecordTakesTheNextNumberWhateverItsType) {
    Velmora::Event("a", 1);
    Velmora::IronsourceAdRevenueEvent("{}");
    // A session is a record as well and uses up a number: the two events take 0 and 1, the session
    // 2, LevelCompleted 3, and the counter is left at 4.
    const auto& session = t.core->BeginSession();
    Velmora::LevelCompleted(2);
    EXPECT_EQ(t.Record(0)["order"], 0);
    EXPECT_EQ(t.Record(1)["order"], 1);
    EXPECT_EQ(session.order, 2);
    EXPECT_EQ(t.Record(2)["order"], 3);
    EXPECT_EQ(t.core->sessions.eventOrder, 4);
}

TEST_F(VelmoraTest, TheLevelOperationsNameTheirEventsAndLevelStartedSetsTheCurrentLevel) {
    EXPECT_EQ(MonitoringUtils::GetInstance().CurrentLevel(), -1);
    Velmora::LevelStarted(5, Params::New().Set("mode", "race"));
    EXPECT_EQ(MonitoringUtils::GetInstance().CurrentLevel(), 5);
    Velmora::LevelFailed(5);
    Velmora::LevelCompleted(6);
    // Completing level 6 puts 6 in its record but leaves the current level at 5; of the three
    // level calls made here, only LevelStarted moves it.
    EXPECT_EQ(MonitoringUtils::GetInstance().CurrentLevel(), 5);
    EXPECT_EQ(t.Record(0)["type"], "level_started");
    EXPECT_EQ(t.Record(0)["value_string1"], "race");
    EXPECT_EQ(t.Record(1)["type"], "level_failed");
    EXPECT_EQ(t.Record(2)["type"], "level_completed");
    EXPECT_EQ(t.Record(2)["level"], 6);
}

TEST_F(VelmoraTest, AdEventsAreQueuedOnlyWhileTheAdSettingsAskForThem) {
    // Sent while the flag is off, so it leaves no request, and the final count of 4 covers just
    // the cases below.
    Velmora::AdEvent("interstitial_failed", "unit-1", "no fill");
    EXPECT_TRUE(t.core->Queue().empty());
    SetAdCallbackLogs(true);
    struct Case {
        std::string unit, error;
        std::vector<std::string> slots;
    };
    // An empty unit or error is left out of the bag instead of being set to an empty value. That
    // is why an error without a unit moves up to the first slot.
    const Case cases[] = {
        {"unit-1", "no fill", {"adUnitId=unit-1", "error=no fill", "=", "="}},
        {"unit-1", "", {"adUnitId=unit-1", "=", "=", "="}},
        {"", "timeout", {"error=timeout", "=", "=", "="}},
        {"", "", {"=", "=", "=", "="}},
    };
    for (const Case& c : cases) {
        Velmora::AdEvent("rewarded_failed", c.unit, c.error);
        const ordered_json record = t.Last();
        EXPECT_EQ(record["type"], "ads_sdk_rewarded_failed");
        // No level has been started in this test, and the record carries -1.
        EXPECT_EQ(record["level"], -1);
        EXPECT_EQ(Slots(record, "string"), c.slots) << c.unit << "/" << c.error;
    }
    EXPECT_EQ(t.core->Queue().size(), 4u);
}

TEST_F(VelmoraTest, ConsentIsTheOpenAnswers) {
    EXPECT_FALSE(Velmora::UserGDPRConsent());
    t.core->AcceptGDPR();
    EXPECT_TRUE(Velmora::UserGDPRConsent());
    EXPECT_TRUE(t.log->Lines().empty());
}

TEST(VelmoraWithoutACoreTest, EveryCallWarnsAndQueuesNothing) {
    testing_support::GameWorld t;
    // With the flag off AdEvent returns without a warning, as the end of this test shows, so it
    // must be on for the loop to find one line per call.
    SetAdCallbackLogs(true);
    // Two calls carry checks of their own: consent must read as false without a core, and the
    // callback given to IsIapBanned must not run, since running it fails the test.
    const std::function<void()> calls[] = {
        [] { Velmora::Event("e", 1, Params::New().Set("k", "v")); },
        [] { Velmora::LevelStarted(7); },
        [] { Velmora::LevelCompleted(7); },
        [] { Velmora::LevelFailed(7); },
        [] { Velmora::AdEvent("shown", "unit", ""); },
        [] { Velmora::IronsourceAdRevenueEvent("{}"); },
        [] { Velmora::Init(false, true); },
        [] { EXPECT_FALSE(Velmora::UserGDPRConsent()); },
        [] { Velmora::IsIapBanned([](bool, std::string_view) { ADD_FAILURE(); }); },
        [] { Velmora::ShowAlertDialog("Title", "Message"); },
    };
    for (const auto& call : calls) {
        // Clearing before each call ties the single expected line to that call.
        t.log->Clear();
        call();
        ASSERT_EQ(t.log->Lines().size(), 1u);
        EXPECT_EQ(t.log->Lines()[0].text, kMissingCore);
        EXPECT_EQ(t.log->Lines()[0].level, spdlog::level::warn);
    }
    // The level changes all the same.
    EXPECT_EQ(MonitoringUtils::GetInstance().CurrentLevel(), 7);
    t.log->Clear();
    SetAdCallbackLogs(false);
    Velmora::AdEvent("shown", "unit", "");
    EXPECT_TRUE(t.log->Lines().empty());
}

}  // namespace
