/*
 * Feeds settings documents to the `remote` command, mostly through standard input, and checks the
 * report it prints as JSON or as a table. A document the game can read ends with status 0, or 1 if
 * there are warnings; input that holds no document ends with status 2, one error line and no
 * output. The helpers run the command, parse its report and pick out one key or the list of
 * warnings, and most tests walk a table of documents with the expected result. The error cases
 * cover size, nesting and encoding as well as wrong types.
 */
#include "apps/CommandTestSupport.h"

#include "apps/nearmiss/common/DocumentFile.h"
#include "apps/nearmiss/remote/RemoteCommand.h"
#include "support/RemoteDocument.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using nlohmann::json;
using testing_support::RemoteDocument;
using testing_support::RunNearmiss;

// Entries joined by "*".
std::string Repeat(const std::string& entry, int times) {
    std::string out;
    // The separator goes before every entry but the first, so the count of entries is exact even
    // when they are empty: 25 empty entries become 24 stars.
    for (int i = 0; i < times; ++i) out += (i ? "*" : "") + entry;
    return out;
}

// The report of a document read from standard input.
json Report(const std::string& document, int expectedStatus) {
    // The "-" makes the command read the document given here as its standard input. The status is
    // only an EXPECT, so the report is parsed even if it differs; output that is not JSON then
    // throws and fails the test.
    auto run = RunNearmiss({"remote", "-", "--json"}, document);
    EXPECT_EQ(run.status, expectedStatus) << run.err;
    return json::parse(run.out);
}

// Gives the first entry with that name, or a JSON null if the report does not list the key.
json KeyOf(const json& report, const std::string& key) {
    for (const auto& entry : report["keys"]) {
        if (entry["key"] == key) return entry;
    }
    return nullptr;
}

// Puts the key in front of each message, as in "raceRewards: is empty". A warning about the
// document as a whole has a null key and stands without a prefix.
std::vector<std::string> Messages(const json& report) {
    std::vector<std::string> out;
    for (const auto& w : report["warnings"])
        out.push_back((w["key"].is_null() ? "" : w["key"].get<std::string>() + ": ") +
                      w["message"].get<std::string>());
    return out;
}

TEST(RemoteCommandTest, ReportsEveryKeyTheGameReadsWithItsGetterAndDefault) {
    // A document with a tag and no settings is legal: status 0, no warnings, and each key shows
    // its default.
    json report = Report(RemoteDocument("groupA", {}), 0);
    EXPECT_EQ(report["tag"], "groupA");
    std::vector<std::string> keys;
    for (const auto& entry : report["keys"]) keys.push_back(entry["key"]);
    // ElementsAre also checks the order, so a key that is added, dropped or moved in the report
    // has to be changed here too.
    EXPECT_THAT(keys, ::testing::ElementsAre(
                          "ablevelv1.7bc", "raceRewards", "firstInterstitialLevel",
                          "interstitialInterval", "isBannerActive", "iosReviewLevel",
                          "skinPackReorderv1.7", "packOfferInterval", "is_drd_test_mode"));
    // raw is null because the document does not name the key, and fallback is false: using the
    // default for an absent key is normal and not a failed read. This json type compares objects
    // without regard to member order.
    EXPECT_EQ(KeyOf(report, "interstitialInterval"), (json{{"key", "interstitialInterval"},
                                                           {"getter", "GetFloat"},
                                                           {"default", 0.0},
                                                           {"raw", nullptr},
                                                           {"value", 0.0},
                                                           {"fallback", false}}));
    // Get hands the text on without converting it, so its default and value are null, where the
    // typed getters have a number or false.
    EXPECT_EQ(KeyOf(report, "raceRewards"), (json{{"key", "raceRewards"},
                                                  {"getter", "Get"},
                                                  {"default", nullptr},
                                                  {"raw", nullptr},
                                                  {"value", nullptr},
                                                  {"fallback", false}}));
    EXPECT_TRUE(report["warnings"].empty());
}

