#include "apps/CommandTestSupport.h"

#include "apps/nearmiss/common/SecretFile.h"
#include "platform/DataFolder.h"
#include "platform/HmacSha256.h"
#include "server/AnalyticsService.h"
#include "support/LocalHttpServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::CommandRun;
using testing_support::RunNearmiss;

struct PlayAnalyticsTest : ::testing::Test {
    testing_support::TempDir dir;
    fs::path data = dir / "data";

    CommandRun Play(std::vector<std::string> extra) {
        std::vector<std::string> args = {"play", "--fresh", "--json", "--data", data.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunNearmiss(args);
    }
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
    static std::set<std::pair<std::string, nlohmann::json>> Stored(
        const std::vector<server::StoredRequest>& rows) {
        std::set<std::pair<std::string, nlohmann::json>> stored;
        for (const auto& row : rows)
            stored.emplace(row.request.endpoint, nlohmann::json::parse(row.request.record));
        return stored;
    }
    // Every file under the folder, with its bytes.
    static std::map<fs::path, std::string> Files(const fs::path& folder) {
        std::map<fs::path, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                files[entry.path()] = testing_support::ReadFile(entry.path());
        return files;
    }
    // Every post a run makes answered with `status`.
    static void AnswerEveryPost(testing_support::LocalHttpServer& server, int status) {
        for (const char* path : {"/v2/open", "/v2/event", "/v2/gdpr", "/v2/session",
                                 "/v2/monitoring", "/v2/adrevenue"})
            server.SetAnswer(path, status, "");
    }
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
    EXPECT_TRUE(stored.contains({"/v2/open", nlohmann::json::parse(rows.front().request.record)}));

    std::string error;
    const auto key = cli::ReadSecretFile(data / "velmora-development.key", error);
    ASSERT_TRUE(key) << error;
    for (const auto& row : rows) {
        EXPECT_EQ(row.request.authorization, platform::HmacSha256(*key, row.request.body));
        for (const std::string* text : {&row.request.body, &row.request.record,
                                        &row.request.authorization, &row.request.endpoint})
            EXPECT_EQ(text->find(*key), std::string::npos) << row.request.endpoint;
    }
    EXPECT_EQ(run.out.find(*key), std::string::npos);
    EXPECT_EQ(run.err.find(*key), std::string::npos);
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
    std::size_t inLines = 0;
    for (const auto& line : Kind(run, "delivery")) {
        EXPECT_EQ(line["delivered"], line["made"]) << line.dump();
        inLines += line["made"].get<std::size_t>();
    }
    EXPECT_EQ(inLines, made.size());
}

TEST_F(PlayAnalyticsTest, AnotherServiceGetsTheRecordsSignedWithTheGivenIdentity) {
    const std::string secret = "a-secret-only-the-other-service-knows";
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
    service.Stop();
    ASSERT_EQ(run.status, 0) << run.err;
    const auto stored = Stored(store->Requests());
    const auto made = Made(run);
    ASSERT_FALSE(made.empty());
    for (const auto& record : made) EXPECT_TRUE(stored.contains(record)) << record.second.dump();
    EXPECT_TRUE(store->Counts().rejections.empty());
    EXPECT_EQ(store->Counts().byEndpoint["/v2/open"], 1);
    EXPECT_FALSE(fs::exists(data / "analytics.db"));
    // What that service stored is its own to tell; what it accepted, its answers tell.
    const auto summary = Kind(run, "summary").at(0);
    EXPECT_EQ(summary["delivered"], made.size());
    EXPECT_TRUE(summary["duplicates"].is_null());
    EXPECT_EQ(summary["pending"], 0);
    EXPECT_EQ(summary["lost"], 0);
}

// A service that refuses every record for good (a wrong identity) ends the
// run with a status of its own, and the summary counts them refused.
TEST_F(PlayAnalyticsTest, AServiceThatRefusesEveryRecordEndsTheRunWithItsOwnStatus) {
    testing_support::LocalHttpServer refusing;
    AnswerEveryPost(refusing, 401);
    const CommandRun run = Play({"--levels", "1", "--analytics", refusing.Url("")});
    EXPECT_EQ(run.status, 5) << run.err;
    const auto summary = Kind(run, "summary").at(0);
    EXPECT_GT(summary["analytics_records"], 0);
    EXPECT_EQ(summary["refused"], summary["analytics_records"]);
    EXPECT_EQ(summary["delivered"], 0);
    EXPECT_EQ(summary["pending"], 0);
    for (const auto& line : Kind(run, "delivery")) EXPECT_EQ(line["refused"], line["made"]);
}

// Offline the start waits out its five seconds of game time, which nothing
// holds back to the machine's clock, and every record stays in the outbox.
TEST_F(PlayAnalyticsTest, OfflineTheStartWaitsItsFiveSecondsAndTheRecordsWait) {
    const CommandRun run = Play({"--levels", "1", "--offline"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::map<std::string, double> durations;
    for (const auto& [endpoint, record] : Made(run)) {
        if (record.value("type", "") != "open_request") continue;
        for (int slot = 1; slot <= 4; ++slot) {
            const std::string n = std::to_string(slot);
            if (record.contains("key_double" + n))
                durations[record["key_double" + n]] = record["value_double" + n].get<double>();
        }
    }
    ASSERT_TRUE(durations.contains("game_duration")) << "no open_request event with its durations";
    EXPECT_GE(durations["game_duration"], 5000.0);
    EXPECT_LT(durations["real_duration"], durations["game_duration"] / 2);
    const auto summary = Kind(run, "summary").at(0);
    EXPECT_GE(summary["game_seconds"].get<double>(), 5.0);
    EXPECT_EQ(summary["pending"], summary["analytics_records"]);
    EXPECT_EQ(summary["delivered"], 0);
    EXPECT_EQ(summary["lost"], 0);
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
    ASSERT_GE(scenes.size(), 3u);
    EXPECT_EQ(scenes[0]["build_index"], 0);
    EXPECT_EQ(scenes[1]["build_index"], 1);
    EXPECT_EQ(Kind(run, "level").size(), 1u);
    EXPECT_EQ(Kind(run, "summary").at(0)["delivered"], Made(run).size());
}

// What an offline run left goes to the next run's service, which listens on
// another port than any the offline run knew.
TEST_F(PlayAnalyticsTest, AnOfflineRunsRecordsGoToTheNextRunsService) {
    const CommandRun offline = Play({"--levels", "1", "--offline"});
    ASSERT_EQ(offline.status, 0) << offline.err;
    const auto left = Made(offline);
    ASSERT_FALSE(left.empty());
    const CommandRun next =
        RunNearmiss({"play", "--json", "--data", data.string(), "--levels", "1"});
    ASSERT_EQ(next.status, 0) << next.err;
    auto store = OpenStore(data / "analytics.db");
    ASSERT_TRUE(store);
    const auto stored = Stored(store->Requests());
    for (const auto& record : left) EXPECT_TRUE(stored.contains(record)) << record.second.dump();
    for (const auto& record : Made(next)) EXPECT_TRUE(stored.contains(record));
    EXPECT_EQ(Kind(next, "summary").at(0)["pending"], 0);
}

// When the service inside the program cannot start, the records wait in the
// outbox rather than go to whatever listens at the build's own address.
TEST_F(PlayAnalyticsTest, WithoutItsOwnServiceARunGoesOfflineAndSaysWhy) {
    struct Case {
        const char* name;
        std::function<void()> spoil;
        const char* why;
    } cases[] = {
        {"a key open to others",
         [&] {
             testing_support::WriteFile(data / "velmora-development.key", std::string(64, 'a'));
             fs::permissions(data / "velmora-development.key",
                             fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
         },
         "no analytics identity"},
        {"a database that cannot be opened", [&] { fs::create_directories(data / "analytics.db"); },
         "database cannot be opened"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(data);
        fs::create_directories(data);
        c.spoil();
        const CommandRun run =
            RunNearmiss({"play", "--json", "--data", data.string(), "--levels", "1"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.err.find("the analytics service cannot start"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.why), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        const auto made = Kind(run, "analytics");
        ASSERT_FALSE(made.empty());
        for (const auto& line : made)
            EXPECT_FALSE(line["url"].get<std::string>().starts_with("http://127.0.0.1:8080/"));
        const auto summary = Kind(run, "summary").at(0);
        EXPECT_EQ(summary["pending"], summary["analytics_records"]);
    }
}

// A service database nothing can read is set aside, and the run's own service starts anew.
TEST_F(PlayAnalyticsTest, AnUnreadableServiceDatabaseIsSetAsideAndANewOneStarted) {
    fs::create_directories(data);
    testing_support::WriteFile(data / "analytics.db", std::string(4096, 'x'));
    const CommandRun run =
        RunNearmiss({"play", "--json", "--data", data.string(), "--levels", "1"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(testing_support::ReadFile(data / "analytics.db.corrupt-1"), std::string(4096, 'x'));
    const auto summary = Kind(run, "summary").at(0);
    EXPECT_EQ(summary["delivered"], summary["analytics_records"]);
}

// A second run on a folder another process holds reads what is stored there
// and writes nothing: no file in it changes by a byte. Its records live in
// its memory only, and it says so: they are lost at its end.
TEST_F(PlayAnalyticsTest, ASecondRunOnAFolderInUseChangesNothingInIt) {
    ASSERT_EQ(Play({"--levels", "2"}).status, 0);
    const auto before = Files(data);
    ASSERT_TRUE(before.contains(data / "analytics.db"));
    platform::DataFolder owner(data, std::make_shared<spdlog::logger>("owner"));
    ASSERT_TRUE(owner.Writable());
    const CommandRun second =
        RunNearmiss({"play", "--json", "--data", data.string(), "--levels", "2"});
    EXPECT_EQ(second.status, 4) << second.err;
    EXPECT_NE(second.err.find("running offline, records are kept in memory for this run only and "
                              "lost at its end"),
              std::string::npos)
        << second.err;
    EXPECT_EQ(Kind(second, "level").size(), 2u);
    const auto summary = Kind(second, "summary").at(0);
    EXPECT_EQ(summary["lost"], summary["analytics_records"]);
    EXPECT_EQ(summary["pending"], 0);
    EXPECT_EQ(Files(data), before);
}

// On a full disk the outbox refuses every commit: what the run made is lost
// at its end, counted so and with its own status; and the saved list, whose
// requests have nowhere else to go, stays as it was for a later run.
TEST_F(PlayAnalyticsTest, OnAFullDiskTheRunCountsItsLossAndKeepsTheSavedList) {
    ASSERT_EQ(Play({"--levels", "1"}).status, 0);
    const std::string listed =
        R"({"queue":[{"url":"/v2/event","data":"{\"type\":\"listed\"}","tryCount":1,"lastTryTS":5}]})";
    testing_support::WriteFile(data / "VELMORA_DATA_QUEUE_", listed);
    const CommandRun full = testing_support::ChildRun({"play", "--json", "--data", data.string(),
                                                       "--levels", "1", "--offline"},
                                                      [] {
                                                          // A file size limit fails writes the way
                                                          // a full disk does: no file grows.
                                                          ::signal(SIGXFSZ, SIG_IGN);
                                                          rlimit none{};
                                                          ::getrlimit(RLIMIT_FSIZE, &none);
                                                          none.rlim_cur = 0;
                                                          ::setrlimit(RLIMIT_FSIZE, &none);
                                                      })
                                .Wait();
    EXPECT_EQ(full.status, 4) << full.out;
    const auto summary = Kind(full, "summary").at(0);
    EXPECT_GT(summary["analytics_records"], 0);
    EXPECT_EQ(summary["lost"], summary["analytics_records"]);
    EXPECT_EQ(summary["pending"], 0);
    EXPECT_EQ(testing_support::ReadFile(data / "VELMORA_DATA_QUEUE_"), listed);

    const CommandRun freed =
        RunNearmiss({"play", "--json", "--data", data.string(), "--levels", "1"});
    ASSERT_EQ(freed.status, 0) << freed.err;
    auto store = OpenStore(data / "analytics.db");
    ASSERT_TRUE(store);
    int found = 0;
    for (const auto& row : store->Requests()) found += row.request.type == "listed" ? 1 : 0;
    EXPECT_EQ(found, 1) << "the saved list's request reaches the next run's service";
}

// However fast the frames go, a failed post waits its back-off in the
// machine's seconds, as on a phone: a short run tries each record about once.
TEST_F(PlayAnalyticsTest, RetriesWaitTheirBackOffOnTheMachinesClock) {
    testing_support::LocalHttpServer failing;
    AnswerEveryPost(failing, 500);
    const CommandRun run = Play({"--levels", "10", "--analytics", failing.Url("")});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::size_t made = Made(run).size();
    ASSERT_GT(made, 20u);
    const auto received = failing.Received();
    const auto posts = std::count_if(received.begin(), received.end(), [](const auto& request) {
        return request.path != "/v2/open";
    });
    EXPECT_LE(static_cast<std::size_t>(posts), 2 * made) << "for " << made << " records";
}

}  // namespace
