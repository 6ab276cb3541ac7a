/*
 * Runs the play command in a fresh folder and holds what it says it made against what an analytics
 * store really kept. A run's JSON lines are reduced by Kind and Made to pairs of endpoint path and
 * record, and Stored brings database rows to the same form, so the two sides compare directly. The
 * tests cover the built-in service, another service with its own identity, an offline start and
 * the consent path. The run has to end before its database, key file or summary is looked at.
 */
#include "CommandTestSupport.h"

#include "apps/nearmiss/SecretFile.h"
#include "platform/HmacSha256.h"
#include "server/AnalyticsService.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::CommandRun;
using testing_support::RunNearmiss;

// Each test gets a new fixture and with it a new temporary folder, so no key, outbox or database
// carries over. The order of the two fields matters: data is built from dir, and members are
// initialised in the order they are declared.
struct PlayAnalyticsTest : ::testing::Test {
    testing_support::TempDir dir;
    fs::path data = dir / "data";

    CommandRun Play(std::vector<std::string> extra) {
        std::vector<std::string> args = {"play", "--fresh", "--json", "--data", data.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunNearmiss(args);
    }
    // Keeps the order of the output, which the scene checks rely on. Callers that take .at(0) get
    // an exception, and so a failed test, when no line of that kind was printed.
    static std::vector<nlohmann::json> Kind(const CommandRun& run, const std::string& kind) {
        std::vector<nlohmann::json> lines;
        for (auto& line : run.JsonLines())
            if (line["kind"] == kind) lines.push_back(std::move(line));
        return lines;
    }
    // Each record the run queued, by endpoint path and record.
    static std::vector<std::pair<std::string, nlohmann::json>> Made(const CommandRun& run) {
        std::vector<std::pair<std::string, nlohmann::json>> made;
        for (const auto& line : Kind(run, "analytics")) {
            const std::string url = line["url"];
            made.emplace_back(url.substr(url.find("/v2/")), line["record"]);
        }
        return made;
    }
    // Records are compared as parsed JSON, so the order of keys and the spacing in the stored text
    // don't count. A set also folds equal rows into one, so repeats don't show here; the summary's
    // duplicates figure is checked for them instead.
    static std::set<std::pair<std::string, nlohmann::json>> Stored(
        const std::vector<server::StoredRequest>& rows) {
        std::set<std::pair<std::string, nlohmann::json>> stored;
        for (const auto& row : rows)
            stored.emplace(row.request.endpoint, nlohmann::json::parse(row.request.record));
        return stored;
    }
    // A function that returns a value can't use ASSERT_TRUE, so a failed open is reported here and
    // null is returned. The caller has to assert on the result before using it.
    static std::unique_ptr<server::AnalyticsStore> OpenStore(const fs::path& file) {
        std::string error;
        auto store = server::AnalyticsStore::Open(file, error);
        EXPECT_TRUE(store) << error;
        return store;
    }
};

// Against the service inside the program: every record made is stored, every
// stored request is signed with the data folder's key, and the key is nowhere
// else: not in the stored rows, the output, the log or the folder's other files.
TEST_F(PlayAnalyticsTest, TheEmbeddedServiceStoresEveryRecordSignedAndTheSecretStaysInItsFile) {
    const CommandRun run = Play({"--levels", "3"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto made = Made(run);
    ASSERT_FALSE(made.empty());
    // Game time kept to real time while the start-up waited, so the answer came within its wait.
    int opens = 0;
    // Not all records need to have a type, so value() with an empty default passes over those
    // without one instead of throwing.
    for (const auto& [endpoint, record] : made) {
        if (record.value("type", "") != "open_request") continue;
        ++opens;
        EXPECT_EQ(record["key_int1"], "is_using_remote_config");
        EXPECT_EQ(record["value_int1"], 1);
    }
    EXPECT_EQ(opens, 1);

    auto store = OpenStore(data / "analytics.db");
    ASSERT_TRUE(store);
    const auto rows = store->Requests();
    const auto stored = Stored(rows);
    for (const auto& record : made)
        EXPECT_TRUE(stored.contains(record)) << record.first << " " << record.second.dump();
    // The first stored row must be an open request: its record has to be found under /v2/open.
    EXPECT_TRUE(stored.contains({"/v2/open", nlohmann::json::parse(rows.front().request.record)}));

    std::string error;
    const auto key = cli::ReadSecretFile(data / "velmora-development.key", error);
    ASSERT_TRUE(key) << error;
    // The signature is worked out again over the body exactly as stored. A body that was parsed
    // and written out anew could differ in its bytes and would no longer match.
    for (const auto& row : rows) {
        EXPECT_EQ(row.request.authorization, platform::HmacSha256(*key, row.request.body));
        for (const std::string* text : {&row.request.body, &row.request.record,
                                        &row.request.authorization, &row.request.endpoint})
            EXPECT_EQ(text->find(*key), std::string::npos) << row.request.endpoint;
    }
    EXPECT_EQ(run.out.find(*key), std::string::npos);
    EXPECT_EQ(run.err.find(*key), std::string::npos);
    // The walk takes in the database and whatever else the run left in subfolders. The key file is
    // passed over because it is the one place where the key has to be.
    for (const auto& entry : fs::recursive_directory_iterator(data)) {
        if (!entry.is_regular_file() || entry.path().filename() == "velmora-development.key")
            continue;
        EXPECT_EQ(testing_support::ReadFile(entry.path()).find(*key), std::string::npos)
            << entry.path();
    }

    const auto summary = Kind(run, "summary").at(0);
    EXPECT_EQ(summary["analytics_records"], made.size());
    EXPECT_EQ(summary["delivered"], made.size());
    EXPECT_EQ(summary["pending"], 0);
    EXPECT_EQ(summary["duplicates"], 0);
    // The delivery lines must split the records without loss or overlap: their made figures add up
    // to the number of analytics lines, whatever the number of deliveries.
    std::size_t inLines = 0;
    for (const auto& line : Kind(run, "delivery")) {
        EXPECT_EQ(line["delivered"], line["made"]) << line.dump();
        inLines += line["made"].get<std::size_t>();
    }
    EXPECT_EQ(inLines, made.size());
}

TEST_F(PlayAnalyticsTest, AnotherServiceGetsTheRecordsSignedWithTheGivenIdentity) {
    const std::string secret = "a-secret-only-the-other-service-knows";
    // The file ends in a newline that the service's setting lacks. The signatures agree, and the
    // rejections below stay empty, just when the reader drops that newline.
    testing_support::WriteFile(dir / "other.key", secret + "\n");
    auto store = OpenStore(dir / "other.db");
    ASSERT_TRUE(store);
    server::ServiceSettings settings;
    settings.secrets.emplace("other-game", secret);
    server::AnalyticsService service(*store, settings);
    std::string error;
    ASSERT_TRUE(service.Start(error)) << error;

    const CommandRun run = Play(
        {"--levels", "2", "--analytics", "http://127.0.0.1:" + std::to_string(service.Port()) + "/",
         "--game-id", "other-game", "--game-secret-file", (dir / "other.key").string()});
    // Stopped before the first assertion that can leave the test, and before the rows are read, so
    // that no request is still being taken while they are compared.
    service.Stop();
    ASSERT_EQ(run.status, 0) << run.err;
    const auto stored = Stored(store->Requests());
    const auto made = Made(run);
    ASSERT_FALSE(made.empty());
    for (const auto& record : made) EXPECT_TRUE(stored.contains(record)) << record.second.dump();
    EXPECT_TRUE(store->Counts().rejections.empty());
    EXPECT_EQ(store->Counts().byEndpoint["/v2/open"], 1);
    // With an address given, the built-in service must not have run, so its database isn't in the
    // data folder.
    EXPECT_FALSE(fs::exists(data / "analytics.db"));
    // What that service stored is its own to tell.
    const auto summary = Kind(run, "summary").at(0);
    EXPECT_TRUE(summary["delivered"].is_null());
    EXPECT_TRUE(summary["duplicates"].is_null());
    EXPECT_EQ(summary["pending"], 0);
}

// Offline the start waits out its five seconds, and every record stays in the outbox.
TEST_F(PlayAnalyticsTest, OfflineTheStartWaitsItsFiveSecondsAndTheRecordsWait) {
    const CommandRun run = Play({"--levels", "1", "--offline"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Stays empty until the duration is found, so a missing event fails with its own message and
    // isn't taken for a wait of zero.
    std::optional<double> waited;
    for (const auto& [endpoint, record] : Made(run)) {
        if (record.value("type", "") != "open_request") continue;
        // Names and values lie in numbered slots, and the duration may be in any of four:
        // key_double3 names what value_double3 holds.
        for (int slot = 1; slot <= 4; ++slot) {
            const std::string n = std::to_string(slot);
            if (record.value("key_double" + n, "") == "game_duration")
                waited = record["value_double" + n].get<double>();
        }
    }
    ASSERT_TRUE(waited) << "no open_request event with its game duration";
    // The event counts in milliseconds and the summary in seconds, so 5000.0 here and 5.0 below
    // are the same least wait.
    EXPECT_GE(*waited, 5000.0);
    const auto summary = Kind(run, "summary").at(0);
    EXPECT_GE(summary["game_seconds"].get<double>(), 5.0);
    EXPECT_EQ(summary["pending"], summary["analytics_records"]);
    EXPECT_TRUE(summary["delivered"].is_null());
    EXPECT_FALSE(fs::exists(data / "analytics.db"));
}

TEST_F(PlayAnalyticsTest, WithConsentTheAutopilotAcceptsAndTheGameGoesOn) {
    const CommandRun run = Play({"--levels", "1", "--consent"});
    ASSERT_EQ(run.status, 0) << run.err;
    int consents = 0;
    for (const auto& [endpoint, record] : Made(run)) {
        if (endpoint != "/v2/gdpr") continue;
        ++consents;
        EXPECT_EQ(record["gdpr_ad_consent"], true);
    }
    EXPECT_EQ(consents, 1);
    const auto scenes = Kind(run, "scene");
    // Asserted first because the next lines index into the list. The third scene shows that the
    // game went on after the first two, and the one level line that it was played.
    ASSERT_GE(scenes.size(), 3u);
    EXPECT_EQ(scenes[0]["build_index"], 0);
    EXPECT_EQ(scenes[1]["build_index"], 1);
    EXPECT_EQ(Kind(run, "level").size(), 1u);
    EXPECT_EQ(Kind(run, "summary").at(0)["delivered"], Made(run).size());
}

}  // namespace
