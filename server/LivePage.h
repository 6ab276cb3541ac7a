#pragma once

#include "server/AnalyticsStore.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace server {

// GET /: one page that holds no data and loads nothing from elsewhere. Its
// script reads the figures from GET /live every second and redraws them,
// sending the token from the page's fragment ("/#token=...", which the
// browser never sends) as "Authorization: Bearer ...".
std::string_view LivePage();
// The headers the page goes with: it may reach this service alone.
const std::vector<std::pair<std::string, std::string>>& LivePageHeaders();

// The /live document: the store's counts, with the levels as [level, count]
// pairs in order and again as {level, records, installs, sessions} in
// "by_level", and the accepted requests of each second up to `second`
// (seconds since the epoch), oldest first.
std::string LiveDocument(const StoreCounts& counts, const std::vector<std::int64_t>& perSecond,
                         std::int64_t second);

}  // namespace server
