/*
 * Checks the JSON records sent to the analytics service, member by member. Most tests change the
 * device profile or the core, queue an event through Velmora and parse the newest request's data.
 * The expected header is one shared table, to which the event, ad revenue and session records add
 * their own members at the end. Where parsing would hide a difference, such as the form of an
 * escape or of a float, the raw text is searched instead. The last tests cover the request that
 * wraps a record, and the reasons given when one cannot be read.
 */
#include "engine/Log.h"
#include "engine/ServiceRegistry.h"
#include "engine/Time.h"
#include "game/services/analytics/CoreWorld.h"

#include "engine/Quote.h"
#include "game/services/analytics/Velmora.h"
#include "game/services/analytics/records/AdRevenueData.h"
#include "game/services/analytics/records/BaseData.h"
#include "game/services/analytics/records/IapStatusRequest.h"
#include "game/services/analytics/records/VelmoraRequest.h"
#include "game/state/RemoteConfig.h"
#include "platform/simulated/SimulatedDevice.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using nlohmann::ordered_json;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using VelmoraSDK::Params;
using VelmoraSDK::Velmora;

// The JSON type a member must have. Integer is the stricter of the two number kinds: a value with
// a fraction or an exponent fails it, while Number takes whole values too.
enum class Kind { Text, Integer, Number, List };

using Member = std::pair<std::string, Kind>;

// The members shared by the records tested here, in the order they are written. ExpectMembers
// compares names by position, so a member added to the header must be added at the same place
// here.
const std::vector<Member> kHeader = {
    {"platform", Kind::Text},
    {"idfa", Kind::Text},
    {"idfv", Kind::Text},
    {"bundle", Kind::Text},
    {"lang", Kind::Text},
    {"app_version", Kind::Text},
    {"build_number", Kind::Text},
    {"os_version", Kind::Text},
    {"sdk_version", Kind::Text},
    {"ad_sdk_version", Kind::Text},
    {"device_model", Kind::Text},
    {"user_tag", Kind::Text},
    {"create_date", Kind::Integer},
    {"session_id", Kind::Integer},
    {"real_session_id", Kind::Integer},
    {"real_time_since_start_up", Kind::Number},
    {"timezone_offset", Kind::Text},
    {"user_id", Kind::Text},
    {"consent_status", Kind::Text},
    {"order", Kind::Integer},
    {"mirror_data", Kind::List},
    {"adjustId", Kind::Text},
};

// Builds the event's list: the 22 header members, type and level, then four key and value pairs
// for each of three types, then custom_data, 49 in all. Keys are texts whatever the type of their
// value, and a pair's key comes right before its value, as in key_int1, value_int1, key_int2.
std::vector<Member> EventMembers() {
    std::vector<Member> members = kHeader;
    members.push_back({"type", Kind::Text});
    members.push_back({"level", Kind::Integer});
    for (const char* type : {"string", "int", "double"}) {
        // type is a plain character pointer, so it is compared through std::string; comparing two
        // pointers would compare addresses, not letters.
        const Kind value = type == std::string("string") ? Kind::Text
                           : type == std::string("int")  ? Kind::Integer
                                                         : Kind::Number;
        for (int slot = 1; slot <= 4; ++slot) {
            members.push_back({"key_" + std::string(type) + std::to_string(slot), Kind::Text});
            members.push_back({"value_" + std::string(type) + std::to_string(slot), value});
        }
    }
    members.push_back({"custom_data", Kind::Text});
    return members;
}

// Tells whether a parsed value is of the expected kind. A whole number such as 0 may be parsed as
// an integer even in a member that holds fractions, so Number accepts both forms.
bool HasKind(const ordered_json& value, Kind kind) {
    switch (kind) {
        case Kind::Text:
            return value.is_string();
        case Kind::Integer:
            return value.is_number_integer();
        case Kind::Number:
            return value.is_number();
        case Kind::List:
            return value.is_array();
    }
    // Reached by no listed kind; it gives the function a result on every path.
    return false;
}