TEST(RemoteCommandTest, ValuesAsTheGettersReadThem) {
    struct Case {
        std::string key, raw;
        json value;
        bool fallback;
    };
    // Spaces around a value are ignored, a sign is allowed and letter case does not matter for
    // booleans. "4.0" is no integer, and 2147483648 is one above the largest int, so both fall
    // back to 0. For floats the comma is skipped as a thousands mark, which turns "1,5" into 15,
    // and parentheses mean a negative number, which turns "(2)" into -2.
    const Case cases[] = {
        {"firstInterstitialLevel", " 42 ", 42, false},
        {"firstInterstitialLevel", "+5", 5, false},
        {"firstInterstitialLevel", "4.0", 0, true},
        {"firstInterstitialLevel", "", 0, true},
        {"firstInterstitialLevel", "2147483648", 0, true},
        {"isBannerActive", " TRUE ", true, false},
        {"isBannerActive", "false", false, false},
        {"isBannerActive", "1", false, true},
        {"isBannerActive", "yes", false, true},
        {"interstitialInterval", "2.5", 2.5, false},
        {"interstitialInterval", "1,5", 15.0, false},
        {"interstitialInterval", "(2)", -2.0, false},
        {"interstitialInterval", "1e3", 1000.0, false},
        {"interstitialInterval", "0.1", 0.1, false},
        {"interstitialInterval", "30s", 0.0, true},
    };
    for (const Case& c : cases) {
        // A comma in a number reads, with a warning.
        const bool warned = c.fallback || c.raw.find(',') != std::string::npos;
        // Status 1 is expected whenever there is something to warn about, and that includes a
        // value that was read successfully but contains a comma.
        json report = Report(RemoteDocument("T", {{c.key, c.raw}}), warned ? 1 : 0);
        json entry = KeyOf(report, c.key);
        EXPECT_EQ(entry["raw"], c.raw);
        // The comparison is exact. For "0.1" it holds because the float is written by its short
        // text; the same float widened to double and printed in full would not equal 0.1.
        EXPECT_EQ(entry["value"], c.value) << c.key << " \"" << c.raw << "\"";
        EXPECT_EQ(entry["fallback"], c.fallback) << c.key << " \"" << c.raw << "\"";
    }
}

