/*
 * Checks how settings documents are merged into a RemoteConfig store and how the typed getters
 * read the stored texts, then does the same for AdConfig. Init takes a JSON document of parallel
 * key and value lists and returns a RemoteMerge, which records each stored pair and where the
 * merge stopped; logging is a separate call on that result. The getters parse at the time of
 * reading and fall back to the caller's default when a text does not fit. GetInstance gives a
 * store that belongs to the current world, so a world must exist before a test asks for it.
 */
#include "engine/Log.h"
#include "support/GameWorld.h"
#include "support/RemoteDocument.h"

#include "game/state/AdConfig.h"
#include "game/state/DeviceCulture.h"
#include "game/state/RemoteConfig.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::Pair;
using VelmoraSDK::AdConfig;
using VelmoraSDK::AdSettings;
using VelmoraSDK::RemoteConfig;

// One key "k" holding the given text.
std::string Document(const std::string& value) {
    return testing_support::RemoteDocument("A", {{"k", value}});
}

// The order of the members matters: the store and the culture both come from the world, so the
// world is built first.
struct RemoteConfigTest : ::testing::Test {
    testing_support::GameWorld t;
    RemoteConfig& config = RemoteConfig::GetInstance();
    const platform::Culture& culture = game::DeviceCulture(t.world);
};

// The default 7 marks a refused text. White space is allowed around the number but not between
// sign and digits, and a value past the int range is refused, not clamped: 2147483647 is read
// while 2147483648 gives 7.
TEST_F(RemoteConfigTest, GetIntTakesWhiteSpaceAndASignThenDigitsOnly) {
    struct Case {
        std::string text;
        int expected;
    };
    // Each element names its type because a range-based for cannot deduce one from bare nested
    // braces.
    for (const Case& c :
         {Case{" 42 ", 42}, Case{"+5", 5}, Case{"-17", -17}, Case{"\t12\n", 12}, Case{"4.0", 7},
          Case{"", 7}, Case{"2147483647", 2147483647}, Case{"2147483648", 7},
          Case{"-2147483648", std::numeric_limits<int>::min()}, Case{"1,000", 7}, Case{"0x10", 7},
          Case{"- 5", 7}, Case{"5-", 7}, Case{"1e3", 7}, Case{"seven", 7}, Case{"30s", 7}}) {
        // Every Init overwrites the same key, so one store serves all the texts.
        config.Init(Document(c.text));
        EXPECT_EQ(config.GetInt("k", 7, culture), c.expected) << "text \"" << c.text << "\"";
    }
}

TEST_F(RemoteConfigTest, GetLongHasTheRangeOfItsType) {
    config.Init(Document("9223372036854775807"));
    EXPECT_EQ(config.GetLong("k", 1, culture), std::numeric_limits<std::int64_t>::max());
    // The same text that fits the 64-bit getter is out of range for the int one, which gives its
    // default.
    EXPECT_EQ(config.GetInt("k", 1, culture), 1);
    config.Init(Document("9223372036854775808"));
    EXPECT_EQ(config.GetLong("k", 1, culture), 1);
}

TEST_F(RemoteConfigTest, GetBoolTakesTrueOrFalseInAnyCaseAndNothingElse) {
    struct Case {
        std::string text;
        // Results for a default of false and of true. Equal values mean the text was parsed;
        // differing values mean the default came through. "1" and "0" are in the second group.
        bool withFalse, withTrue;
    };
    for (const Case& c :
         {Case{"true", true, true}, Case{" TRUE ", true, true}, Case{"False", false, false},
          Case{"fAlSe\t", false, false}, Case{"1", false, true}, Case{"0", false, true},
          Case{"yes", false, true}, Case{"on", false, true}, Case{"", false, true},
          Case{"tru e", false, true}, Case{"truee", false, true}}) {
        config.Init(Document(c.text));
        EXPECT_EQ(config.GetBool("k", false), c.withFalse) << "text \"" << c.text << "\"";
        EXPECT_EQ(config.GetBool("k", true), c.withTrue) << "text \"" << c.text << "\"";
    }
}

// A text and the number both float getters should give. A refused text has 0 here, as that is the
// default the test passes.
struct FloatCase {
    std::string text;
    double expected;
};