// Every member present, in order, each of its type.
void ExpectMembers(const ordered_json& record, const std::vector<Member>& members) {
    // ordered_json keeps members in the order of the text, so the names can be compared as a
    // sequence; plain json would have sorted them.
    std::vector<std::string> names;
    for (const Member& member : members) names.push_back(member.first);
    // This has to pass before the loop below, because looking up a missing name in a const record
    // is undefined. A failure here leaves this helper but not the test that called it.
    ASSERT_THAT(testing_support::CoreWorld::Names(record), ElementsAreArray(names));
    for (const auto& [name, kind] : members)
        EXPECT_TRUE(HasKind(record[name], kind)) << name << " is " << record[name].type_name();
}

// A world with a core, and the live profile of its simulated device. The order of the members
// matters: device is a reference taken from t.host, so t must be made first. A change made through
// device shows in the next record.
struct RecordsTest : ::testing::Test {
    testing_support::CoreWorld t;
    platform::DeviceProfile& device = t.host.device->MutableProfile();
};

TEST_F(RecordsTest, AnEventHasEveryMemberInOrderWithItsType) {
    Velmora::Event("shop_open", 3);
    ASSERT_EQ(t.core->Queue().size(), 1u);
    const ordered_json record = t.Last();
    ExpectMembers(record, EventMembers());
    EXPECT_EQ(record["platform"], "android");
    EXPECT_EQ(record["idfv"], device.uniqueDeviceId);
    EXPECT_EQ(record["bundle"], device.bundleId);
    EXPECT_EQ(record["app_version"], device.applicationVersion);
    EXPECT_EQ(record["os_version"], device.operatingSystem);
    EXPECT_EQ(record["device_model"], device.model);
    EXPECT_EQ(record["sdk_version"], "v1.12.1");
    EXPECT_EQ(record["ad_sdk_version"], "v2.1.4");
    EXPECT_EQ(record["user_tag"], "NOT_TAGGED");
    EXPECT_EQ(record["create_date"], testing_support::CoreWorld::kNow);
    // No session has begun in this test, so the id is 0.
    EXPECT_EQ(record["session_id"], 0);
    EXPECT_EQ(record["consent_status"], "NotDetermined");
    EXPECT_EQ(record["type"], "shop_open");
    EXPECT_EQ(record["level"], 3);
    // Slots that got no parameter are still written, as an empty text or 0, so the record's shape
    // is the same for events with and without parameters.
    EXPECT_EQ(record["key_string1"], "");
    EXPECT_EQ(record["value_int4"], 0);
    EXPECT_EQ(record["custom_data"], "");
    EXPECT_TRUE(t.log->Lines().empty());
}

TEST_F(RecordsTest, TheHeaderCarriesTheCoresIdentityAndSession) {
    t.core->idfa = "ad-id";
    t.core->adjustId = "adjust-id";
    t.core->buildNumber = "417";
    t.core->userId = "user-9";
    t.core->consentStatus = "authorized";
    // The first key sorts after the second, so the comparison below also shows that the pairs keep
    // their given order.
    t.core->mirrorData = {{"cohort", "b"}, {"ab", "7"}};
    // Set apart from the session begun below, to show that the two ids are carried separately.
    t.core->sessions.realSessionId = 1'699'999'000'000;
    VelmoraSDK::RemoteConfig::GetInstance().SetTag("whales");
    const auto& session = t.core->BeginSession();
    EXPECT_EQ(session.start_time, testing_support::CoreWorld::kNow);
    EXPECT_EQ(session.session_id, session.start_time);
    // Half a second between the session's start and the event makes the two stamps differ:
    // session_id stays at kNow while create_date becomes kNow + 500.
    t.world.Step(0.5f);
    Velmora::Event("e", 1);
    const ordered_json record = t.Last();
    EXPECT_EQ(record["idfa"], "ad-id");
    EXPECT_EQ(record["adjustId"], "adjust-id");
    EXPECT_EQ(record["build_number"], "417");
    EXPECT_EQ(record["user_id"], "user-9");
    EXPECT_EQ(record["consent_status"], "authorized");
    EXPECT_EQ(record["mirror_data"],
              ordered_json::parse(R"([{"key":"cohort","value":"b"},{"key":"ab","value":"7"}])"));
    EXPECT_EQ(record["real_session_id"], 1'699'999'000'000);
    EXPECT_EQ(record["user_tag"], "whales");
    EXPECT_EQ(record["session_id"], testing_support::CoreWorld::kNow);
    EXPECT_EQ(record["create_date"], testing_support::CoreWorld::kNow + 500);
}

