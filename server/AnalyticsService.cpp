#include "server/AnalyticsService.h"

#include "engine/ParseJson.h"
#include "platform/HmacSha256.h"
#include "server/LivePage.h"
#include "server/RecordFields.h"
#include "server/SameText.h"

#include <spdlog/logger.h>

#include <chrono>

namespace server {

namespace {

using nlohmann::json;

std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Whole seconds, rounded down: 1999 ms gives 1. Accept and Live both take their second from here,
// so the two sides count in the same unit.
std::int64_t NowSeconds() { return NowMs() / 1000; }

HttpAnswer Json(int status, std::string body) {
    return {.status = status, .body = std::move(body)};
}

HttpAnswer Error(int status, std::string_view reason) {
    return Json(status, json{{"error", reason}}.dump());
}

// The member's text, or none when it is absent or not text.
const std::string* TextMember(const json* object, const char* name) {
    if (!object || !object->is_object()) return nullptr;
    const auto member = object->find(name);
    return member != object->end() && member->is_string() ? &member->get_ref<const std::string&>()
                                                          : nullptr;
}

ServiceSettings WithLog(ServiceSettings settings) {
    if (!settings.log) settings.log = std::make_shared<spdlog::logger>("service");
    return settings;
}

// With the default limit of 1 << 20 (1048576) bytes this gives 4198400. A body between the two
// figures still reaches Accept and gets its counted 400.
HttpLimits WithBodyLimit(HttpLimits limits, std::size_t bodyLimit) {
    // Past the limit the body is refused anyway; this bounds what is read first.
    limits.bodyBytes = bodyLimit * 4 + 4096;
    return limits;
}

}  // namespace

AnalyticsService::AnalyticsService(AnalyticsStore& store, ServiceSettings settings)
    : store_(store),
      settings_(WithLog(std::move(settings))),
      statsAccess_(settings_.statsToken),
      draws_(settings_.faults),
      http_(
          WithBodyLimit(settings_.limits, settings_.bodyLimit),
          [this](HttpRequest& request, Reply reply) { Answer(request, std::move(reply)); },
          settings_.log) {
    // Held as a digest by the access check only.
    settings_.statsToken.clear();
    const engine::ParsedJson open = engine::ParseJson(settings_.openAnswer);
    if (const std::string* hash = TextMember(open.document ? &*open.document : nullptr, "hash"))
        openHash_ = *hash;
}

AnalyticsService::~AnalyticsService() { Stop(); }

bool AnalyticsService::Start(std::string& error) {
    if (!http_.Listen(settings_.bind, settings_.port, error)) return false;
    if (!http_.Loopback() && !statsAccess_.HasToken())
        settings_.log->warn(
            "GET /stats and /live are closed: {} reaches beyond loopback and no token is set",
            settings_.bind);
    return true;
}

int AnalyticsService::Port() const { return http_.Port(); }

std::string AnalyticsService::BaseUrl() const { return http_.BaseUrl(); }

void AnalyticsService::Stop() { http_.Stop(); }

void AnalyticsService::Answer(HttpRequest& request, Reply reply) {
    // The endpoint passed on is the view from kEndpoints, not the request's own path, so it stays
    // valid whatever happens to the request.
    for (std::string_view endpoint : kEndpoints)
        if (request.path == endpoint) {
            if (request.method != "POST") return reply(Error(405, "not POST"));
            return Post(endpoint, request, std::move(reply));
        }
    if (request.path == "/stats" || request.path == "/live" || request.path == "/") {
        if (request.method != "GET") return reply(Error(405, "not GET"));
        if (request.path == "/stats") return reply(ReadGuarded(request, &AnalyticsService::Stats));
        if (request.path == "/live") return reply(ReadGuarded(request, &AnalyticsService::Live));
        return reply({.body = std::string(LivePage()),
                      .contentType = "text/html; charset=utf-8",
                      .headers = LivePageHeaders()});
    }
    reply(Error(404, "no such path"));
}

// The reason is copied into the callback because the store may call it later from its own thread.
// The reply goes out whether or not the count could be written.
void AnalyticsService::Reject(int status, std::string_view reason, Reply reply) {
    store_.CountRejection(std::string(reason),
                          [status, reason = std::string(reason), reply = std::move(reply)](
                              bool, const std::string&) { reply(Error(status, reason)); });
}

void AnalyticsService::Post(std::string_view endpoint, HttpRequest& request, Reply reply) {
    // One fault is drawn for each POST to a known endpoint, before any check, so a badly signed
    // request can meet one too. Error and Drop end here: nothing is stored and no rejection is
    // counted.
    switch (draws_.Next()) {
        case Fault::Error:
            ++faults_.error;
            return reply(Json(500, R"({"error":"injected fault"})"));
        case Fault::Drop:
            ++faults_.drop;
            return reply({.drop = true});
        case Fault::Delay:
            ++faults_.delay;
            // The request is checked and stored without waiting; the delay only holds back the
            // successful answer.
            return Accept(endpoint, request, std::move(reply),
                          std::chrono::milliseconds(settings_.faults.delayMs));
        case Fault::None:
            break;
    }
    Accept(endpoint, request, std::move(reply), std::chrono::milliseconds(0));
}

void AnalyticsService::Accept(std::string_view endpoint, HttpRequest& request, Reply reply,
                              std::chrono::milliseconds hold) {
    if (request.body.size() > settings_.bodyLimit)
        return Reject(400, "too large", std::move(reply));
    const std::string signature = request.Header("Authorization");
    auto secret = settings_.secrets.find(request.Header("GameID"));
    if (secret == settings_.secrets.end()) return Reject(401, "unknown game id", std::move(reply));
    if (!SameText(signature, platform::HmacSha256(secret->second, request.body)))
        return Reject(401, "bad signature", std::move(reply));
    const engine::ParsedJson envelope = engine::ParseJson(request.body);
    const json* document = envelope.document ? &*envelope.document : nullptr;
    if (!document || !document->is_object() || !document->contains("data") ||
        !(*document)["data"].is_string() || !document->contains("current_session_id") ||
        !(*document)["current_session_id"].is_number_integer())
        return Reject(400, "not an envelope", std::move(reply));

    AcceptedRequest accepted{.endpoint = std::string(endpoint),
                             .body = std::move(request.body),
                             .record = (*document)["data"].get<std::string>(),
                             .receivedMs = NowMs(),
                             .authorization = signature};
    const engine::ParsedJson record = engine::ParseJson(accepted.record);
    const json* inner = record.document ? &*record.document : nullptr;
    if (inner) ReadRecordFields(*inner, accepted);

    // Made now, sent once the request is stored.
    HttpAnswer answer = Json(200, R"({"status":"ok"})");
    if (endpoint == "/v2/open") {
        const std::string* hash = TextMember(inner, "hash");
        const bool same = !openHash_.empty() && hash && *hash == openHash_;
        answer = same ? HttpAnswer{.status = 204} : Json(200, settings_.openAnswer);
    } else if (endpoint == "/v2/user/iap/status") {
        answer = Json(200, settings_.iapAnswer);
    }
    answer.hold = hold;
    store_.Add(std::move(accepted), [this, answer = std::move(answer), reply = std::move(reply)](
                                        bool stored, const std::string& error) mutable {
        // Before the reply: a stopping listener waits for the replies, not for this.
        if (stored) stored_.Add(NowSeconds());
        reply(stored ? std::move(answer) : Error(500, error));
    });
}

HttpAnswer AnalyticsService::ReadGuarded(const HttpRequest& request,
                                         std::string (AnalyticsService::*document)() const) {
    switch (statsAccess_.Check(request.Header("Authorization"), http_.Loopback())) {
        case StatsAccess::Verdict::Allowed: {
            HttpAnswer answer = Json(200, (this->*document)());
            answer.headers.emplace_back("Cache-Control", "no-store");
            return answer;
        }
        case StatsAccess::Verdict::WrongToken:
            if (const auto due = refusedReads_.Count(LogThrottle::Clock::now())) {
                if (due->total == 1)
                    settings_.log->warn(
                        "GET {} refused: no or a wrong token; more are counted in /stats "
                        "(\"stats_refused\") and logged once a minute",
                        request.path);
                else
                    settings_.log->warn(
                        "GET {} refused: no or a wrong token, {} times since the last such "
                        "line, {} in all",
                        request.path, due->sinceLastLine, due->total);
            }
            return {.status = 401,
                    .body = R"({"error":"the statistics need their token"})",
                    .headers = {{"WWW-Authenticate", "Bearer"}}};
        case StatsAccess::Verdict::Closed:
            break;
    }
    return Error(403, "the statistics are closed beyond loopback without a token");
}

std::string AnalyticsService::Stats() const {
    const StoreCounts counts = store_.Counts();
    const ConnectionCounts connections = http_.Counts();
    return json{{"accepted", counts.accepted},
                {"duplicates", counts.duplicates},
                {"endpoints", counts.byEndpoint},
                {"types", counts.byType},
                {"rejections", counts.rejections},
                {"stats_refused", refusedReads_.Total()},
                {"faults",
                 {{"500", faults_.error.load()},
                  {"drop", faults_.drop.load()},
                  {"delay", faults_.delay.load()}}},
                {"connections",
                 {{"open", connections.open},
                  {"refused", connections.refused},
                  {"timed_out", connections.timedOut},
                  {"oversized", connections.oversized}}}}
        .dump();
}

std::string AnalyticsService::Live() const {
    // Read once, so that the per-second counts and the document built from them share the same
    // present second.
    const std::int64_t now = NowSeconds();
    return LiveDocument(store_.Counts(), stored_.UpTo(now), now);
}

}  // namespace server
