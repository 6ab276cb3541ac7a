/*
 * Stands in for the analytics service by choosing a canned answer from the end of the request's
 * URL.
 */
#include "apps/nearmiss/simulate/AnsweringHttpClient.h"

#include <string_view>
#include <utility>

namespace cli {

AnsweringHttpClient::AnsweringHttpClient(engine::MainThreadQueue& queue, std::string openAnswer)
    : queue_(queue), openAnswer_(std::move(openAnswer)) {}

void AnsweringHttpClient::Post(platform::HttpRequest request, platform::HttpCallback done) {
    ++posts_;
    const std::string_view url = request.url;
    platform::HttpResponse response;
    response.status = 200;
    response.body = R"({"status":"ok"})";
    if (url.ends_with("/v2/open")) {
        response.body = openAnswer_;
    } else if (url.ends_with("/v2/user/iap/status")) {
        response.body = R"({"is_banned":false,"message":"","link":""})";
    }
    // The response is moved into the queued task, so `done` runs from the queue and never inside
    // Post, where the caller may still be mid-update.
    queue_.Post([done = std::move(done), response = std::move(response)] { done(response); });
}

}  // namespace cli
