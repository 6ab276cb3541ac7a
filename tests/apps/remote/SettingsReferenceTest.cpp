/*
 * Holds the settings page and the example files under docs to what the program itself prints and
 * does. The tests run commands through RunNearmiss and compare their status and output with files
 * read from the source tree, so a changed setting, page or example fails here until both sides
 * agree. They share only the docs path and ReadFile, and can run in any order.
 */
#include "apps/CommandTestSupport.h"

#include "apps/nearmiss/common/OpenAnswer.h"

#include "game/state/RemoteSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using nlohmann::json;
using testing_support::RunNearmiss;

const std::filesystem::path kDocs = std::filesystem::path(NEARMISS_SOURCE_DIR) / "docs";

// A file that cannot be opened gives an empty string, not an error, so callers notice it only by
// what they then look for in the text.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SettingsReferenceTest, ThePageShowsWhatTheProgramPrints) {
    const auto run = RunNearmiss({"remote", "--keys"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string page = ReadFile(kDocs / "remote-settings.md");
    const std::string marker = "`nearmiss remote --keys`; a test holds the two the same. -->\n\n";
    const auto table = page.find(marker);
    // Stops here because npos plus the marker's length wraps round to a small offset, and the next
    // check would compare the wrong part of the page.
    ASSERT_NE(table, std::string::npos);
    // The comparison runs to the end of the page, byte for byte, so nothing may follow the table
    // there.
    EXPECT_EQ(page.substr(table + marker.size()), run.out)
        << "write it anew with: nearmiss remote --keys, after the marker of "
           "docs/remote-settings.md";
}

TEST(SettingsReferenceTest, EverySettingSaysWhatItChangesAndWhoReadsIt) {
    const auto run = RunNearmiss({"remote", "--keys", "--json"});
    ASSERT_EQ(run.status, 0);
    const json entries = json::parse(run.out);
    ASSERT_EQ(entries.size(), game::remote::kAll.size());
    for (const json& entry : entries) {
        SCOPED_TRACE(entry.dump());
        EXPECT_FALSE(entry["changes"].get<std::string>().empty());
        EXPECT_FALSE(entry["readBy"].get<std::string>().empty());
    }
    // Index 3 pins the order as well as the content: a setting added before the fourth moves this
    // entry.
    EXPECT_EQ(entries[3]["key"], "interstitialInterval");
    EXPECT_EQ(entries[3]["unit"], "seconds of game time");
    EXPECT_EQ(RunNearmiss({"remote", "--keys", "settings.json"}).status, 2);
}

TEST(SettingsReferenceTest, TheExamplesReadWithoutAWarning) {
    int examples = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kDocs / "examples")) {
        SCOPED_TRACE(entry.path().filename().string());
        ++examples;
        const auto run = RunNearmiss({"remote", "--json", entry.path().string()});
        EXPECT_EQ(run.status, 0) << run.out << run.err;
    }
    // An empty folder would pass the loop without checking a thing.
    EXPECT_GT(examples, 0);
}

TEST(SettingsReferenceTest, ThePlainFormReadsAsTheDocumentItIsWrappedInto) {
    const auto plain = RunNearmiss(
        {"remote", "--json", (kDocs / "examples" / "first-settings-plain.json").string()});
    const auto wire =
        RunNearmiss({"remote", "--json", (kDocs / "examples" / "first-settings.json").string()});
    ASSERT_EQ(plain.status, 0);
    ASSERT_EQ(wire.status, 0);
    const json plainReport = json::parse(plain.out);
    const json wireReport = json::parse(wire.out);
    EXPECT_EQ(plainReport["keys"], wireReport["keys"]);
    EXPECT_EQ(plainReport["tag"], "NO_TAG");
    EXPECT_FALSE(wireReport.contains("wrapped"));
    // Compared as text, so key order and spacing count. Keys and values pair up by position, and
    // each value is a string: the second key, interstitialInterval, has the second value, "60".
    EXPECT_EQ(
        plainReport["wrapped"],
        R"({"data":{"keys":["firstInterstitialLevel","interstitialInterval","isBannerActive"],)"
        R"("values":["3","60","True"]}})");
}

TEST(SettingsReferenceTest, PlayAndSimulateTakeThePlainFormAsTheDocument) {
    const std::string plainFile = (kDocs / "examples" / "first-settings-plain.json").string();
    const std::string wireFile = (kDocs / "examples" / "first-settings.json").string();
    const auto answer = cli::BuildOpenAnswer(ReadFile(plainFile), false);
    ASSERT_TRUE(std::holds_alternative<std::string>(answer));
    // Parsed twice because the answer is a JSON object whose remote_config_json is a string that
    // holds JSON again.
    const json settings = json::parse(
        json::parse(std::get<std::string>(answer))["remote_config_json"].get<std::string>());
    EXPECT_EQ(settings["data"]["values"], json::array({"3", "60", "True"}));

    const auto run =
        RunNearmiss({"simulate", "--players", "2", "--levels", "8", "--jobs", "1", "--config",
                     wireFile, "--config", plainFile, "--config", "-", "--json"},
                    "{}");
    ASSERT_EQ(run.status, 0) << run.err;
    const json documents = json::parse(run.out)["documents"];
    // The documents are read by position, in the order of the --config options: 0 is the wrapped
    // file, 1 the plain one and 2 the `{}` given for `-`.
    ASSERT_EQ(documents.size(), 3u);
    // Records of the untagged plain form are a few bytes shorter; the play is the same.
    const auto played = [](const json& document) {
        json groups = document["groups"];
        for (json& group : groups) group.erase("bytes_per_player_per_level");
        return groups;
    };
    EXPECT_EQ(played(documents[0]), played(documents[1]));
    // The empty plain form leaves the game's defaults, whose interstitials come sooner.
    const auto interstitials = [&](int document) {
        return documents[document]["groups"][0]["interstitials_per_player"].get<double>();
    };
    // The equality above would also hold if both files were ignored; this shows that the settings
    // reach the play.
    EXPECT_LT(interstitials(1), interstitials(2));
}

}  // namespace
