/*
 * Checks that simulate can send the records it plays to an analytics service without changing its
 * figures. A run without delivery is the reference: its figures.json must be matched byte for
 * byte, and the number of records is worked out from it. One test lets the command start the
 * service itself and reads the delivery counts from the JSON it prints; the other starts a service
 * in the test, with and without faults, and compares its store with the line the command prints.
 */
#include "apps/CommandTestSupport.h"

#include "platform/HmacSha256.h"
#include "server/AnalyticsService.h"
#include "support/RemoteDocument.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using nlohmann::json;
using testing_support::CommandRun;
using testing_support::ReadFile;
using testing_support::RunNearmiss;

// The folder and the reference figures are static, as gtest makes a new object for each test. Runs
// are kept apart by their folder name: "counted", "served" and "other".
class SimulateDeliveryTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new testing_support::TempDir;
        testing_support::WriteFile(*dir_ / "A.json", testing_support::RemoteDocument("A", {}));
    }
    static void TearDownTestSuite() {
        delete counted_;
        delete dir_;
    }

    static std::string Dir(std::string_view name) { return (*dir_ / name).string(); }
    // Three players of both profiles, three levels each, their figures in the folder `out`.
    static std::vector<std::string> Args(const std::string& out, std::vector<std::string> more) {
        // The seed and player options are the same for every caller, so the records made are the
        // same too and one reference count serves all the runs.
        std::vector<std::string> args = {"simulate",
                                         "--players",
                                         "3",
                                         "--levels",
                                         "3",
                                         "--profiles",
                                         "casual:50,perfect:50",
                                         "--seed",
                                         "5",
                                         "--jobs",
                                         "2",
                                         "--config",
                                         Dir("A.json"),
                                         "--out",
                                         Dir(out)};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
    // The run without delivery, whose figures the others are held to.
    static const std::string& CountedFigures() {
        // Played on first use and then kept as text, so that later comparisons cover the exact
        // bytes.
        if (!counted_) {
            const CommandRun run = RunNearmiss(Args("counted", {}));
            EXPECT_EQ(run.status, 0) << run.err;
            counted_ = new std::string(ReadFile(*dir_ / "counted" / "figures.json"));
        }
        return *counted_;
    }
    // The records the figures counted, over every document and player.
    static std::int64_t RecordsCounted(const json& figures) {
        // The figures hold an average, so multiplying by players and levels gets the total back:
        // 20 records per player per level, with 3 players and 3 levels, are 180.
        double records = 0;
        for (const json& document : figures["documents"]) {
            for (const json& group : document["groups"]) {
                // "all" already holds the players of each profile, so adding the other groups
                // would count them twice.
                if (group["profile"] != "all") continue;
                records += group["records_per_player_per_level"].get<double>() *
                           group["players"].get<double>() * figures["levels"].get<double>();
            }
        }
        // Rounds to the nearest integer, because an average multiplied back may land just under
        // the whole number and a plain cast would lose a record.
        return std::llround(records);
    }

    static inline testing_support::TempDir* dir_ = nullptr;
    static inline std::string* counted_ = nullptr;
};

// The service started here stores every record the figures counted, once,
// and the figures are those of the run that delivered nothing.
TEST_F(SimulateDeliveryTest, TheServiceStartedHereStoresEveryRecordTheFiguresCounted) {
    const CommandRun run = RunNearmiss(Args("served", {"--serve", "--json"}));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("listens on http://127.0.0.1:"), std::string::npos) << run.err;
    // Delivery must leave no trace in the file; its counts appear only in the JSON printed by
    // --json.
    EXPECT_EQ(ReadFile(*dir_ / "served" / "figures.json"), CountedFigures());

    const json shown = json::parse(run.out);
    ASSERT_TRUE(shown.contains("delivery")) << run.out;
    const json& delivery = shown["delivery"];
    const std::int64_t counted = RecordsCounted(json::parse(CountedFigures()));
    // With no records, every equality below would hold at zero and show nothing.
    ASSERT_GT(counted, 0);
    EXPECT_EQ(delivery["made"], counted);
    EXPECT_EQ(delivery["delivered"], counted);
    EXPECT_EQ(delivery["undelivered"], 0);
    EXPECT_EQ(delivery["service"]["accepted"], counted);
    EXPECT_EQ(delivery["service"]["duplicates"], 0);
    EXPECT_EQ(delivery["service"]["rejected"], 0);
    // Once "delivery" is taken out, what was printed must equal the reference, so that member is
    // the only addition.
    json figures = shown;
    figures.erase("delivery");
    EXPECT_EQ(figures, json::parse(CountedFigures()));
}

