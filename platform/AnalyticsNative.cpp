#include "platform/AnalyticsNative.h"

#include <nlohmann/json.hpp>

namespace platform {

AnalyticsController::~AnalyticsController() = default;
AnalyticsNative::~AnalyticsNative() = default;

std::string FailureReport(std::string_view url, std::string_view body, std::int32_t tryCount,
                          std::int64_t lastTryTS, std::int64_t outboxId) {
    // Members in the order the SDK writes a request.
    const nlohmann::ordered_json request = {{"url", url},
                                            {"data", body},
                                            {"tryCount", tryCount},
                                            {"lastTryTS", lastTryTS},
                                            {"outboxId", outboxId}};
    // A body that is not UTF-8 still makes a report.
    return request.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace platform