TEST_F(RecordsTest, SixtyFourBitNumbersAreWrittenExactly) {
    // Past 2^53, where a double would round them.
    const std::int64_t large = (std::int64_t{1} << 53) + 1;
    // The clock is set before the session begins and no step follows, so the session's id and the
    // event's date are both exactly this number. It is 9007199254740993; as a double it would come
    // back as 9007199254740992.
    t.world.Time().SetWallClock(large);
    t.core->sessions.realSessionId = std::numeric_limits<std::int64_t>::max();
    t.core->BeginSession();
    Velmora::Event("e", 1);
    const ordered_json record = t.Last();
    // Read as a 64-bit integer, so that the comparison itself does not go through a double.
    EXPECT_EQ(record["create_date"].get<std::int64_t>(), large);
    EXPECT_EQ(record["session_id"].get<std::int64_t>(), large);
    EXPECT_EQ(record["real_session_id"].get<std::int64_t>(),
              std::numeric_limits<std::int64_t>::max());
}

TEST_F(RecordsTest, TheLanguageCodeGoesByTheDevicesLanguageName) {
    // Names are matched exactly, case included: Hebrew gives IW but hebrew falls back to EN, as
    // does a code given in place of a name. Plain Chinese has its own code, while the two names
    // with a script fall back. Some codes are not today's ISO ones, such as IW for Hebrew and BY
    // for Belarusian.
    const std::pair<std::string, std::string> cases[] = {
        {"Hebrew", "IW"},
        {"ChineseTraditional", "EN"},
        {"ChineseSimplified", "EN"},
        {"Chinese", "ZH"},
        {"English", "EN"},
        {"Unknown", "EN"},
        {"SerboCroatian", "SH"},
        {"Afrikaans", "AF"},
        {"Vietnamese", "VI"},
        {"Indonesian", "IN"},
        {"Belarusian", "BY"},
        {"hebrew", "EN"},
        {"en", "EN"},
        {"", "EN"},
    };
    for (const auto& [name, code] : cases) {
        device.language = name;
        Velmora::Event("e", 1);
        EXPECT_EQ(t.Last()["lang"], code) << name;
    }
}

TEST_F(RecordsTest, TheTimeZoneOffsetIsSignedHoursMinutesAndSeconds) {
    // The sign belongs to the whole offset, not to the hours: -30 minutes has 0 hours and must
    // still read -00:30:00. For -330, 330 / 60 gives 5 hours and 30 minutes are left. Hours have
    // at least two digits and do not wrap at a day, so 6000 minutes read 100:00:00.
    const std::pair<int, std::string> cases[] = {
        {180, "03:00:00"},   {-330, "-05:30:00"}, {0, "00:00:00"},    {345, "05:45:00"},
        {-720, "-12:00:00"}, {840, "14:00:00"},   {-30, "-00:30:00"}, {6000, "100:00:00"},
    };
    for (const auto& [minutes, text] : cases) {
        device.timeZoneOffsetMinutes = minutes;
        Velmora::Event("e", 1);
        EXPECT_EQ(t.Last()["timezone_offset"], text) << minutes;
    }
}

