#include "apps/nearmiss/DeliveryTally.h"

#include "game/services/Endpoints.h"
#include "platform/AnalyticsOutbox.h"
#include "server/AnalyticsStore.h"

#include <algorithm>

namespace cli {

namespace {

std::string Key(std::string_view endpoint, std::string_view record) {
    std::string key(endpoint);
    key += '\n';
    key += record;
    return key;
}

}  // namespace

void DeliveryTally::Made(std::string_view url, std::string_view record) {
    std::string endpoint(VelmoraSDK::Endpoints::EndpointOf(url));
    std::string key = Key(endpoint, record);
    made_.try_emplace(std::move(key), Record{std::move(endpoint), std::string(record)});
}

std::map<std::string, Delivery> DeliveryTally::Count(const server::AnalyticsStore* store,
                                                     platform::AnalyticsOutbox* outbox) const {
    std::unordered_map<std::string, std::int64_t> copies;
    if (store) {
        for (const server::StoredRequest& stored : store->Requests()) {
            std::string key = Key(stored.request.endpoint, stored.request.record);
            if (made_.contains(key)) ++copies[key];
        }
    }
    std::map<std::string, Delivery> counts;
    for (const auto& [key, made] : made_) {
        Delivery& delivery = counts[made.endpoint];
        ++delivery.made;
        const auto found = copies.find(key);
        const std::int64_t stored = found == copies.end() ? 0 : found->second;
        if (store) {
            delivery.delivered = delivery.delivered.value_or(0) + (stored > 0 ? 1 : 0);
            delivery.duplicates =
                delivery.duplicates.value_or(0) + std::max<std::int64_t>(stored - 1, 0);
        }
        if (stored == 0 && outbox && outbox->Find(made.endpoint, made.record) != 0)
            ++delivery.pending;
    }
    return counts;
}

}  // namespace cli
