#include "server/AnalyticsService.h"

#include "engine/ParseJson.h"
#include "platform/HmacSha256.h"

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <filesystem>
#include <limits>

namespace server {

namespace {

using nlohmann::json;

// Without a branch on the first differing byte, the time taken does not tell
// a forger how much of its guess was right.
bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

int PortOf(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return -1;
}

// The server library keeps its sockets to itself; the connection of a request
// is the open socket with the request's two ports. Shut down, the library's
// answer fails to write and it closes the connection without one.
void DropConnection(const httplib::Request& request) {
    std::error_code code;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", code)) {
        int fd = -1;
        try {
            fd = std::stoi(entry.path().filename().string());
        } catch (const std::exception&) {
            continue;
        }
        sockaddr_storage local{}, peer{};
        socklen_t localLength = sizeof(local), peerLength = sizeof(peer);
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) != 0 ||
            ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0)
            continue;
        if (PortOf(local) == request.local_port && PortOf(peer) == request.remote_port) {
            ::shutdown(fd, SHUT_RDWR);
            return;
        }
    }
}

std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void AnswerJson(httplib::Response& answer, int status, const std::string& body) {
    answer.status = status;
    answer.set_content(body, "application/json");
}

}  // namespace

AnalyticsService::AnalyticsService(AnalyticsStore& store, ServiceSettings settings)
    : store_(store),
      settings_(std::move(settings)),
      draws_(settings_.faults),
      http_(std::make_unique<httplib::Server>()) {
    const engine::ParsedJson open = engine::ParseJson(settings_.openAnswer);
    if (open.document && open.document->is_object() && open.document->contains("hash"))
        openHash_ = (*open.document)["hash"].dump();
    // The library's default also shares the port with any later listener, so a
    // second service on a taken port would start and never hear a request.
    http_->set_socket_options([](socket_t socket) {
        int on = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    });
    // Answers are small; waiting to fill a segment would cost a round trip each.
    http_->set_tcp_nodelay(true);
    // The library's default closes a kept-alive connection after five
    // requests, so a steady stream of posts would reconnect every fifth one.
    http_->set_keep_alive_max_count(std::numeric_limits<int>::max());
    // Past the limit the body is refused anyway; this bounds what is read first.
    http_->set_payload_max_length(settings_.bodyLimit * 4 + 4096);
    for (std::string_view endpoint : kEndpoints) {
        http_->Post(std::string(endpoint),
                    [this, endpoint](const httplib::Request& request, httplib::Response& answer) {
                        Post(endpoint, request, answer);
                    });
    }
    http_->Get("/stats", [this](const httplib::Request&, httplib::Response& answer) {
        AnswerJson(answer, 200, Stats());
    });
}

AnalyticsService::~AnalyticsService() { Stop(); }

bool AnalyticsService::Start(std::string& error) {
    if (thread_.joinable()) return true;
    port_ = settings_.port == 0
                ? http_->bind_to_any_port(settings_.bind)
                : (http_->bind_to_port(settings_.bind, settings_.port) ? settings_.port : -1);
    if (port_ <= 0) {
        error = "cannot listen on " + settings_.bind + " port " + std::to_string(settings_.port);
        return false;
    }
    thread_ = std::thread([this] { http_->listen_after_bind(); });
    // A stop before the server runs does nothing, and the thread would wait
    // in accept for good.
    for (int i = 0; i < 5000 && !http_->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

int AnalyticsService::Port() const { return port_; }

void AnalyticsService::Stop() {
    if (!thread_.joinable()) return;
    http_->stop();
    thread_.join();
}

void AnalyticsService::Reject(httplib::Response& answer, int status, std::string_view reason) {
    std::string error;
    store_.CountRejection(reason, error);
    AnswerJson(answer, status, json{{"error", reason}}.dump());
}

void AnalyticsService::Post(std::string_view endpoint, const httplib::Request& request,
                            httplib::Response& answer) {
    switch (draws_.Next()) {
        case Fault::Error:
            ++faults_.error;
            AnswerJson(answer, 500, R"({"error":"injected fault"})");
            return;
        case Fault::Drop:
            ++faults_.drop;
            DropConnection(request);
            return;
        case Fault::Delay:
            ++faults_.delay;
            std::this_thread::sleep_for(std::chrono::milliseconds(settings_.faults.delayMs));
            break;
        case Fault::None:
            break;
    }
    if (request.body.size() > settings_.bodyLimit) return Reject(answer, 400, "too large");
    auto secret = settings_.secrets.find(request.get_header_value("GameID"));
    if (secret == settings_.secrets.end()) return Reject(answer, 401, "unknown game id");
    if (!SameText(request.get_header_value("Authorization"),
                  platform::HmacSha256(secret->second, request.body)))
        return Reject(answer, 401, "bad signature");
    const engine::ParsedJson envelope = engine::ParseJson(request.body);
    const json* document = envelope.document ? &*envelope.document : nullptr;
    if (!document || !document->is_object() || !document->contains("data") ||
        !(*document)["data"].is_string() || !document->contains("current_session_id") ||
        !(*document)["current_session_id"].is_number_integer())
        return Reject(answer, 400, "not an envelope");

    AcceptedRequest accepted{.endpoint = std::string(endpoint),
                             .body = request.body,
                             .record = (*document)["data"].get<std::string>(),
                             .receivedMs = NowMs(),
                             .authorization = request.get_header_value("Authorization")};
    const engine::ParsedJson record = engine::ParseJson(accepted.record);
    const json* inner =
        record.document && record.document->is_object() ? &*record.document : nullptr;
    if (inner && inner->contains("type") && (*inner)["type"].is_string())
        accepted.type = (*inner)["type"].get<std::string>();
    if (inner && inner->contains("order") && (*inner)["order"].is_number_integer())
        accepted.order = (*inner)["order"].get<std::int64_t>();
    std::string error;
    if (!store_.Add(accepted, error)) return AnswerJson(answer, 500, json{{"error", error}}.dump());

    if (endpoint == "/v2/open") {
        const bool same = !openHash_.empty() && inner && inner->contains("hash") &&
                          (*inner)["hash"].dump() == openHash_;
        if (same) {
            answer.status = 204;
            return;
        }
        return AnswerJson(answer, 200, settings_.openAnswer);
    }
    if (endpoint == "/v2/user/iap/status") return AnswerJson(answer, 200, settings_.iapAnswer);
    AnswerJson(answer, 200, R"({"status":"ok"})");
}

std::string AnalyticsService::Stats() const {
    const StoreCounts counts = store_.Counts();
    return json{{"accepted", counts.accepted},
                {"duplicates", counts.duplicates},
                {"endpoints", counts.byEndpoint},
                {"types", counts.byType},
                {"rejections", counts.rejections},
                {"faults",
                 {{"500", faults_.error.load()},
                  {"drop", faults_.drop.load()},
                  {"delay", faults_.delay.load()}}}}
        .dump();
}

}  // namespace server