// Group commas are dropped wherever they stand before the decimal point, so "1,5" is 15, but one
// after the point refuses the text, as in "0.5,5". Parentheses or a trailing minus make the number
// negative, and a currency sign may stand at either end. Two signs together, as in "(-2)", are
// refused.
const FloatCase kFloatCases[] = {
    {"2.5", 2.5},       {"1,5", 15},        {"(2)", -2},
    {"1e3", 1000},      {"abc", 0},         {" -3.5 ", -3.5},
    {"3.5-", -3.5},     {"+4", 4},          {"1,000.25", 1000.25},
    {".5", 0.5},        {"5.", 5},          {"2E-2", 0.02},
    {"\u00A44.5", 4.5}, {"4.5\u00A4", 4.5}, {"1e", 0},
    {"--1", 0},         {"1.2.3", 0},       {"", 0},
    {"(-2)", 0},        {"30s", 0},         {"0.5,5", 0},
};

TEST_F(RemoteConfigTest, GetFloatAndGetDoubleReadTheInvariantFormatWithEveryStyle) {
    for (const FloatCase& c : kFloatCases) {
        config.Init(Document(c.text));
        EXPECT_FLOAT_EQ(config.GetFloat("k", 0), static_cast<float>(c.expected))
            << "text \"" << c.text << "\"";
        EXPECT_DOUBLE_EQ(config.GetDouble("k", 0), c.expected) << "text \"" << c.text << "\"";
    }
    // Too large for a float, not for a double.
    config.Init(Document("1e39"));
    // The largest float is about 3.4e38, so 1e39 gives the default here, while the double getter
    // reads it.
    EXPECT_EQ(config.GetFloat("k", 7), 7.0f);
    EXPECT_DOUBLE_EQ(config.GetDouble("k", 7), 1e39);
}

// No setting means infinity or not-a-number: the call site's default is used.
TEST_F(RemoteConfigTest, FloatGettersRefuseTextsThatAreNotFinite) {
    for (const std::string text : {"NaN", "nan", " NAN ", "Infinity", "-Infinity", "+infinity",
                                   "INFINITY", "\u221E", "-\u221E"}) {
        config.Init(Document(text));
        EXPECT_EQ(config.GetFloat("k", 7), 7.0f) << text;
        EXPECT_EQ(config.GetDouble("k", 7), 7.0) << text;
    }
}

// Whole numbers take the sign of the culture they are read in; the others read
// the invariant format whatever the device's.
TEST(RemoteConfigCultureTest, WholeNumbersTakeTheSignOfTheCultureGiven) {
    // Built directly and not taken from a world, since each whole-number call below is handed its
    // culture.
    RemoteConfig config;
    // A culture whose negative sign is U+2212 in place of the ASCII hyphen. Reading U+2212
    // followed by 3 gives -3 in it and the default 0 in en-US.
    const platform::Culture minus("xx-MINUS", ".", ",", "\u2212");
    config.Init(Document("\u22123"));
    EXPECT_EQ(config.GetInt("k", 0, minus), -3);
    EXPECT_EQ(config.GetLong("k", 0, minus), -3);
    EXPECT_EQ(config.GetInt("k", 0, platform::Culture::EnUs()), 0);
    EXPECT_FLOAT_EQ(config.GetFloat("k", 0), 0.0f);
    config.Init(Document("-3"));
    // The hyphen is no sign in this culture, so "-3" is refused here, although de-DE and the
    // invariant float getter accept it.
    EXPECT_EQ(config.GetInt("k", 0, minus), 0);
    EXPECT_EQ(config.GetInt("k", 0, platform::Culture::DeDe()), -3);
    EXPECT_FLOAT_EQ(config.GetFloat("k", 0), -3.0f);
    config.Init(Document("2,5"));
    EXPECT_FLOAT_EQ(config.GetFloat("k", 0), 25.0f);
    config.Init(Document("2.5"));
    EXPECT_FLOAT_EQ(config.GetFloat("k", 0), 2.5f);

    AdConfig ad;
    // The innermost pairs form one object and the braces around them make it the single element of
    // a list, which is the shape "parameters" has.
    ad.Init(AdSettings::FromJson({{"parameters", {{{"key", "k"}, {"value", "\u22123"}}}}}));
    EXPECT_EQ(ad.GetInt("k", 0, minus), -3);
    EXPECT_EQ(ad.GetLong("k", 0, minus), -3);
    EXPECT_EQ(ad.GetInt("k", 0, platform::Culture::EnUs()), 0);
}

