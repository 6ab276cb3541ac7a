#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

struct HttpHeader {
    std::string name;
    std::string value;
};

struct HttpRequest {
    std::string url;  // http or https only
    // Names are header tokens; values hold no line break. A request with any
    // other header is not sent and fails as Invalid.
    std::vector<HttpHeader> headers;
    std::string body;
};

// Why an attempt brought no answer.
enum class HttpFailure {
    None,      // the server answered, whatever the status
    Refused,   // nothing accepted the connection (refused, unreachable)
    TimedOut,  // no connection or no whole answer within the client's limits
    ShutDown,  // the client shut down first
    Invalid,   // the request cannot be sent as given (scheme, address, header)
    Other,     // anything else (unknown host, TLS, a broken connection, an answer too large)
};

struct HttpResponse {
    int status = 0;  // 0 without an answer
    std::string body;
    HttpFailure failure = HttpFailure::None;
    // What went wrong, for a log line; empty with an answer.
    std::string error;

    bool Answered() const { return failure == HttpFailure::None; }
    bool Succeeded() const { return Answered() && status >= 200 && status < 300; }
};

using HttpCallback = std::function<void(const HttpResponse&)>;

// JSON POSTs and their answers. Used from the main thread only.
class HttpClient {
public:
    virtual ~HttpClient();

    // Sends the body to the url with the headers, in the background; returns
    // at once. `done` runs exactly once, on the main thread: during a frame,
    // through the world's main-thread queue, or inside the client's shutdown.
    // It never runs once the world is being torn down.
    virtual void Post(HttpRequest request, HttpCallback done) = 0;
};

}  // namespace platform
