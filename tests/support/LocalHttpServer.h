#pragma once

#include "server/HttpListener.h"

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

// Its headers are searched without case by Header(name).
using ReceivedRequest = server::HttpRequest;

// An HTTP server on 127.0.0.1, at a port it binds itself, for one test. Every
// POST is recorded as it arrives, and answered by its route:
//   /status/<n>  answers status n with the body "status <n>";
//   /redirect    answers 302 with a Location of /status/200;
//   /hold[/...]  waits until Release() (at most 10 s), then answers 200 "held";
//   any other    answers what SetAnswer gave for the path, else 404.
// Other methods are answered 404 unrecorded.
class LocalHttpServer {
public:
    LocalHttpServer();
    // Releases what is held, stops the server and joins its threads.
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
    struct Held {
        server::HttpListener::Reply reply;
        std::chrono::steady_clock::time_point until;
    };

    void Answer(server::HttpRequest& request, server::HttpListener::Reply reply);
    server::HttpAnswer Route(const server::HttpRequest& request);
    // Answers the held requests whose time is up, until the server goes.
    void Expire();
    // Takes every held request, or those whose time is up; under the lock.
    std::vector<Held> Take(bool all);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<ReceivedRequest> received_;
    std::map<std::string, std::pair<int, std::string>, std::less<>> answers_;
    std::vector<Held> held_;
    bool released_ = false;
    bool ending_ = false;
    int mostHeld_ = 0;
    std::thread expiry_;
    // Last, so that it stops before what its handler uses goes.
    server::HttpListener listener_;
};

// A loopback port nothing listens on: bound, noted and closed again.
int ClosedPort();

}  // namespace testing_support