TEST(RemoteCommandTest, Warnings) {
    // A document and the complete list of warnings it must cause. An empty list means that the
    // document is accepted without remark.
    struct Case {
        std::string document;
        std::vector<std::string> warnings;
    };
    // One full ladder of ten entries. With "*M5" added there are 11 entries, so ladder 0 is the
    // last full one and 1 entry is left over; two ladders and three more entries make 23, with
    // ladder 1 the last full one and 3 left over.
    const std::string tenL = "L1*L1*L1*L1*L1*L1*L1*L1*L1*L1";
    // With fewer than ten entries the last full ladder is 2 / 10 - 1 = -1, so the entry used is k
    // - 10: k = 10 gives entry 0 and k = 11 gives entry 1. The 25 empty entries cause 26 warnings
    // for one key, of which ten are written and 16 are summed up. Unknown keys are reported in
    // byte order, capitals first, and only where a similar known name can be suggested: two of the
    // seven keys in that case cause no warning.
    const Case cases[] = {
        {RemoteDocument("T", {{"interstitialInterval", "30s"}}),
         {"interstitialInterval: the text \"30s\" does not parse for GetFloat: the game uses the "
          "default 0"}},
        {RemoteDocument("T", {{"interstitialInterval", "3,5"}}),
         {"interstitialInterval: the text \"3,5\" reads as 35: a comma separates thousands "
          "there, and a decimal point is written \".\""}},
        {RemoteDocument("T", {{"firstInterstitialLevel", "1,000"}}),
         {"firstInterstitialLevel: the text \"1,000\" does not parse for GetInt: the game uses "
          "the default 0"}},
        {RemoteDocument("T", {{"interstitialInterval", "NaN"}}),
         {"interstitialInterval: the text \"NaN\" is not a finite number, which GetFloat "
          "refuses: the game uses the default 0"}},
        {RemoteDocument("T", {{"interstitialInterval", " -infinity"}}),
         {"interstitialInterval: the text \" -infinity\" is not a finite number, which GetFloat "
          "refuses: the game uses the default 0"}},
        {RemoteDocument("T", {{"raceRewards", tenL + "*M5"}}),
         {"raceRewards: has 11 entries, not a multiple of 10: the last 1 entry lies past the last "
          "full "
          "ladder (ladder 0) and are granted only to races won after 10 or more wins"}},
        {RemoteDocument("T", {{"raceRewards", tenL + "*" + tenL + "*M5*M6*M7"}}),
         {"raceRewards: has 23 entries, not a multiple of 10: the last 3 entries lie past the last "
          "full "
          "ladder (ladder 1) and are granted only to races won after 10 or more wins"}},
        {RemoteDocument("T", {{"raceRewards", "L3*M1300"}}),
         {"raceRewards: has 2 entries, fewer than 10: every level uses ladder -1, so the race won "
          "after k wins gets entry k - 10: nothing for k = 0 to 9, entries 0 to 1 for k = 10 to "
          "11"}},
        {RemoteDocument("T", {{"raceRewards", "M5"}}),
         {"raceRewards: has 1 entry, fewer than 10: every level uses ladder -1, so the race won "
          "after k wins gets entry k - 10: nothing for k = 0 to 9, entry 0 for k = 10"}},
        {RemoteDocument("T", {{"raceRewards", "X5*Mab*L*P0**L1*MNaN*L\u221E*\u00E91*L1"}}),
         {"raceRewards: entry 0 \"X5\" has the letter \"X\", not L, M or P: it grants nothing "
          "and keeps the layout's label",
          "raceRewards: entry 1 \"Mab\": the amount is not a finite number, so nothing is "
          "granted",
          "raceRewards: entry 2 \"L\": the amount is not a finite number, so nothing is granted",
          "raceRewards: entry 4 is empty: a race on that rung is granted nothing",
          "raceRewards: entry 6 \"MNaN\": the amount is not a finite number, so nothing is "
          "granted",
          "raceRewards: entry 7 \"L\u221E\": the amount is not a finite number, so nothing is "
          "granted",
          "raceRewards: entry 8 \"\u00E91\" has the letter \"\u00E9\", not L, M or P: it grants "
          "nothing and keeps the layout's label"}},
        {RemoteDocument("T", {{"raceRewards", ""}}),
         {"raceRewards: is empty: races grant from, and the results screen shows, the built-in "
          "schedule"}},
        {RemoteDocument("T", {{"raceRewards", Repeat("", 25)}}),
         {"raceRewards: has 25 entries, not a multiple of 10: the last 5 entries lie past the last "
          "full "
          "ladder (ladder 1) and are granted only to races won after 10 or more wins",
          "raceRewards: entry 0 is empty: a race on that rung is granted nothing",
          "raceRewards: entry 1 is empty: a race on that rung is granted nothing",
          "raceRewards: entry 2 is empty: a race on that rung is granted nothing",
          "raceRewards: entry 3 is empty: a race on that rung is granted nothing",
          "raceRewards: entry 4 is empty: a race on that rung is granted nothing",
          "raceRewards: entry 5 is empty: a race on that rung is granted nothing",
          "raceRewards: entry 6 is empty: a race on that rung is granted nothing",
          "raceRewards: entry 7 is empty: a race on that rung is granted nothing",
          "raceRewards: entry 8 is empty: a race on that rung is granted nothing",
          "raceRewards: ... and 16 more"}},
        {RemoteDocument("T", {{"skinPackReorderv1.7", "0*1*9*x*0*1*2*3*4"}}),
         {"skinPackReorderv1.7: entry 2 \"9\" is not a pack number from 1 to 8",
          "skinPackReorderv1.7: entry 3 \"x\" is not a decimal integer: the shop stops reading "
          "there and relabels no pack"}},
        {RemoteDocument("T", {{"skinPackReorderv1.7", "3*1*2*3*4*5*6*7*8"}}),
         {"skinPackReorderv1.7: entry 0 \"3\" is not the starting pack 0: node 0 keeps the "
          "scene's pack, but the shop passes pack 3 for it"}},
        {RemoteDocument("T", {{"skinPackReorderv1.7", "12*0*2*3*4*5*6*7*8"}}),
         {"skinPackReorderv1.7: entry 0 \"12\" is not a pack number from 0 to 8",
          "skinPackReorderv1.7: entry 1 \"0\" is not a pack number from 1 to 8"}},
        {RemoteDocument("T", {{"skinPackReorderv1.7", "0*1*2*3*4*5*6*7*8"}}), {}},
        // Against the nine nodes of the game's shop scene.
        {RemoteDocument("T", {{"skinPackReorderv1.7", "0*1*2"}}),
         {"skinPackReorderv1.7: has 3 entries, fewer than the shop's 9 nodes: positions 3 to 8 "
          "keep their scene's packs"}},
        {RemoteDocument("T", {{"skinPackReorderv1.7", "0*1*2*3*4*5*6*7"}}),
         {"skinPackReorderv1.7: has 8 entries, fewer than the shop's 9 nodes: position 8 keeps "
          "its scene's pack"}},
        {RemoteDocument("T", {{"skinPackReorderv1.7", "0*1*2*3*4*5*6*7*8*1"}}),
         {"skinPackReorderv1.7: has 10 entries, more than the shop's 9 nodes: those from "
          "position 9 on are not shown"}},
        {RemoteDocument("T", {{"skinPackReorderv1.7",
                               "0*1*2*3*4*5*6*7*8*1*2*3*4*5*6*7*8*1*2*3*4*5*6*7*8*1*2*3*4*5*6"}}),
         {"skinPackReorderv1.7: has 31 entries, more than the shop's 30 positions",
          "skinPackReorderv1.7: has 31 entries, more than the shop's 9 nodes: those from "
          "position 9 on are not shown"}},
        {RemoteDocument("T", {{"ablevelv1.7bc", "2"}}),
         {"ablevelv1.7bc: is 2, neither 0 nor 1: legal, but it routes with table B and the opening "
          "bound of table A"}},
        {RemoteDocument("T", {{"ablevelv1.7bc", "1"}}), {}},
        {RemoteDocument("T", {{"interstitialIntervall", "30"},
                              {"IsBannerActive", "True"},
                              {"myGraphSetting", "1"},
                              {"raceReward", ""},
                              {"raceRewards_v2", ""},
                              {"ISBANNERACTIVE", ""},
                              {"a\nraceRewards", ""}}),
         {"ISBANNERACTIVE: is not read by the game; did you mean \"isBannerActive\"?",
          "IsBannerActive: is not read by the game; did you mean \"isBannerActive\"?",
          "a\nraceRewards: is not read by the game; did you mean \"raceRewards\"?",
          "interstitialIntervall: is not read by the game; did you mean "
          "\"interstitialInterval\"?",
          "raceReward: is not read by the game; did you mean \"raceRewards\"?"}},
        {RemoteDocument("T", {{"iosReviewLevel", "3"}, {"iosReviewLevel", "4"}}),
         {"iosReviewLevel: is listed more than once: the last value wins"}},
        {R"({"tag":"T","data":{"keys":["iosReviewLevel","packOfferInterval"],"values":["3"]}})",
         {"packOfferInterval: has no value (\"values\" is shorter than \"keys\"): it and every key "
          "after it are not read"}},
        {R"({"tag":"T","data":{"keys":["iosReviewLevel"],"values":["3","4"]}})",
         {"\"values\" has 1 more entries than \"keys\": they belong to no key and are not read"}},
        {R"({"data":{"keys":["iosReviewLevel","packOfferInterval"],"values":["3",5]}})",
         {"packOfferInterval: its value is not a text: it and every key after it are not read"}},
        {R"({"data":{"keys":["iosReviewLevel",5],"values":["3","4"]}})",
         {"key 1 is not a text: it and every key after it are not read"}},
        // The store looks for the value before it looks at the key.
        {R"({"data":{"keys":["iosReviewLevel",5],"values":["3"]}})",
         {"key 1 has no value (\"values\" is shorter than \"keys\"): it and every key after it "
          "are not read"}},
        {RemoteDocument(std::string(1025, 'T'), {{"iosReviewLevel", "3"}}),
         {"\"tag\" has 1025 bytes, more than 1024: the game ignores it and tags its records "
          "\"NO_TAG\""}},
    };
    for (const Case& c : cases) {
        json report = Report(c.document, c.warnings.empty() ? 0 : 1);
        // Compares the whole list, so a missing, additional or reordered warning fails as well as
        // a changed text.
        EXPECT_EQ(Messages(report), c.warnings) << c.document;
    }
}

