/*
 * Cuts an address down to its endpoint path; known endings are tried first, so a base address with
 * a path of its own is removed as well.
 */
#include "game/services/analytics/Endpoints.h"

namespace VelmoraSDK::Endpoints {

std::string_view EndpointOf(std::string_view url) {
    for (const std::string_view known :
         {kOpen, kGdpr, kEvent, kSession, kMonitoring, kTransaction, kAdRevenue, kIapStatus}) {
        if (url.ends_with(known)) return url.substr(url.size() - known.size());
    }
    const auto scheme = url.find("://");
    if (scheme == std::string_view::npos) return url;
    // Starts past "://", so the slash found ends the host.
    const auto path = url.find('/', scheme + 3);
    return path == std::string_view::npos ? std::string_view("/") : url.substr(path);
}

}  // namespace VelmoraSDK::Endpoints
