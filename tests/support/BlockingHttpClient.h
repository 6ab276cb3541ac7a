#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testing_support {

using HttpFields = std::vector<std::pair<std::string, std::string>>;

struct ClientAnswer {
    int status = 0;
    std::string body;
    HttpFields headers;

    // The first header of that name in any case, "" when there is none.
    std::string Header(std::string_view name) const;
};

// One connection's worth of blocking HTTP/1.1 to a host, for tests and
// benchmarks: each call waits for its answer, and the connection is kept
// alive from one call to the next.
class BlockingHttpClient {
public:
    // `host` a name or a numeric IPv4 or IPv6 address; `timeout` bounds a
    // whole exchange, from connecting to the answer's last byte.
    BlockingHttpClient(const std::string& host, int port,
                       std::chrono::milliseconds connectTimeout = std::chrono::seconds(5),
                       std::chrono::milliseconds timeout = std::chrono::seconds(5));
    ~BlockingHttpClient();
    BlockingHttpClient(const BlockingHttpClient&) = delete;
    BlockingHttpClient& operator=(const BlockingHttpClient&) = delete;

    // None when no answer came: no connection, a timeout, a connection
    // closed without an answer.
    std::optional<ClientAnswer> Get(const std::string& path, const HttpFields& headers = {});
    std::optional<ClientAnswer> Post(const std::string& path, const HttpFields& headers,
                                     const std::string& body,
                                     const std::string& contentType = "application/json");

private:
    std::optional<ClientAnswer> Exchange(const std::string& path, const HttpFields& headers,
                                         const std::string* body);

    std::string base_;
    void* easy_;  // a CURL*, kept out of the includers' way
};

}  // namespace testing_support