// Status 1 and no fallback go together here: the plain read succeeds with the empty text, and the
// warning is about what an empty schedule means for races. A key that is absent would show null
// instead.
TEST(RemoteCommandTest, AnEmptyTextIsATextForAPlainRead) {
    json entry = KeyOf(Report(RemoteDocument("T", {{"raceRewards", ""}}), 1), "raceRewards");
    EXPECT_EQ(entry["raw"], "");
    EXPECT_EQ(entry["value"], "");
    EXPECT_EQ(entry["fallback"], false);
}

// Keys and values are paired by position until one side runs out. The first pair is kept, so
// iosReviewLevel reads 3, while packOfferInterval has no partner and stays unset.
TEST(RemoteCommandTest, ShorterValuesStoreEveryPairButTheLast) {
    json report = Report(
        R"({"tag":"T","data":{"keys":["iosReviewLevel","packOfferInterval"],"values":["3"]}})", 1);
    EXPECT_EQ(KeyOf(report, "iosReviewLevel")["value"], 3);
    EXPECT_EQ(KeyOf(report, "packOfferInterval")["raw"], nullptr);
}

TEST(RemoteCommandTest, AnOpenAnswerIsReadThroughItsSettingsText) {
    // The settings document is put in as text, so the command has to parse twice: first the
    // answer, then the text inside it. The tag and the value expected below come from the inner
    // document.
    json answer = {
        {"user_id", "u1"},
        {"remote_config_json", RemoteDocument("fromServer", {{"packOfferInterval", "7"}})}};
    json report = Report(answer.dump(), 0);
    EXPECT_EQ(report["tag"], "fromServer");
    EXPECT_EQ(KeyOf(report, "packOfferInterval")["value"], 7);
    // Without the member the answer carries the empty document.
    EXPECT_EQ(Report(json{{"user_id", "u1"}}.dump(), 0)["tag"], "NO_TAG");
}

