#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace testing_support {

struct ReceivedRequest {
    std::string method;
    std::string path;
    httplib::Headers headers;  // names compare without case
    std::string body;

    // The header's value, "" when absent.
    std::string Header(const std::string& name) const;
};

// An HTTP server on 127.0.0.1, at a port it binds itself, for one test. Every
// request to a route is recorded as it arrives. Routes:
//   /status/<n>  answers status n with the body "status <n>";
//   /redirect    answers 302 with a Location of /status/200;
//   /hold[/...]  waits until Release() (at most 10 s), then answers 200 "held";
//   any other    answers what SetAnswer gave for the path, else 404.
class LocalHttpServer {
public:
    LocalHttpServer();
    // Releases what is held, stops the server and joins its thread.
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    int Port() const;
    std::string Url(std::string_view path) const;
    std::vector<ReceivedRequest> Received() const;
    // Lets every held request, and every later one, through.
    void Release();
    // Waits until `count` requests are held at once; false after `limit`.
    bool WaitUntilHolding(int count, std::chrono::milliseconds limit = std::chrono::seconds(10));
    int MostHeldAtOnce() const;
    // What a later POST to `path` is answered with.
    void SetAnswer(std::string path, int status, std::string body);

private:
    void Record(const httplib::Request& request);

    httplib::Server server_;
    int port_ = -1;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<ReceivedRequest> received_;
    std::map<std::string, std::pair<int, std::string>, std::less<>> answers_;
    bool released_ = false;
    int holding_ = 0;
    int mostHeld_ = 0;
};

// A loopback port nothing listens on: bound, noted and closed again.
int ClosedPort();

}  // namespace testing_support
