#pragma once

#include <spdlog/logger.h>

#include <cstddef>
#include <memory>
#include <thread>

#include "engine/MainThreadQueue.h"
#include "engine/ThreadedService.h"
#include "platform/HttpClient.h"

namespace platform {

struct CurlHttpClientOptions {
    double connectTimeoutSeconds = 3.0;
    // From the start of the transfer to the last byte of the answer.
    double totalTimeoutSeconds = 10.0;
    // Transfers in flight at once; later posts wait their turn in order.
    int transfersAtOnce = 4;
    // How long Shutdown lets the transfers in flight finish; 0: not at all.
    double shutdownWaitSeconds = 2.0;
    // A longer answer is cut off and the attempt fails.
    std::size_t maxAnswerBytes = std::size_t(1) << 20;
};

// The desktop HTTP client: one background thread drives every transfer through
// one libcurl multi handle and hands the results to the world's main-thread
// queue. Only http and https; redirects are not followed, proxies are not
// used, no signal is raised.
//
// Two ways to end: Shutdown, for a world that quits, lets the transfers in
// flight finish for a while and reports what is left as ShutDown before it
// returns, so the callers can keep it; Stop, for a world that dies, ends
// everything at once and calls nobody back that posted before it. Provided to the world whose queue
// it posts to, it is stopped by that world; otherwise it must go first.
class CurlHttpClient : public HttpClient, public engine::ThreadedService {
public:
    using Options = CurlHttpClientOptions;

    CurlHttpClient(engine::MainThreadQueue& mainThread, std::shared_ptr<spdlog::logger> logger,
                   Options options = {});
    ~CurlHttpClient() override;

    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    // After a shutdown or Stop every post fails as ShutDown, in a frame.
    void Post(HttpRequest request, HttpCallback done) override;
    // On the main thread. Waits up to shutdownWaitSeconds for the transfers in
    // flight, fails those still running and those waiting their turn, and runs
    // every callback still owed before it returns. A second call does nothing.
    void Shutdown();
    // On the main thread, before Shutdown: the wait it is to allow, for a
    // host that learns only once running that nothing can answer.
    void SetShutdownWait(double seconds);
    void Stop() override;

private:
    // What the thread shares with the main thread; the queue's tasks hold it weakly.
    struct Core;

    std::shared_ptr<Core> core_;
    std::thread thread_;
};

}  // namespace platform
