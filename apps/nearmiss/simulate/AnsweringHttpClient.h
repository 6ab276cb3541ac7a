#pragma once

#include "engine/MainThreadQueue.h"
#include "platform/HttpClient.h"

#include <cstdint>
#include <string>

namespace cli {

// An analytics service that is not there: every post is answered on the
// world's main-thread queue, so at the end of the frame that sent it, as a
// service on the same machine would be; the open request with the open
// answer given, the purchase check with one that bars nothing, the rest with
// success. Nothing leaves the process and no thread is started.
class AnsweringHttpClient : public platform::HttpClient {
public:
    AnsweringHttpClient(engine::MainThreadQueue& queue, std::string openAnswer);

    void Post(platform::HttpRequest request, platform::HttpCallback done) override;

    std::int64_t Posts() const { return posts_; }

private:
    engine::MainThreadQueue& queue_;
    std::string openAnswer_;
    std::int64_t posts_ = 0;
};

}  // namespace cli