TEST_F(RecordsTest, TheTimeSinceStartUpIsTheShortestTextOfItsFloat) {
    t.world.PassRealTime(0.1);
    Velmora::Event("e", 1);
    // Searched in the raw text, with the comma to mark the number's end. The float nearest 0.1,
    // written as a double, would read 0.10000000149011612.
    EXPECT_THAT(t.core->Queue().back().data, HasSubstr("\"real_time_since_start_up\":0.1,"));
    for (double seconds : {1.0 / 3.0, 86'400.7, 1e7}) {
        t.world.PassRealTime(seconds);
        Velmora::Event("e", 1);
        // Taken from the clock and not from seconds, because the time passed in earlier rounds
        // counts too. The comparison is made in float, the precision that is written: beyond 1e7
        // neighbouring floats are a whole second apart.
        const float expected = static_cast<float>(t.world.Time().RealtimeSinceStartup());
        EXPECT_EQ(t.Last()["real_time_since_start_up"].get<float>(), expected) << seconds;
    }
}

TEST_F(RecordsTest, DoublesReadBackAndThoseThatAreNotFiniteAreWrittenAsZero) {
    const double inf = std::numeric_limits<double>::infinity();
    // Parameters of one type fill its slots in the order they are set, so third goes to slot 1,
    // nan to 2, inf to 3 and tiny to 4.
    Velmora::Event("e", 1,
                   Params::New()
                       .Set("third", 1.0 / 3.0)
                       .Set("nan", std::nan(""))
                       .Set("inf", -inf)
                       .Set("tiny", 5e-324));
    const ordered_json record = t.Last();
    EXPECT_EQ(record["value_double1"].get<double>(), 1.0 / 3.0);
    EXPECT_EQ(record["value_double2"].get<double>(), 0.0);
    // JSON has no form for infinity or NaN, so a 0 is written in their place and the log names the
    // member.
    EXPECT_EQ(record["value_double3"].get<double>(), 0.0);
    EXPECT_EQ(record["value_double4"].get<double>(), 5e-324);
    EXPECT_TRUE(t.log->Contains("\"value_double2\" is not a finite number (nan)"));
    EXPECT_TRUE(t.log->Contains("\"value_double3\" is not a finite number (-inf)"));
    // One line for each of the two replaced values, and none for the doubles that were written as
    // they are.
    EXPECT_EQ(t.log->Lines().size(), 2u);
}

TEST_F(RecordsTest, TextThatIsNotUtf8IsMendedAndTextThatIsGoesAsItCame) {
    // The byte 0xFF cannot occur in UTF-8. It is replaced by EF BF BD, the encoding of U+FFFD.
    device.model = "Pixel \xff";
    // The added last byte opens a two-byte character that never ends. It stands in a literal of
    // its own because a raw string would keep the escape as letters.
    const std::string impression = R"({"revenue": 0.01, "network": "a\"b\n"} )"
                                   "\xc3";
    // Puts a bad byte in the key and another in the value, next to a well-formed two-byte
    // character that must come through unchanged. The custom text is valid and only needs
    // escaping.
    Velmora::Event("e", 1, Params::New().Set("k\xe9y", "caf\xc3\xa9 \x80").CustomString("\"\t\\"));
    Velmora::IronsourceAdRevenueEvent(impression);
    const ordered_json event = t.Record(0);
    EXPECT_EQ(event["device_model"], "Pixel \xEF\xBF\xBD");
    EXPECT_EQ(event["key_string1"], "k\xEF\xBF\xBDy");
    EXPECT_EQ(event["value_string1"], "caf\xc3\xa9 \xEF\xBF\xBD");
    EXPECT_EQ(event["custom_data"], "\"\t\\");
    EXPECT_EQ(t.Record(1)["ironsourceRevenueData"], engine::ValidUtf8(impression));
    for (const char* member : {"device_model", "key_string1", "value_string1"}) {
        EXPECT_TRUE(t.log->Contains("\"" + std::string(member) + "\" is not valid UTF-8"))
            << member;
    }
}