TEST(RemoteCommandTest, ReadableTableWithWarningsLast) {
    auto run = RunNearmiss({"remote", "-"}, RemoteDocument("T", {{"isBannerActive", "1"}}));
    EXPECT_EQ(run.status, 1);
    // Matches a piece of the row including its spaces, so it fixes the column widths along with
    // the getter, the default, the quoted raw text and the fallback note.
    EXPECT_NE(run.out.find("isBannerActive          GetBool   false    \"1\"                     "
                           "false  (fallback"),
              std::string::npos)
        << run.out;
    auto warnings = run.out.find("warnings:\n");
    ASSERT_NE(warnings, std::string::npos);
    // The 10 is the length of "warnings:" with its line break. Taking everything up to the end of
    // the output proves that nothing follows the warnings.
    EXPECT_EQ(run.out.substr(warnings + 10),
              "\"isBannerActive\" the text \"1\" does not parse for GetBool: the game uses the "
              "default false\n");
}

TEST(RemoteCommandTest, FilesThatHoldNoDocumentEndWithStatusTwo) {
    struct Case {
        std::string input;
        std::string error;
    };
    // Byte positions count from 1. In the first text the brace after the comma is byte 22, and for
    // an empty input the position is 1. For settings inside an open answer the position counts
    // within the inner text, so "{oops" fails at byte 2. Two rows hold settings as direct members
    // of the object, where a list or null is refused as a value.
    const Case cases[] = {
        {R"({"data": {"keys": [1,}})", "the file is not JSON: syntax error at byte 22"},
        {"", "the file is not JSON: syntax error at byte 1"},
        {"[1, 2]", "not a settings document: the text is not a JSON object"},
        {R"({"tag": "T"})", "not a settings document: it has no \"data\" object"},
        {R"({"data": [1]})", "not a settings document: it has no \"data\" object"},
        {R"({"data": {"keys": "a"}})", "not a settings document: \"data.keys\" is not a list"},
        {R"({"data": {"values": 1}})", "not a settings document: \"data.values\" is not a list"},
        {R"({"tag": 5, "data": {}})", "not a settings document: \"tag\" is not a text"},
        {R"({"remote_config_json": 5})", "the open answer's \"remote_config_json\" is not a text"},
        {R"({"interstitialInterval": [30]})",
         "the value of \"interstitialInterval\" is not a text, a number, true or false"},
        {R"({"isBannerActive": null})",
         "the value of \"isBannerActive\" is not a text, a number, true or false"},
        {R"({"remote_config_json": "{oops"})",
         "the open answer's \"remote_config_json\" is not JSON: syntax error at byte 2"},
    };
    for (const Case& c : cases) {
        auto run = RunNearmiss({"remote", "-"}, c.input);
        EXPECT_EQ(run.status, 2) << c.input;
        // A refused document leaves standard output empty, so no half-written report can be
        // mistaken for a result.
        EXPECT_TRUE(run.out.empty());
        EXPECT_NE(run.err.find("nearmiss: standard input: " + c.error), std::string::npos)
            << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    // Leaving out the document argument is an error too; standard input is read only when "-" asks
    // for it.
    EXPECT_EQ(RunNearmiss({"remote"}).status, 2);
}

TEST(RemoteCommandTest, FilesThatCannotBeReadOrAreTooLargeEndWithStatusTwo) {
    // One byte over the limit, so together with the last check of this test it pins down the exact
    // boundary.
    const std::string tooLarge(cli::kMaxDocumentBytes + 1, ' ');
    struct Case {
        std::vector<std::string> args;
        std::string input;
        std::string error;
    };
    // The line break in the second path has to appear as \n in the message, otherwise the error
    // would take two lines. /dev/zero has no end, so the limit must be applied while reading and
    // cannot rely on a file size known beforehand.
    const Case cases[] = {
        {{"remote", "/no/such/file.json"},
         "",
         "nearmiss: cannot read \"/no/such/file.json\": No such file or directory\n"},
        {{"remote", "/no/such\nfile.json"},
         "",
         "nearmiss: cannot read \"/no/such\\nfile.json\": No such file or directory\n"},
        {{"remote", ::testing::TempDir()},
         "",
         "nearmiss: cannot read \"" + ::testing::TempDir() + "\": it is a directory\n"},
        {{"remote", "/dev/zero"},
         "",
         "nearmiss: \"/dev/zero\" holds more than 1048576 bytes, far more than any settings "
         "document; it is not read\n"},
        {{"remote", "-"},
         tooLarge,
         "nearmiss: standard input holds more than 1048576 bytes, far more than any settings "
         "document; it is not read\n"},
    };
    for (const Case& c : cases) {
        auto run = RunNearmiss(c.args, c.input);
        EXPECT_EQ(run.status, 2) << c.args[1];
        // Compares the whole of standard error, so an additional line would fail here as well.
        EXPECT_EQ(run.err, c.error);
        EXPECT_TRUE(run.out.empty());
    }
    // Exactly at the limit the text is read (and here is not JSON).
    std::string atLimit = RemoteDocument("T", {});
    // Spaces after a JSON text are legal, so padding up to the limit changes the size and not the
    // meaning, and the document is accepted with status 0.
    atLimit.resize(cli::kMaxDocumentBytes, ' ');
    EXPECT_EQ(RunNearmiss({"remote", "-"}, atLimit).status, 0);
}

// Documents built to break the reader, as a fuzzer found them: each is refused
// with one line and status 2, or read, never a crash.
TEST(RemoteCommandTest, HostileDocumentsAreRefusedOnOneLine) {
    // Opened and closed correctly, so depth is the only thing wrong with it. The 65th bracket is
    // the first beyond 64 levels, which is why the error names byte 65, long before the end of the
    // text.
    const std::string deep = std::string(150'000, '[') + std::string(150'000, ']');
    // The 36 bytes before the brackets leave three levels open: the document, data and values. The
    // next 61 brackets reach level 64, and the 62nd goes beyond it at byte 36 + 62 = 98.
    const std::string deepValues = R"({"data":{"keys":["k"],"values":["1",)" +
                                   std::string(5'000, '[') + std::string(5'000, ']') + "]}}";
    struct Case {
        std::string input;
        std::string error;
    };
    // Some rows hold just a part of the message. The last input is a quote and 500000 letters with
    // no closing quote, 500001 bytes; the error quotes 40 of them and counts the other 499961. The
    // byte \xc3 starts a two-byte character, but a quote follows it, so it is ill-formed and is
    // shown escaped.
    const Case cases[] = {
        {R"({"data":{"keys":[],"values":[]},"x":1e400})",
         "the file is not JSON: a number is out of range (number overflow parsing \"1e400\")"},
        {R"({"data":{"keys":["k"],"values":[1e400]}})", "a number is out of range"},
        {deep, "the file is not JSON: nested deeper than 64 levels at byte 65"},
        {deepValues, "the file is not JSON: nested deeper than 64 levels at byte 98"},
        {json{{"remote_config_json", deepValues}}.dump(),
         "the open answer's \"remote_config_json\" is not JSON: nested deeper than 64 levels"},
        {json{{"remote_config_json", R"({"data":{},"n":-1e999})"}}.dump(),
         "the open answer's \"remote_config_json\" is not JSON: a number is out of range"},
        {"{\"data\":{\"keys\":[\"\xc3\"],\"values\":[\"1\"]}}",
         "ill-formed UTF-8 byte; last read: \"\\\"\\xc3\\\"\")"},
        {"\"" + std::string(500'000, 'x'), "(499961 more bytes)"},
    };
    for (const Case& c : cases) {
        // Runs each document in both output forms, since `--json` changes the report and must not
        // change how input is refused.
        for (bool asJson : {false, true}) {
            std::vector<std::string> args = {"remote", "-"};
            if (asJson) args.push_back("--json");
            auto run = RunNearmiss(args, c.input);
            // Prints just the start of the input on failure, as some of these documents are
            // hundreds of kilobytes long.
            EXPECT_EQ(run.status, 2) << c.input.substr(0, 60);
            EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
            // The message must stay short however large the input is, so it cannot repeat the text
            // that it refuses.
            EXPECT_LT(run.err.size(), 300u);
        }
    }
}

// Warnings quote whole characters, and what is written as JSON is valid UTF-8.
TEST(RemoteCommandTest, WarningsQuoteWholeCharactersAndKeepToOneLine) {
    // Each of the three values causes exactly one warning. The rewards have ten entries and the
    // pack order nine, so neither adds a warning about its length.
    const std::string document =
        RemoteDocument("T", {{"raceRewards", "\u00E91*L1*L1*L1*L1*L1*L1*L1*L1*L1"},
                             {"skinPackReorderv1.7", "0*1*2*3*4*5*6*7*\u00E9"},
                             {"isBannerActive", "tr\nue"}});
    auto run = RunNearmiss({"remote", "-", "--json"}, document);
    EXPECT_EQ(run.status, 1);
    // Parsing checks the encoding too: the library throws on ill-formed UTF-8, which is what a
    // two-byte character cut in half would leave in the output.
    json report = json::parse(run.out);
    EXPECT_EQ(Messages(report)[0],
              "raceRewards: entry 0 \"\u00E91\" has the letter \"\u00E9\", not L, M or P: it "
              "grants nothing and keeps the layout's label");

    auto table = RunNearmiss({"remote", "-"}, document);
    auto warnings = table.out.substr(table.out.find("warnings:\n") + 10);
    // Three warnings make three line breaks. The break inside "tr\nue" has to be written as an
    // escape, or a fourth would be counted.
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), '\n'), 3) << warnings;
    EXPECT_NE(warnings.find("\"isBannerActive\" the text \"tr\\nue\" does not parse for GetBool"),
              std::string::npos)
        << warnings;
}

TEST(RemoteCommandTest, TheTableStaysAlignedWhateverTheTextLength) {
    // 40 entries of two bytes and 39 stars make 119 bytes. The table shows the first 20 and counts
    // the remaining 99, which the last check of this test looks for.
    const std::string longText = Repeat("L1", 40);
    auto run =
        RunNearmiss({"remote", "-"},
                    RemoteDocument("T", {{"raceRewards", longText},
                                         {"isBannerActive", "True"},
                                         {"iosReviewLevel", "12345678901234567890123456789"}}));
    std::istringstream lines(run.out);
    std::string line;
    std::getline(lines, line);  // the tag
    std::getline(lines, line);  // the header
    // The header line decides where the value column begins; each row is then measured against it,
    // so the test does not depend on a fixed width.
    const std::size_t valueColumn = line.find("value");
    ASSERT_NE(valueColumn, std::string::npos);
    // Reads up to nine rows, one for each key of the report, and so stops before the warnings,
    // which follow other rules.
    for (int row = 0; row < 9 && std::getline(lines, line); ++row) {
        // An ASSERT, because the next lines index the row at this column and a shorter row would
        // be read past its end.
        ASSERT_GT(line.size(), valueColumn) << line;
        // The value must start exactly under its heading with two spaces in front. A raw text that
        // is too wide would push it to the right and leave other characters at these positions.
        EXPECT_NE(line[valueColumn], ' ') << line;
        EXPECT_EQ(line[valueColumn - 1], ' ') << line;
        EXPECT_EQ(line[valueColumn - 2], ' ') << line;
        EXPECT_LT(line.size(), 200u) << line;
    }
    EXPECT_NE(run.out.find("\"L1*L1*L1*L1*L1*L1*L1\"... (99 more bytes)"), std::string::npos)
        << run.out;
}

TEST(RemoteCommandTest, FloatsAreWrittenByTheirShortestText) {
    auto run = RunNearmiss({"remote", "-", "--json"},
                           RemoteDocument("T", {{"interstitialInterval", "0.126"}}));
    // Looks at the output text and not at the parsed value: 0.126 has no exact float, and widening
    // it to double before writing would show further digits. The default appears as 0, without a
    // decimal point.
    EXPECT_NE(run.out.find(R"("value":0.126})"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(R"("default":0,)"), std::string::npos) << run.out;
}

TEST(RemoteCommandTest, ReadsAFile) {
    std::string path = ::testing::TempDir() + "remote-document.json";
    // The stream is a temporary that is destroyed at the end of this statement, which writes and
    // closes the file before the command opens it.
    std::ofstream(path) << RemoteDocument("T", {{"ablevelv1.7bc", "1"}});
    auto run = RunNearmiss({"remote", path, "--json"});
    EXPECT_EQ(run.status, 0);
    // Goes through a path instead of standard input, and shows that the file's content reaches the
    // same report.
    EXPECT_EQ(KeyOf(json::parse(run.out), "ablevelv1.7bc")["value"], 1);
}

}  // namespace
