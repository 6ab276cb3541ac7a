#pragma once

#include "server/AnalyticsStore.h"
#include "server/Faults.h"
#include "server/HttpListener.h"
#include "server/LogThrottle.h"
#include "server/SecondCounts.h"
#include "server/StatsAccess.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace server {

// The paths the game posts its signed envelopes to.
inline constexpr std::array<std::string_view, 8> kEndpoints = {
    "/v2/open",       "/v2/gdpr",        "/v2/event",     "/v2/session",
    "/v2/monitoring", "/v2/transaction", "/v2/adrevenue", "/v2/user/iap/status"};

struct ServiceSettings {
    std::string bind = "127.0.0.1";
    int port = 0;  // 0: a free port, see Port()
    // Game id to its signing secret.
    std::map<std::string, std::string, std::less<>> secrets{};
    // A longer body is refused before its signature is checked.
    std::size_t bodyLimit = 1 << 20;
    std::string openAnswer = "{}";
    std::string iapAnswer = R"({"is_banned":false,"message":"","link":""})";
    Faults faults{};
    HttpLimits limits{};
    // What GET /stats needs in its "Authorization: Bearer" header; "" for
    // none, which closes it when `bind` reaches beyond loopback.
    std::string statsToken{};
    // Lines about the clients the limits turned away and the reads of the
    // statistics refused (the first, then one a minute); none: silent.
    std::shared_ptr<spdlog::logger> log{};
};

// Injected faults answered so far, for the statistics.
struct FaultCounts {
    std::atomic<std::int64_t> error{0}, drop{0}, delay{0};
};

// The analytics service the game talks to, over HTTP on its own threads.
// A POST to an endpoint is accepted when its "GameID" header names a known
// game, its "Authorization" header is the HMAC-SHA256 of the body keyed with
// that game's secret (64 lowercase hex digits) and the body is an envelope
// {"data": record text, "current_session_id": integer}; it is then stored and
// answered 200. Otherwise 401 (identity, signature) or 400 (size, shape), and
// only the reason is counted. GET /stats answers the counts as JSON, and
// GET /live what the page at GET / draws, to whoever `StatsAccess` lets read
// them; the page itself holds nothing and is served to anyone.
class AnalyticsService {
public:
    AnalyticsService(AnalyticsStore& store, ServiceSettings settings);
    // Stops.
    ~AnalyticsService();
    AnalyticsService(const AnalyticsService&) = delete;
    AnalyticsService& operator=(const AnalyticsService&) = delete;

    // Binds and starts serving; false with a one-line `error` when it cannot bind.
    bool Start(std::string& error);
    // The bound port once started, and "http://ADDRESS:PORT".
    int Port() const;
    std::string BaseUrl() const;
    // Answers the requests in hand, held ones at once, or closes them (see
    // `HttpListener::Stop`) and joins every thread; idempotent.
    void Stop();

    // The /stats and /live documents.
    std::string Stats() const;
    std::string Live() const;

private:
    using Reply = HttpListener::Reply;

    void Answer(HttpRequest& request, Reply reply);
    // Draws the request's fault, then accepts it unless the fault says otherwise.
    void Post(std::string_view endpoint, HttpRequest& request, Reply reply);
    // Checks and stores, and answers once the store has it, `hold` later.
    void Accept(std::string_view endpoint, HttpRequest& request, Reply reply,
                std::chrono::milliseconds hold);
    // Answers once the rejection is counted.
    void Reject(int status, std::string_view reason, Reply reply);
    // `document` to whoever may read the statistics.
    HttpAnswer ReadGuarded(const HttpRequest& request,
                           std::string (AnalyticsService::*document)() const);

    AnalyticsStore& store_;
    ServiceSettings settings_;
    // The open answer's "hash"; "" when it has none, and then it is always
    // answered, as a game with no answer cached sends "" too.
    std::string openHash_;
    StatsAccess statsAccess_;
    // Reads of the statistics refused for their token.
    LogThrottle refusedReads_;
    FaultDraws draws_;
    FaultCounts faults_;
    // The requests stored in each of the last seconds, for the live page.
    SecondCounts stored_{120};
    // Last, so that it stops before what its workers use goes.
    HttpListener http_;
};

}  // namespace server