TEST(RemoteConfigCultureTest, AWorldWithoutADeviceCultureReadsInTheInvariantOne) {
    testing_support::TestWorld t;
    // Compares addresses: the shared invariant culture itself is returned, not one that merely
    // behaves like it.
    EXPECT_EQ(&game::DeviceCulture(t.world), &platform::Culture::Invariant());
}

// An empty text is a stored value and is returned as it is. A null counts as no value, so it gives
// the default for a text and for a number alike.
TEST_F(RemoteConfigTest, GetGivesTheStoredTextOrTheDefault) {
    config.Init(R"({"tag":"T","data":{"keys":["empty","null"],"values":["",null]}})");
    EXPECT_EQ(config.Get("absent", "dflt"), "dflt");
    EXPECT_EQ(config.Get("empty", "dflt"), "");
    EXPECT_EQ(config.Get("null", "dflt"), "dflt");
    EXPECT_FALSE(config.Get("null").has_value());
    EXPECT_EQ(config.GetInt("null", 3, culture), 3);
}

// Replaced means the key came from an earlier document, Repeated that it was already in this one.
// The last value wins in both cases: "b" goes from 2 to 20 and "c" ends at 30, while "a" keeps its
// 1.
TEST_F(RemoteConfigTest, InitMergesKeepsKeysItDoesNotMentionAndSaysWhatItDid) {
    using Outcome = VelmoraSDK::RemoteMerge::Outcome;
    // Reduces a merge to its keys and outcomes, in the order the pairs were stored.
    auto outcomes = [](const VelmoraSDK::RemoteMerge& merge) {
        std::vector<std::pair<std::string, Outcome>> out;
        for (const auto& entry : merge.stored) out.emplace_back(entry.key, entry.outcome);
        return out;
    };
    EXPECT_EQ(config.GetTag(), "NOT_TAGGED");
    auto first = config.Init(R"({"tag":"groupA","data":{"keys":["a","b"],"values":["1","2"]}})");
    EXPECT_THAT(outcomes(first), ElementsAre(Pair("a", Outcome::Added), Pair("b", Outcome::Added)));
    auto second = config.Init(R"({"data":{"keys":["b","c","c"],"values":["20","3","30"]}})");
    EXPECT_THAT(outcomes(second),
                ElementsAre(Pair("b", Outcome::Replaced), Pair("c", Outcome::Added),
                            Pair("c", Outcome::Repeated)));
    EXPECT_EQ(second.stop, VelmoraSDK::RemoteMerge::Stop::None);
    // The second document has no tag, so it replaces "groupA" with "NO_TAG". "NOT_TAGGED" is what
    // a store holds before it has read a tag or noted that one is absent.
    EXPECT_EQ(config.GetTag(), "NO_TAG");
    EXPECT_EQ(config.GetInt("a", 0, culture), 1);
    EXPECT_EQ(config.GetInt("b", 0, culture), 20);
    EXPECT_EQ(config.GetInt("c", 0, culture), 30);
    second.Log(*t.world.Log("Velmora"));
    EXPECT_TRUE(t.log->Lines().empty());
}

