/*
 * Sends real HTTP requests over the loopback address to a running analytics service and checks
 * both the answer and what its store then holds. The fixture adds one known game and its secret to
 * the settings, starts the service, and points a blocking client at the port it got. A record
 * travels as text inside a JSON envelope, and the whole envelope is signed with HMAC-SHA256, so
 * the helpers build the body first and sign it last. The tests that count stored rows, duplicates
 * or rejections start their own service, because those totals build up for as long as a service
 * lives.
 */
#include "server/AnalyticsService.h"

#include "engine/Log.h"
#include "platform/HmacSha256.h"
#include "support/BlockingHttpClient.h"
#include "support/ReferenceService.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <numeric>
#include <optional>
#include <thread>
#include <vector>

namespace {

using nlohmann::json;
using ::testing::IsEmpty;

constexpr const char* kGame = "nearmiss-development";
constexpr const char* kSecret = "0123456789abcdef";

// The record goes in as a string, not as a nested object, so its quotes are escaped in the body
// and its exact text can be compared later. The fixed default session makes equal records give
// equal bodies, and so equal signatures.
std::string Envelope(const std::string& record, std::int64_t session = 1700000000000) {
    return json{{"data", record}, {"current_session_id", session}}.dump();
}

// The reference service that knows the one game, and a client of it.
class Service {
public:
    explicit Service(server::ServiceSettings settings = {})
        : reference_(WithGame(std::move(settings))), client_("127.0.0.1", reference_.Port()) {}

    // The answer, or none when the connection gave none.
    std::optional<testing_support::ClientAnswer> Post(
        const std::string& path, const std::string& body,
        std::optional<std::string> signature = std::nullopt, const std::string& game = kGame) {
        // Without a signature the right one is worked out from the body. An empty string is still
        // a given signature and is sent as it is, which is how a test sends a request without a
        // usable one.
        testing_support::HttpFields headers = {
            {"Authorization", signature.value_or(platform::HmacSha256(kSecret, body))},
            {"GameID", game}};
        return client_.Post(path, headers, body);
    }
    std::optional<testing_support::ClientAnswer> PostRecord(const std::string& path,
                                                            const json& record) {
        return Post(path, Envelope(record.dump()));
    }

    server::AnalyticsStore& Store() { return reference_.Store(); }
    int Port() const { return reference_.Port(); }
    testing_support::BlockingHttpClient& Client() { return client_; }

private:
    static server::ServiceSettings WithGame(server::ServiceSettings settings) {
        settings.secrets.emplace(kGame, kSecret);
        return settings;
    }

    // Must stay declared before the client: members are built in this order, and the client's
    // constructor needs the port of a service that already exists. On the way out the client goes
    // first.
    testing_support::ReferenceService reference_;
    testing_support::BlockingHttpClient client_;
};

TEST(AnalyticsServiceTest, StoresASignedEnvelopeWithItsRecord) {
    Service service;
    const std::string record = json{{"type", "Level_start"}, {"order", 4}, {"level", 2}}.dump();
    const std::string body = Envelope(record);
    auto answer = service.Post("/v2/event", body);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_TRUE(json::parse(answer->body).is_object());

    const auto stored = service.Store().Requests();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].request.endpoint, "/v2/event");
    EXPECT_EQ(stored[0].request.body, body);
    EXPECT_EQ(stored[0].request.record, record);
    EXPECT_EQ(stored[0].request.type, "Level_start");
    EXPECT_EQ(stored[0].request.order, 4);
    EXPECT_GT(stored[0].request.receivedMs, 0);
    // The signature is kept as it was received, and it covers the envelope, not the record inside
    // it.
    EXPECT_EQ(stored[0].request.authorization, platform::HmacSha256(kSecret, body));
}