TEST_F(RecordsTest, EveryCharacterOfATextReadsBackAndEscapesAreTheShortForms) {
    std::string every;
    // Appended one char at a time, so that the zero byte is kept as part of the text and does not
    // end it.
    for (int c = 0; c < 128; ++c) every += static_cast<char>(c);
    // Characters of two, three and four bytes, which are written as they are and not escaped.
    every += "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80";
    // Long runs on both sides of the escapes, at every alignment.
    for (int shift = 0; shift < 8; ++shift) {
        // The shift moves each character through eight neighbouring offsets. The run of 20 plain
        // letters puts a long stretch after the escapes, and the quote makes the very last
        // character one that needs escaping.
        const std::string text = std::string(shift, 'x') + every + std::string(20, 'y') + "\"";
        Velmora::Event("e", 1, Params::New().CustomString(text));
        EXPECT_EQ(t.Last()["custom_data"], text) << shift;
    }
    Velmora::Event("e", 1, Params::New().CustomString("a\"b\\c\n\x01\x1f/\x7f\b\f\r\t"));
    // The raw text is searched because a parser would accept other escapes for the same
    // characters. Controls with a short form use it, the rest become four uppercase hex digits,
    // and the slash and 0x7F are left alone.
    EXPECT_NE(t.core->Queue().back().data.find(R"("custom_data":"a\"b\\c\n\u0001\u001F/)"
                                               "\x7f"
                                               R"(\b\f\r\t")"),
              std::string::npos);
}

