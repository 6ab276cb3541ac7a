#pragma once

#include <string_view>

// Paths of the analytics service, each appended to its base address.
namespace VelmoraSDK::Endpoints {

inline constexpr std::string_view kGdpr = "/v2/gdpr";
inline constexpr std::string_view kEvent = "/v2/event";
inline constexpr std::string_view kSession = "/v2/session";
inline constexpr std::string_view kMonitoring = "/v2/monitoring";
inline constexpr std::string_view kAdRevenue = "/v2/adrevenue";
inline constexpr std::string_view kTransaction = "/v2/transaction";
// The start-up waits for its answer; sent at once, not queued.
inline constexpr std::string_view kOpen = "/v2/open";
// Sent at once, not queued: the purchase check waits for its answer.
inline constexpr std::string_view kIapStatus = "/v2/user/iap/status";

// The endpoint path of an address, so that a request saved by an earlier run
// goes to this run's service whatever address that run had: the known path
// the address ends with, else its path after the scheme and host ("/" for
// none). A text without a scheme is taken as a path already.
std::string_view EndpointOf(std::string_view url);

}  // namespace VelmoraSDK::Endpoints