TEST(AnalyticsServiceTest, EveryEndpointTakesEnvelopes) {
    Service service;
    for (std::string_view endpoint : server::kEndpoints) {
        // A one-pair list whose first element is a string becomes a JSON object, so this sends
        // {"type": "<endpoint>"} and not an array.
        auto answer = service.PostRecord(std::string(endpoint), {{"type", endpoint}});
        ASSERT_TRUE(answer) << endpoint;
        EXPECT_EQ(answer->status, 200) << endpoint;
    }
    // One request went to each endpoint, so the sizes agree only if each is counted under a name
    // of its own.
    EXPECT_EQ(service.Store().Counts().byEndpoint.size(), server::kEndpoints.size());
}

TEST(AnalyticsServiceTest, RefusesAndStoresNothingButTheReason) {
    struct Case {
        const char* name;
        std::string body;
        std::optional<std::string> signature;  // none: the right one
        std::string game;
        int status;
        const char* reason;
    };
    // This envelope is valid, so in the cases that use it only the game or the signature can be
    // the cause of the refusal. The malformed bodies further down carry a correct signature for
    // the same reason: what is refused there is their shape.
    const std::string good = Envelope(R"({"type":"x"})");
    const std::vector<Case> cases = {
        {"unknown game", good, std::nullopt, "another-game", 401, "unknown game id"},
        {"no game", good, std::nullopt, "", 401, "unknown game id"},
        {"other key", good, platform::HmacSha256("not the secret", good), kGame, 401,
         "bad signature"},
        {"other body", good, platform::HmacSha256(kSecret, good + " "), kGame, 401,
         "bad signature"},
        {"no signature", good, "", kGame, 401, "bad signature"},
        {"too large", Envelope(std::string(300, 'x')), std::nullopt, kGame, 400, "too large"},
        {"not json", "{\"data\":", std::nullopt, kGame, 400, "not an envelope"},
        {"a list", "[]", std::nullopt, kGame, 400, "not an envelope"},
        {"data not text", R"({"data":{},"current_session_id":1})", std::nullopt, kGame, 400,
         "not an envelope"},
        {"no session", R"({"data":"{}"})", std::nullopt, kGame, 400, "not an envelope"},
        {"session not whole", R"({"data":"{}","current_session_id":1.5})", std::nullopt, kGame, 400,
         "not an envelope"},
    };
    // The filler of 300 characters alone passes the limit of 256 bytes, while the other bodies
    // stay well below it and reach the checks they are meant for.
    Service service({.bodyLimit = 256});
    std::map<std::string, std::int64_t> reasons;
    for (const Case& c : cases) {
        // Only a case with no signature at all gets the right one. The "no signature" case holds
        // an empty string, which counts as a value and is sent unchanged.
        std::string signature = c.signature.value_or(platform::HmacSha256(kSecret, c.body));
        auto answer = service.Post("/v2/event", c.body, signature, c.game);
        ASSERT_TRUE(answer) << c.name;
        EXPECT_EQ(answer->status, c.status) << c.name;
        // The expected totals are tallied from the table itself: 2 for an unknown game, 3 for a
        // bad signature, 1 for too large and 5 for not an envelope. A new case needs no change
        // below the table.
        ++reasons[c.reason];
    }
    EXPECT_THAT(service.Store().Requests(), IsEmpty());
    EXPECT_EQ(service.Store().Counts().rejections, reasons);
}

TEST(AnalyticsServiceTest, ARecordSentAgainIsCountedAsADuplicate) {
    Service service;
    const std::string record = R"({"type":"Level_end","order":9})";
    // Sessions 1 and 2 give different bodies and signatures around the same record, so only a
    // comparison of the records can tell that the second is a copy.
    ASSERT_TRUE(service.Post("/v2/event", Envelope(record, 1)));
    // A retry travels in a later session's envelope.
    ASSERT_TRUE(service.Post("/v2/event", Envelope(record, 2)));
    ASSERT_TRUE(service.Post("/v2/event", Envelope(R"({"type":"Level_end","order":10})", 2)));

    const auto stored = service.Store().Requests();
    ASSERT_EQ(stored.size(), 3u);
    // The value is how many equal records came before: 0 for the first, 1 for its copy. The third
    // differs only in its order, 10 instead of 9, and so starts at 0 again.
    EXPECT_EQ(stored[0].duplicateOf, 0);
    EXPECT_EQ(stored[1].duplicateOf, 1);
    EXPECT_EQ(stored[2].duplicateOf, 0);
    EXPECT_EQ(service.Store().Counts().duplicates, 1);
}