// The tag is handled before "data", so a failure in the data still leaves the new tag in place, as
// "X" shows. Texts that are not a JSON object, and a tag that is not a text, fail earlier and
// leave "NOT_TAGGED". Pairs stored before the stop are kept, not rolled back.
TEST_F(RemoteConfigTest, InitStopsAtAFailureKeepsWhatItStoredAndSaysWhere) {
    using Stop = VelmoraSDK::RemoteMerge::Stop;
    struct Case {
        std::string document;
        Stop stop;
        std::string logged;
        std::string tag;  // after the failure
        // The keys expected in the store after the failure; the merge must report the same number
        // of stored pairs.
        std::vector<std::string> stored;
    };
    const Case cases[] = {
        {R"({"tag":"X","data":{"keys":["a","b","c"],"values":["1","2"]}})",
         Stop::NoValue,
         "\"data.values\" has 2 entries for 3 keys",
         "X",
         {"a", "b"}},
        {"", Stop::Empty, "the document is empty", "NOT_TAGGED", {}},
        {"{not json", Stop::NotJson, "not a settings document", "NOT_TAGGED", {}},
        {"[1,2]", Stop::NotAnObject, "not a settings document", "NOT_TAGGED", {}},
        {R"({"tag":"Y"})", Stop::NoData, "the document has no \"data\"", "Y", {}},
        {R"({"data":[]})", Stop::DataNotObject, "\"data\" is not an object", "NO_TAG", {}},
        {R"({"data":{"keys":{}}})", Stop::KeysNotList, "\"data.keys\" is not a list", "NO_TAG", {}},
        {R"({"data":{"values":"1"}})",
         Stop::ValuesNotList,
         "\"data.values\" is not a list",
         "NO_TAG",
         {}},
        {R"({"tag":"Z","data":{"keys":["a","b"],"values":["1",5]}})",
         Stop::ValueNotText,
         "the value of \"b\" is not a text",
         "Z",
         {"a"}},
        {R"({"data":{"keys":["a",2],"values":["1","2"]}})",
         Stop::KeyNotText,
         "key 1 is not a text",
         "NO_TAG",
         {"a"}},
        // A pair without a value stops the merge before its key is looked at.
        {R"({"data":{"keys":["a",2],"values":["1"]}})",
         Stop::NoValue,
         "\"data.values\" has 1 entries for 2 keys",
         "NO_TAG",
         {"a"}},
        {R"({"tag":3,"data":{}})", Stop::TagNotText, "\"tag\" is not a text", "NOT_TAGGED", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        // A new world brings an empty store, so the tag and keys checked below can only come from
        // this document. It has to exist before the next line asks for the instance.
        testing_support::GameWorld fresh;
        auto& store = RemoteConfig::GetInstance();
        auto merge = store.Init(c.document);
        EXPECT_EQ(merge.stop, c.stop);
        // Init itself writes no log line; the failure appears only once the result is told to log.
        EXPECT_TRUE(fresh.log->Lines().empty());
        merge.Log(*fresh.world.Log("Velmora"));
        EXPECT_TRUE(fresh.log->Contains("RemoteConfig Init failed: " + c.logged));
        EXPECT_EQ(store.GetTag(), c.tag);
        std::vector<std::string> keys;
        for (const auto& [key, value] : store.Variables()) keys.push_back(key);
        EXPECT_EQ(keys, c.stored);
        EXPECT_EQ(merge.stored.size(), c.stored.size());
        // This comparison depends on the order of the enumerators: those from KeyNotText on stop
        // at one pair. Every pair before it was stored, so its zero-based position equals the
        // number stored.
        if (c.stop >= Stop::KeyNotText) {
            EXPECT_EQ(merge.at, c.stored.size());
        }
    }
}

// The pair a merge stops at is named by its key when that is a text; values past
// the last key are counted only when the whole list was read.
TEST(RemoteMergeTest, TheStopNamesItsPairAndUnpairedValuesAreCounted) {
    RemoteConfig store;
    // The list in second place stops the merge at pair 1, whose key "b" can be named. The "3" is
    // not counted as unpaired because the value list was not read to its end.
    auto stopped = store.Init(R"({"data":{"keys":["a","b"],"values":["1",[],"3"]}})");
    EXPECT_EQ(stopped.at, 1u);
    EXPECT_EQ(stopped.atKey, "b");
    EXPECT_EQ(stopped.UnpairedValues(), 0u);
    // Pair 1 lacks a value and its key is not a text either, so the merge knows the position but
    // has no name for it.
    auto unkeyed = store.Init(R"({"data":{"keys":["a",false],"values":["1"]}})");
    EXPECT_EQ(unkeyed.at, 1u);
    EXPECT_EQ(unkeyed.atKey, std::nullopt);
    // Three values for one key leave 2 unpaired. That is not a failure, hence the empty reason.
    auto whole = store.Init(R"({"data":{"keys":["a"],"values":["1","2","3"]}})");
    EXPECT_EQ(whole.UnpairedValues(), 2u);
    EXPECT_EQ(whole.Reason(), "");
}

// A document nested `depth` deep, the depth in a list that "values" carries past
// the key's value (a reader that copies the lists copies it too).
std::string NestedMember(int depth) {
    // The outer object, "data" and the "values" list are three levels already, so depth - 3
    // brackets are added: a depth of 64 needs 61. The depth must be at least 3, as a negative
    // difference would turn into a huge string length.
    return R"({"data":{"keys":["k"],"values":["1",)" +
           std::string(static_cast<std::size_t>(depth - 3), '[') +
           std::string(static_cast<std::size_t>(depth - 3), ']') + "]}}";
}

// Documents built to break the reader: each fails as a whole and the store keeps
// what it had.
TEST_F(RemoteConfigTest, HostileDocumentsFailAndKeepWhatWasStored) {
    struct Case {
        std::string document;
        std::string logged;
    };
    // The first row holds a valid "k" of "1", but the number that overflows in another member
    // fails the whole document, so the stored 7 must survive. The last row does get as far as its
    // tag, which is why it carries the same "kept" that the check expects.
    const Case cases[] = {
        {R"({"data":{"keys":["k"],"values":["1"]},"x":1e400})",
         "not a settings document: a number is out of range (number overflow)"},
        {R"({"data":{"keys":["k"],"values":[-1e999]}})", "a number is out of range"},
        {NestedMember(150'000), "not a settings document: nested deeper than 64 levels at byte"},
        {NestedMember(5'000), "nested deeper than 64 levels"},
        {std::string(300'000, '{'), "nested deeper than 64 levels"},
        {R"({"data":{"keys":["k"],"values":["\u0000\ud800"]}})", "syntax error"},
        {"{\"data\":{\"keys\":[\"k\"],\"values\":[\"\xff\"]}}", "ill-formed UTF-8 byte"},
        {R"({"tag":"kept","data":{"keys":["a\nb"],"values":[5]}})",
         "the value of \"a\\nb\" is not a text"},
    };
    for (const Case& c : cases) {
        testing_support::GameWorld fresh;
        auto& store = RemoteConfig::GetInstance();
        // Puts a known tag and value in the store first, so that anything the bad document changed
        // would show.
        store.Init(R"({"tag":"kept","data":{"keys":["k"],"values":["7"]}})");
        store.Init(c.document).Log(*fresh.world.Log("Velmora"));
        // Only the first 80 characters go into a failure message, because some of these documents
        // are hundreds of thousands of characters long.
        EXPECT_TRUE(fresh.log->Contains("RemoteConfig Init failed: ")) << c.document.substr(0, 80);
        EXPECT_TRUE(fresh.log->Contains(c.logged)) << c.document.substr(0, 80);
        ASSERT_EQ(fresh.log->Lines().size(), 1u);
        // The key with a line break must be escaped in the log, or one failure would spread over
        // two lines.
        EXPECT_EQ(fresh.log->Lines()[0].text.find('\n'), std::string::npos);
        EXPECT_EQ(store.GetTag(), "kept");
        EXPECT_EQ(store.GetInt("k", 0, culture), 7);
    }
    // Nesting up to the limit is still a document.
    config.Init(NestedMember(64)).Log(*t.world.Log("Velmora"));
    EXPECT_EQ(config.GetInt("k", 0, culture), 1);
    EXPECT_TRUE(t.log->Lines().empty());
}

// Every record's header carries the tag, so one past the bound (a cached
// document an earlier version kept) is read as none; the settings still apply.
TEST_F(RemoteConfigTest, ATagPastItsBoundIsIgnoredAndTheSettingsApply) {
    // One length exactly at the bound, which is kept, and one a byte past it, which is refused.
    for (std::size_t bytes : {VelmoraSDK::kMaxUserTagBytes, VelmoraSDK::kMaxUserTagBytes + 1}) {
        testing_support::GameWorld fresh;
        auto& store = RemoteConfig::GetInstance();
        const std::string tag(bytes, 'T');
        auto merge = store.Init(testing_support::RemoteDocument(tag, {{"k", "7"}}));
        merge.Log(*fresh.world.Log("Velmora"));
        const bool kept = bytes <= VelmoraSDK::kMaxUserTagBytes;
        EXPECT_EQ(store.GetTag(), kept ? tag : "NO_TAG") << bytes;
        // The merge reports the length of a refused tag and nothing for one it kept. A refusal
        // does not stop the merge, so "k" is still read.
        EXPECT_EQ(merge.refusedTagBytes, kept ? std::nullopt : std::optional(bytes)) << bytes;
        EXPECT_EQ(store.GetInt("k", 0, game::DeviceCulture(fresh.world)), 7) << bytes;
        EXPECT_EQ(fresh.log->Contains("RemoteConfig: the tag of 1025 bytes is longer than 1024; "
                                      "it is ignored"),
                  !kept)
            << bytes;
    }
}

TEST_F(RemoteConfigTest, EachWorldHasItsOwnStore) {
    config.Init(Document("1"));
    // From here GetInstance answers for the newer world, although the first is still alive and
    // "config" still refers to its store.
    testing_support::GameWorld other;
    EXPECT_FALSE(RemoteConfig::GetInstance().Get("k").has_value());
    EXPECT_NE(&RemoteConfig::GetInstance(), &config);
}

// As in the fixture above, the world has to be declared before the store and culture taken from
// it.
struct AdConfigTest : ::testing::Test {
    testing_support::GameWorld t;
    AdConfig& config = AdConfig::GetInstance();
    const platform::Culture& culture = game::DeviceCulture(t.world);

    // Loads a parameter list with the irregular entries the getters must cope with: one without a
    // key, a key given twice, a number with spaces around it and a key without a value.
    void SetUp() override {
        AdSettings settings = AdSettings::FromJson(nlohmann::json::parse(R"({
            "ad_callback_logs": true,
            "backup_ids": ["x"],
            "parameters": [
                {"value": "keyless"},
                {"key": "retry_periods", "value": "3,,5"},
                {"key": "retry_periods", "value": "9"},
                {"key": "count", "value": " 12 "},
                {"key": "flag", "value": "TRUE"},
                {"key": "novalue"}
            ]})"));
        config.Init(settings);
    }
};

// The first entry with a key wins here, so "3,,5" is read and "9" is not, whereas a RemoteConfig
// document lets the last one win. Lists are split at commas and keep empty parts. A key without a
// value acts like an absent one, and "TRUE" read as a number gives the default 4.
TEST_F(AdConfigTest, GettersReadTheFirstEntryWithTheKey) {
    EXPECT_TRUE(config.Settings().ad_callback_logs);
    EXPECT_THAT(config.GetList("retry_periods", {"2", "4"}), ElementsAre("3", "", "5"));
    EXPECT_THAT(config.GetList("absent", {"2", "4", "8", "16"}), ElementsAre("2", "4", "8", "16"));
    EXPECT_THAT(config.GetList("novalue", {"2"}), ElementsAre("2"));
    EXPECT_EQ(config.Get("retry_periods", ""), "3,,5");
    EXPECT_EQ(config.Get("absent", "d"), "d");
    EXPECT_EQ(config.GetInt("count", 0, culture), 12);
    EXPECT_EQ(config.GetLong("count", 0, culture), 12);
    EXPECT_EQ(config.GetInt("flag", 4, culture), 4);
    EXPECT_TRUE(config.GetBool("flag", false));
    EXPECT_EQ(config.GetInt("novalue", 4, culture), 4);
}

// An empty optional leaves the earlier settings in force and does not clear them. "backup_ids" has
// to come out of ToJson just as it went in through FromJson.
TEST_F(AdConfigTest, InitWithoutSettingsChangesNothingAndUnknownMembersAreKept) {
    config.Init(std::nullopt);
    EXPECT_EQ(config.GetInt("count", 0, culture), 12);
    EXPECT_EQ(config.Settings().ToJson()["backup_ids"], nlohmann::json::array({"x"}));
}

}  // namespace
