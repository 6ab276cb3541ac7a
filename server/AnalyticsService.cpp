#include "server/AnalyticsService.h"

#include "engine/ParseJson.h"
#include "platform/HmacSha256.h"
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

HttpAnswer Json(int status, std::string body) {
    return {.status = status, .body = std::move(body)};
}

HttpAnswer Error(int status, std::string_view reason) {
    return Json(status, json{{"error", reason}}.dump());
}

ServiceSettings WithLog(ServiceSettings settings) {
    if (!settings.log) settings.log = std::make_shared<spdlog::logger>("service");
    return settings;
}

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
          [this](HttpRequest& request) { return Answer(request); }, settings_.log) {
    // Held as a digest by the access check only.
    settings_.statsToken.clear();
    const engine::ParsedJson open = engine::ParseJson(settings_.openAnswer);
    if (open.document && open.document->is_object() && open.document->contains("hash"))
        openHash_ = (*open.document)["hash"].dump();
}

AnalyticsService::~AnalyticsService() { Stop(); }

bool AnalyticsService::Start(std::string& error) {
    if (!http_.Listen(settings_.bind, settings_.port, error)) return false;
    if (!http_.Loopback() && !statsAccess_.HasToken())
        settings_.log->warn("GET /stats is closed: {} reaches beyond loopback and no token is set",
                            settings_.bind);
    return true;
}

int AnalyticsService::Port() const { return http_.Port(); }

std::string AnalyticsService::BaseUrl() const { return http_.BaseUrl(); }

void AnalyticsService::Stop() { http_.Stop(); }

HttpAnswer AnalyticsService::Answer(HttpRequest& request) {
    for (std::string_view endpoint : kEndpoints)
        if (request.path == endpoint)
            return request.method == "POST" ? Post(endpoint, request) : Error(405, "not POST");
    if (request.path == "/stats")
        return request.method == "GET" ? ReadStats(request) : Error(405, "not GET");
    return Error(404, "no such path");
}

HttpAnswer AnalyticsService::Reject(int status, std::string_view reason) {
    std::string error;
    store_.CountRejection(reason, error);
    return Error(status, reason);
}

HttpAnswer AnalyticsService::Post(std::string_view endpoint, HttpRequest& request) {
    switch (draws_.Next()) {
        case Fault::Error:
            ++faults_.error;
            return Json(500, R"({"error":"injected fault"})");
        case Fault::Drop:
            ++faults_.drop;
            return {.drop = true};
        case Fault::Delay: {
            ++faults_.delay;
            HttpAnswer answer = Accept(endpoint, request);
            answer.hold = std::chrono::milliseconds(settings_.faults.delayMs);
            return answer;
        }
        case Fault::None:
            break;
    }
    return Accept(endpoint, request);
}

HttpAnswer AnalyticsService::Accept(std::string_view endpoint, HttpRequest& request) {
    if (request.body.size() > settings_.bodyLimit) return Reject(400, "too large");
    const std::string signature = request.Header("Authorization");
    auto secret = settings_.secrets.find(request.Header("GameID"));
    if (secret == settings_.secrets.end()) return Reject(401, "unknown game id");
    if (!SameText(signature, platform::HmacSha256(secret->second, request.body)))
        return Reject(401, "bad signature");
    const engine::ParsedJson envelope = engine::ParseJson(request.body);
    const json* document = envelope.document ? &*envelope.document : nullptr;
    if (!document || !document->is_object() || !document->contains("data") ||
        !(*document)["data"].is_string() || !document->contains("current_session_id") ||
        !(*document)["current_session_id"].is_number_integer())
        return Reject(400, "not an envelope");

    AcceptedRequest accepted{.endpoint = std::string(endpoint),
                             .body = std::move(request.body),
                             .record = (*document)["data"].get<std::string>(),
                             .receivedMs = NowMs(),
                             .authorization = signature};
    const engine::ParsedJson record = engine::ParseJson(accepted.record);
    const json* inner =
        record.document && record.document->is_object() ? &*record.document : nullptr;
    if (inner && inner->contains("type") && (*inner)["type"].is_string())
        accepted.type = (*inner)["type"].get<std::string>();
    if (inner && inner->contains("order") && (*inner)["order"].is_number_integer())
        accepted.order = (*inner)["order"].get<std::int64_t>();
    std::string error;
    if (!store_.Add(accepted, error)) return Error(500, error);

    if (endpoint == "/v2/open") {
        const bool same = !openHash_.empty() && inner && inner->contains("hash") &&
                          (*inner)["hash"].dump() == openHash_;
        if (same) return {.status = 204};
        return Json(200, settings_.openAnswer);
    }
    if (endpoint == "/v2/user/iap/status") return Json(200, settings_.iapAnswer);
    return Json(200, R"({"status":"ok"})");
}

HttpAnswer AnalyticsService::ReadStats(const HttpRequest& request) {
    switch (statsAccess_.Check(request.Header("Authorization"), http_.Loopback())) {
        case StatsAccess::Verdict::Allowed:
            return Json(200, Stats());
        case StatsAccess::Verdict::WrongToken:
            settings_.log->warn("GET /stats refused: no or a wrong token");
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

}  // namespace server