// A game with no answer cached sends "hash": "", so an answer whose hash is
// empty or absent must always come, or that game never gets its settings.
TEST(AnalyticsServiceTest, TheOpenAnswerComesUnlessTheGameHasItsHash) {
    struct Case {
        std::string open;
        json record;
        int status;
    };
    const std::string tagged = R"({"hash":"h-2","settings":{"focus_interval":300}})";
    const std::vector<Case> cases = {
        {tagged, {{"type", "open"}}, 200},
        {tagged, {{"type", "open"}, {"hash", "h-1"}}, 200},
        {tagged, {{"type", "open"}, {"hash", ""}}, 200},
        {tagged, {{"type", "open"}, {"hash", "h-2"}}, 204},
        {R"({"hash":"","remote_config_json":"{}"})", {{"hash", ""}}, 200},
        {R"({"hash":"","remote_config_json":"{}"})", {{"type", "open"}}, 200},
        {"{}", {{"hash", ""}}, 200},
    };
    for (const Case& c : cases) {
        // A new service for each case carries the case's own open answer and keeps the accepted
        // count at 1.
        Service service({.openAnswer = c.open});
        auto answer = service.PostRecord("/v2/open", c.record);
        ASSERT_TRUE(answer) << c.open << " " << c.record;
        EXPECT_EQ(answer->status, c.status) << c.open << " " << c.record;
        EXPECT_EQ(answer->body, c.status == 200 ? c.open : "") << c.open << " " << c.record;
        // A 204 only spares the game an answer it already has. The request itself is accepted and
        // stored just like one answered with 200.
        EXPECT_EQ(service.Store().Counts().accepted, 1);
    }
}

TEST(AnalyticsServiceTest, ThePurchaseStatusIsTheConfiguredAnswer) {
    {
        Service service;
        auto answer = service.PostRecord("/v2/user/iap/status", {{"type", "iap"}});
        ASSERT_TRUE(answer);
        // Compared as parsed JSON, so spacing and key order in the default answer do not matter.
        // The configured answer below is compared as text, since it must come back unchanged.
        EXPECT_EQ(json::parse(answer->body),
                  json::parse(R"({"is_banned":false,"message":"","link":""})"));
    }
    const std::string banned = R"({"is_banned":true,"message":"no","link":"https://x"})";
    Service service({.iapAnswer = banned});
    auto answer = service.PostRecord("/v2/user/iap/status", {{"type", "iap"}});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, banned);
}

TEST(AnalyticsServiceTest, StatsCountEndpointsTypesDuplicatesAndRejections) {
    Service service;
    service.PostRecord("/v2/event", {{"type", "Level_start"}, {"order", 0}});
    service.PostRecord("/v2/event", {{"type", "Level_start"}, {"order", 0}});
    service.PostRecord("/v2/event", {{"type", "Level_end"}, {"order", 1}});
    service.PostRecord("/v2/session", {{"start_time", 5}});
    // The explicit signature does not match the body, so this request adds one rejection and is
    // missing from the accepted, endpoint and type counts.
    service.Post("/v2/event", Envelope("{}"), "f00d");

    auto answer = service.Client().Get("/stats");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    const json stats = json::parse(answer->body);
    // Three events and one session were accepted. The second Level_start repeats the first one's
    // record and is the single duplicate, yet it still counts under its endpoint and type.
    EXPECT_EQ(stats["accepted"], 4);
    EXPECT_EQ(stats["duplicates"], 1);
    EXPECT_EQ(stats["endpoints"], json::parse(R"({"/v2/event":3,"/v2/session":1})"));
    // The session record names no type, so it adds no entry here, and the types sum to 3 although
    // 4 requests were accepted.
    EXPECT_EQ(stats["types"], json::parse(R"({"Level_start":2,"Level_end":1})"));
    EXPECT_EQ(stats["rejections"], json::parse(R"({"bad signature":1})"));
    // The fault kinds are listed with zeros even when no faults were configured, so a reader of
    // the stats can rely on the keys.
    EXPECT_EQ(stats["faults"], json::parse(R"({"500":0,"drop":0,"delay":0})"));
    EXPECT_EQ(stats["connections"]["refused"], 0);
    EXPECT_EQ(stats["connections"]["timed_out"], 0);
}

