#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace spdlog {
class logger;
}

namespace server {

// What one client may hold of the service, so that a few slow or greedy
// connections cannot keep others from being answered.
struct HttpLimits {
    // A connection's wait for the first byte of its next request.
    std::chrono::milliseconds idle{5000};
    // From a request's first byte to its last; the bytes' pace does not matter.
    std::chrono::milliseconds request{10000};
    // For the client to take an answer.
    std::chrono::milliseconds write{5000};
    // At a stop, how long answers still being made are waited for.
    std::chrono::milliseconds stopGrace{1000};
    std::size_t headerBytes = 16 * 1024;  // the request line and every header field
    std::size_t headerFields = 64;
    std::size_t bodyBytes = 4 << 20;
    // Connections open at once; one more is answered 503 and closed.
    std::size_t connections = 256;
    // The threads that read, answer and write; 0: max(8, cores - 1). Each
    // connection stays on one, and an answer being made holds up only the
    // other connections of its thread.
    int threads = 0;
};

struct HttpRequest {
    std::string method;
    std::string path;  // the target without its query
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The first header of that name in any case, "" when there is none.
    std::string Header(std::string_view name) const;
};

struct HttpAnswer {
    int status = 200;
    std::string body{};
    std::string contentType = "application/json";
    std::vector<std::pair<std::string, std::string>> headers{};
    // Sent this long after it was made, holding no thread meanwhile; at once
    // when the listener stops.
    std::chrono::milliseconds hold{0};
    // Close the connection without answering.
    bool drop = false;
};

// What the limits turned away, for the statistics.
struct ConnectionCounts {
    std::int64_t open = 0;
    std::int64_t refused = 0;    // over the connection cap
    std::int64_t timedOut = 0;   // a request, or the taking of an answer, past its deadline
    std::int64_t oversized = 0;  // headers or a body over their caps
};

// HTTP/1.1 over TCP within `HttpLimits`. Reading, writing and held answers
// wait on no thread, so a slow client holds nothing but its connection;
// each complete request is given to the handler on its connection's thread,
// and answered when the handler replies, from that thread or another. A body
// comes with its Content-Length: a chunked one is answered 411 unread.
// Boost.Beast on Asio because Debian's cpp-httplib 0.11 can bound none of
// these limits and libmicrohttpd has only an idle deadline.
class HttpListener {
public:
    // Answers a request; runs on several threads at once, and should be quick.
    using Handler = std::function<HttpAnswer(HttpRequest&)>;
    // Takes the answer to one request, once, from any thread; dropped without
    // an answer, it answers 500.
    using Reply = std::function<void(HttpAnswer)>;
    // Starts answering a request (which it may not keep) and hands `reply`
    // on, so that an answer that waits on other work holds up no thread.
    using ReplyingHandler = std::function<void(HttpRequest&, Reply reply)>;

    // `log` (none: silent) gets a line for every connection the limits end.
    HttpListener(HttpLimits limits, Handler handler, std::shared_ptr<spdlog::logger> log);
    HttpListener(HttpLimits limits, ReplyingHandler handler, std::shared_ptr<spdlog::logger> log);
    // Stops.
    ~HttpListener();
    HttpListener(const HttpListener&) = delete;
    HttpListener& operator=(const HttpListener&) = delete;

    // Listens on `address` (a name or a numeric IPv4 or IPv6 address); false
    // with a one-line `error` when it cannot.
    bool Listen(const std::string& address, int port, std::string& error);
    // Once listening: the bound port, "http://ADDRESS:PORT" (IPv6 in
    // brackets), and whether the address is a loopback one.
    int Port() const;
    std::string BaseUrl() const;
    bool Loopback() const;

    // Refuses new connections, closes those waiting for or reading a
    // request, lets answers in hand go out for up to the stop grace, then
    // closes the rest, joins every thread and waits for the replies the
    // handler still holds to be made or dropped; idempotent.
    void Stop();

    ConnectionCounts Counts() const;

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace server