TEST_F(RecordsTest, AnAdRevenueRecordIsTheHeaderAndTheImpressionText) {
    const std::string impression = R"({"revenue":0.0021,"ad_unit":"rewarded"})";
    Velmora::IronsourceAdRevenueEvent(impression);
    const auto& request = t.core->Queue().back();
    EXPECT_EQ(request.url, "http://127.0.0.1:8080/v2/adrevenue");
    std::vector<Member> members = kHeader;
    members.push_back({"mopubRevenueData", Kind::Text});
    members.push_back({"ironsourceRevenueData", Kind::Text});
    const ordered_json record = t.Last();
    ExpectMembers(record, members);
    // The member is present although this call has nothing for it, so the record keeps a fixed
    // shape.
    EXPECT_EQ(record["mopubRevenueData"], "");
    EXPECT_EQ(record["ironsourceRevenueData"], impression);

    // A long text, and a record after it written in the space it left.
    const std::string huge(100'000, 'x');
    Velmora::IronsourceAdRevenueEvent(huge);
    EXPECT_EQ(t.Last()["ironsourceRevenueData"], huge);
    // Going from 100,000 characters back to a short text would show anything left behind from the
    // longer one.
    Velmora::IronsourceAdRevenueEvent(impression);
    EXPECT_EQ(t.Last()["ironsourceRevenueData"], impression);
}

TEST_F(RecordsTest, SessionAndPurchaseStatusRecordsShareTheHeader) {
    // Taken by reference, so that the end time is set on the core's own session. That session is
    // then written directly, without passing through the queue.
    auto& session = t.core->BeginSession();
    session.end_time = testing_support::CoreWorld::kNow + 60'000;
    std::vector<Member> members = kHeader;
    members.push_back({"start_time", Kind::Integer});
    members.push_back({"end_time", Kind::Integer});
    const ordered_json sessionRecord = ordered_json::parse(session.ToJson(t.core->Logger()));
    ExpectMembers(sessionRecord, members);
    EXPECT_EQ(sessionRecord["start_time"], testing_support::CoreWorld::kNow);
    EXPECT_EQ(sessionRecord["end_time"], testing_support::CoreWorld::kNow + 60'000);

    VelmoraSDK::IapStatusRequest status;
    // Fills in the header without queueing anything. The session begun above is still the current
    // one, so its start is the id expected here.
    t.core->Stamp(status);
    const ordered_json statusRecord = ordered_json::parse(status.ToJson(t.core->Logger()));
    ExpectMembers(statusRecord, kHeader);
    EXPECT_EQ(statusRecord["session_id"], testing_support::CoreWorld::kNow);
}

// A device that fails at its operating system query.
struct FailingDevice : platform::SimulatedDevice {
    using platform::SimulatedDevice::SimulatedDevice;
    // The line break in the message lets the test see that the log writes it escaped, on one line.
    std::string OperatingSystem() const override { throw std::runtime_error("no\nsystem"); }
};

TEST_F(RecordsTest, ADeviceQueryThatThrowsLeavesTheRestOfTheRecordMade) {
    // The replacement is built from the same profile, so the members read before the failure can
    // still be compared with device.
    t.world.Services().Provide<platform::Device>(
        std::make_shared<FailingDevice>(t.world.Log("platform"), device));
    Velmora::Event("e", 1);
    Velmora::Event("e", 2);
    ASSERT_EQ(t.core->Queue().size(), 2u);
    const ordered_json record = t.Last();
    ExpectMembers(record, EventMembers());
    EXPECT_EQ(record["bundle"], device.bundleId);
    EXPECT_EQ(record["app_version"], device.applicationVersion);
    // The bundle and version are filled and these two are empty: the failing query leaves its own
    // member and the device model blank, while the rest of the record is made as usual.
    EXPECT_EQ(record["os_version"], "");
    EXPECT_EQ(record["device_model"], "");
    // The order counts records from 0, so the second event has 1; the failure does not disturb the
    // count.
    EXPECT_EQ(record["order"], 1);
    EXPECT_EQ(record["level"], 2);
    // One line for each of the two events, since the query is tried again for the second.
    EXPECT_EQ(t.log->Count("a device query failed (no\\nsystem)"), 2);
}

TEST(VelmoraRequestTest, ARequestReadsBackFromItsJson) {
    testing_support::CoreWorld t;
    const VelmoraSDK::VelmoraRequest request{"http://127.0.0.1:8080/v2/event",
                                             R"({"type":"a\"b","level":3})", 7,
                                             std::numeric_limits<std::int64_t>::max()};
    std::string error;
    const auto read = VelmoraSDK::VelmoraRequest::Parse(request.ToJson(t.core->Logger()), error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->url, request.url);
    EXPECT_EQ(read->data, request.data);
    EXPECT_EQ(read->tryCount, 7);
    EXPECT_EQ(read->lastTryTS, request.lastTryTS);
    // The url and data are required, but a missing count is taken as 0 and a missing time is no
    // error.
    EXPECT_EQ(
        VelmoraSDK::VelmoraRequest::Parse(R"({"url":"u","data":"d"})", error).value().tryCount, 0);
}

TEST(VelmoraRequestTest, WhatIsNotARequestIsRefusedWithTheReason) {
    // 2147483648 and 9223372036854775808 are each one past the largest value of their 32-bit and
    // 64-bit members. A single request refuses a count out of range, whereas QueueData::Parse
    // clamps it and keeps the entry.
    const std::pair<std::string, std::string> cases[] = {
        {"", "syntax error"},
        {"[1]", "not a JSON object"},
        {R"({"data":"d"})", "\"url\" is missing or not a text"},
        {R"({"url":"u","data":{}})", "\"data\" is missing or not a text"},
        {R"({"url":"u","data":"d","tryCount":1.5})", "\"tryCount\" is not a whole number"},
        {R"({"url":"u","data":"d","tryCount":2147483648})", "\"tryCount\" is not a whole number"},
        {R"({"url":"u","data":"d","lastTryTS":"0"})", "\"lastTryTS\" is not a whole number"},
        {R"({"url":"u","data":"d","lastTryTS":9223372036854775808})",
         "\"lastTryTS\" is not a whole number"},
    };
    for (const auto& [text, reason] : cases) {
        std::string error;
        EXPECT_FALSE(VelmoraSDK::VelmoraRequest::Parse(text, error)) << text;
        EXPECT_THAT(error, HasSubstr(reason)) << text;
    }
}

}  // namespace