TEST(AnalyticsServiceTest, WithATokenTheStatsNeedIt) {
    // The test keeps its own pointer to the capture while the service logs through a logger that
    // shares it, so the lines can be counted at the end.
    auto log = std::make_shared<engine::LogCapture>();
    Service service(
        {.statsToken = "t0ken", .log = std::make_shared<spdlog::logger>("service", log)});
    struct Case {
        const char* authorization;
        int status;
    };
    // No header, a token cut short, and the token without its scheme are refused before the right
    // one is sent. The accepted case has to stay last, because its answer is expected to report
    // the three refusals before it.
    for (const Case& c : {Case{nullptr, 401}, Case{"Bearer t0ke", 401}, Case{"t0ken", 401},
                          Case{"Bearer t0ken", 200}}) {
        testing_support::HttpFields headers;
        // A null pointer leaves the header out altogether, which differs from sending it empty.
        if (c.authorization) headers.emplace_back("Authorization", c.authorization);
        auto answer = service.Client().Get("/stats", headers);
        ASSERT_TRUE(answer) << c.authorization;
        EXPECT_EQ(answer->status, c.status) << c.authorization;
        if (c.status == 401)
            EXPECT_EQ(answer->Header("WWW-Authenticate"), "Bearer");
        else
            EXPECT_EQ(json::parse(answer->body)["stats_refused"], 3);
    }
    // Counted each, logged once: a client that keeps guessing does not fill the log.
    EXPECT_EQ(log->Count("GET /stats refused"), 1);
}

TEST(AnalyticsServiceTest, OtherPathsAndMethodsAreRefused) {
    Service service;
    // A known path asked with the wrong method gives 405, an unknown path 404. Neither counts as a
    // rejection in the store, as the last check shows.
    EXPECT_EQ(service.Client().Get("/v2/event")->status, 405);
    EXPECT_EQ(service.Client().Post("/stats", {}, "", "text/plain")->status, 405);
    EXPECT_EQ(service.Client().Get("/nothing")->status, 404);
    EXPECT_THAT(service.Store().Counts().rejections, IsEmpty());
}

TEST(AnalyticsServiceTest, ConcurrentPostsAreAllStoredAndCounted) {
    // Every client sends the same records, so each record is stored once per
    // client however the writes were grouped into transactions.
    constexpr int kClients = 8;
    constexpr int kRecords = 25;
    Service service;
    std::atomic<int> answered = 0;
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&] {
            // Each thread has a connection of its own, so the service really gets requests side by
            // side.
            testing_support::BlockingHttpClient client("127.0.0.1", service.Port());
            auto post = [&](const std::string& body, const std::string& signature) {
                return client.Post("/v2/event", {{"Authorization", signature}, {"GameID", kGame}},
                                   body);
            };
            for (int i = 0; i < kRecords; ++i) {
                // The body does not depend on the client, so the eight threads send the same 25
                // records, and each record arrives eight times.
                const std::string body = Envelope(json{{"type", "tick"}, {"order", i}}.dump());
                auto answer = post(body, platform::HmacSha256(kSecret, body));
                if (answer && answer->status == 200) ++answered;
            }
            post(Envelope("{}"), "f00d");
        });
    }
    // The threads use the test's locals by reference and raise the counter, so they must all have
    // ended before the totals are read.
    for (auto& client : clients) client.join();

    EXPECT_EQ(answered, kClients * kRecords);
    const server::StoreCounts counts = service.Store().Counts();
    EXPECT_EQ(counts.accepted, kClients * kRecords);
    // The first copy of a record is no duplicate, so 8 clients with 25 records give 200 accepted
    // and 7 * 25 = 175 duplicates.
    EXPECT_EQ(counts.duplicates, (kClients - 1) * kRecords);
    EXPECT_EQ(counts.rejections,
              (std::map<std::string, std::int64_t>{{"bad signature", kClients}}));
    std::map<std::string, std::vector<int>> copies;
    for (const auto& stored : service.Store().Requests())
        copies[stored.request.record].push_back(stored.duplicateOf);
    ASSERT_EQ(copies.size(), std::size_t{kRecords});
    std::vector<int> expected(kClients);
    std::iota(expected.begin(), expected.end(), 0);
    // However the threads interleave, the copies of one record must be numbered 0 to 7 in the
    // order the store returns them, with no number missing or used twice.
    for (const auto& [record, duplicateOf] : copies) EXPECT_EQ(duplicateOf, expected) << record;
}