// Another service gets every record signed with the identity given, and the
// counts say what it took: all of it, or, when it fails some posts, what the
// retries before the players' worlds went brought it.
TEST_F(SimulateDeliveryTest, AnotherServiceGetsTheRecordsSignedAndTheCountsSayWhatItTook) {
    const std::string secret = "a-secret-only-that-service-knows";
    // The file ends in a newline that the secret does not have. The signature check below uses the
    // bare secret, so it passes only if the command drops the line end.
    testing_support::WriteFile(*dir_ / "other.key", secret + "\n");
    struct Case {
        const char* name;
        const char* faults;
    } cases[] = {{"a service that takes every post", ""},
                 {"a service that fails a third of them", "500=0.33,seed=3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new store for each case: the seed makes the same records again, and rows left from the
        // first case would hide what the failing service missed.
        testing_support::TempDir storeDir;
        std::string error;
        auto store = server::AnalyticsStore::Open(storeDir / "other.db", error);
        ASSERT_TRUE(store) << error;
        server::ServiceSettings settings;
        settings.secrets.emplace("other-game", secret);
        settings.faults = server::ParseFaults(c.faults, error).value();
        server::AnalyticsService service(*store, settings);
        ASSERT_TRUE(service.Start(error)) << error;

        // The address is given with a trailing slash, while the line expected below has none, so
        // the command has to remove it.
        const CommandRun run =
            RunNearmiss(Args("other", {"--analytics", service.BaseUrl() + "/", "--game-id",
                                       "other-game", "--game-secret-file", Dir("other.key")}));
        // Stopped before the store is read, so no post can still be changing the rows.
        service.Stop();
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(ReadFile(*dir_ / "other" / "figures.json"), CountedFigures());
        // The secret must not turn up in anything the command prints, on either stream.
        EXPECT_EQ(run.out.find(secret), std::string::npos);
        EXPECT_EQ(run.err.find(secret), std::string::npos);

        // A set, so a record stored more than once, as a retry may cause, counts as one delivered.
        std::set<std::string> records;
        for (const server::StoredRequest& row : store->Requests()) {
            EXPECT_NE(row.request.endpoint, "/v2/open");
            // The signature is computed again over the stored body, so a wrong secret or a body
            // changed after signing would show.
            EXPECT_EQ(row.request.authorization, platform::HmacSha256(secret, row.request.body));
            records.insert(row.request.record);
        }
        EXPECT_TRUE(store->Counts().rejections.empty());
        const std::int64_t counted = RecordsCounted(json::parse(CountedFigures()));
        const auto delivered = static_cast<std::int64_t>(records.size());
        // The counts must add up: 90 records made with 88 in the store read as 88 delivered and 2
        // undelivered.
        const std::string line = "delivery to " + service.BaseUrl() + ": " +
                                 std::to_string(counted) + " records made, " +
                                 std::to_string(delivered) + " delivered, " +
                                 std::to_string(counted - delivered) + " undelivered\n";
        EXPECT_NE(run.out.find(line), std::string::npos) << run.out;
        if (*c.faults == '\0') {
            EXPECT_EQ(delivered, counted);
        } else {
            // How many retries succeed is not fixed here, so the bound is loose: with a third of
            // the posts failing, more than half of the records must still arrive.
            EXPECT_GT(delivered, counted / 2);
        }
    }
}

}  // namespace