// What each of a run of requests came back as: a status, or 0 for no answer.
std::vector<int> Outcomes(const std::string& faults, int count) {
    std::string error;
    server::ServiceSettings settings;
    // The text must be a valid fault description, since the parsed result is used directly.
    settings.faults = *server::ParseFaults(faults, error);
    Service service(settings);
    std::vector<int> outcomes;
    for (int i = 0; i < count; ++i) {
        auto answer = service.PostRecord("/v2/event", {{"type", "tick"}, {"order", i}});
        outcomes.push_back(answer ? answer->status : 0);
    }
    // Only requests answered with 200 may be stored: one that got a 500 or a dropped connection
    // must leave no row, or a client's retry would show up as a duplicate.
    const int answered = static_cast<int>(std::count(outcomes.begin(), outcomes.end(), 200));
    EXPECT_EQ(service.Store().Counts().accepted, answered);
    return outcomes;
}

TEST(AnalyticsServiceTest, InjectedFaultsKeepTheirSharesAndFollowTheSeed) {
    constexpr int kRequests = 200;
    const std::vector<int> first = Outcomes("500=0.2,drop=0.1,delay=0.05:2ms,seed=7", kRequests);
    auto share = [&](int status) {
        return std::count(first.begin(), first.end(), status) / double(kRequests);
    };
    // With 200 requests, the margins allow 24 to 56 answers of 500, 8 to 32 drops and 120 to 160
    // of 200. Delayed requests are still answered with 200, so that share is 1 - 0.2 - 0.1 = 0.7.
    EXPECT_NEAR(share(500), 0.2, 0.08);
    EXPECT_NEAR(share(0), 0.1, 0.06);
    EXPECT_NEAR(share(200), 0.7, 0.1);
    // Equal seeds must give the same outcome at each position, not just similar shares, so a
    // failing run can be repeated. Another seed must give another sequence.
    EXPECT_EQ(Outcomes("500=0.2,drop=0.1,delay=0.05:2ms,seed=7", kRequests), first);
    EXPECT_NE(Outcomes("500=0.2,drop=0.1,delay=0.05:2ms,seed=8", kRequests), first);
}

TEST(AnalyticsServiceTest, APortInUseIsAClearError) {
    Service first;
    std::string error;
    // Declared before the second service, which is built on it, so that it outlives that service.
    // The in-memory database leaves no file behind.
    auto store = server::AnalyticsStore::Open(":memory:", error);
    ASSERT_TRUE(store) << error;
    server::ServiceSettings settings;
    // The first service is still alive and holds this port, so the second cannot listen on it and
    // must report that through its return value and the error text.
    settings.port = first.Port();
    server::AnalyticsService second(*store, settings);
    EXPECT_FALSE(second.Start(error));
    EXPECT_THAT(error, ::testing::HasSubstr("cannot listen on 127.0.0.1 port"));
}

}  // namespace
