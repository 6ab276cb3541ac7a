/*
 * Matches the analytics records a run made against what the service stored and what the outbox
 * still holds. Begin notes where the store stood, Made adds a digest per record, and Count sorts
 * the digests, looks up each stored row and waiting entry among them, and sums the outcome by
 * endpoint. Begin has to come before the run's records reach the store, and Count after the last
 * one is made.
 */
#include "apps/nearmiss/DeliveryTally.h"

#include "game/services/analytics/Endpoints.h"
#include "platform/AnalyticsOutbox.h"
#include "platform/Fnv1a.h"
#include "server/AnalyticsStore.h"

#include <algorithm>
#include <functional>

namespace cli {

DeliveryTally::Digest DeliveryTally::DigestOf(std::string_view endpoint, std::string_view record) {
    // Two unrelated 64-bit hashes: a million records are told apart with room to spare.
    const std::hash<std::string_view> hash;
    // The newline marks where the endpoint ends, so "a" with "bc" differs from "ab" with "c". In
    // the second hash the multiplication keeps an endpoint and a record of equal text from
    // cancelling to zero.
    return {platform::Fnv1a(record, platform::Fnv1a("\n", platform::Fnv1a(endpoint))),
            hash(record) ^ (hash(endpoint) * 0x9e3779b97f4a7c15ull)};
}

void DeliveryTally::Begin(const server::AnalyticsStore* store) {
    firstRow_ = store ? store->LastRequestId() : 0;
}

void DeliveryTally::Made(std::string_view url, std::string_view record) {
    const std::string_view endpoint = VelmoraSDK::Endpoints::EndpointOf(url);
    auto known = std::find(endpoints_.begin(), endpoints_.end(), endpoint);
    // The position is computed after the insertion, so it stays right even if the vector
    // reallocates.
    if (known == endpoints_.end()) known = endpoints_.emplace(endpoints_.end(), endpoint);
    made_.push_back(
        {DigestOf(endpoint, record), static_cast<std::uint32_t>(known - endpoints_.begin())});
}

// A binary search, valid only once Count has sorted made_. The pointer also serves as an index, by
// subtracting made_.data().
const DeliveryTally::Record* DeliveryTally::Find(const Digest& digest) const {
    auto found = std::lower_bound(made_.begin(), made_.end(), digest,
                                  [](const Record& r, const Digest& d) { return r.digest < d; });
    return found != made_.end() && found->digest == digest ? &*found : nullptr;
}

std::map<std::string, Delivery> DeliveryTally::Count(const server::AnalyticsStore* store,
                                                     platform::AnalyticsOutbox* outbox) {
    // Records order by digest first, which brings repeats together for unique and gives Find the
    // order it needs.
    std::sort(made_.begin(), made_.end());
    // Each record text carries its own number and time, so a repeat is the same request.
    made_.erase(std::unique(made_.begin(), made_.end(),
                            [](const Record& a, const Record& b) { return a.digest == b.digest; }),
                made_.end());
    // Both vectors run parallel to made_, so they are sized only after the repeats are gone, and
    // made_ must not change from here on.
    std::vector<std::int64_t> copies(made_.size(), 0);
    std::vector<bool> waiting(made_.size(), false);
    if (store) {
        store->ForEachRequest(firstRow_, [&](std::int64_t, const server::StoredRequest& row) {
            if (const Record* made = Find(DigestOf(row.request.endpoint, row.request.record)))
                ++copies[static_cast<std::size_t>(made - made_.data())];
        });
    }
    if (outbox) {
        outbox->ForEach([&](std::string_view endpoint, std::string_view data) {
            // Reduced to an endpoint just as Made does with its URL; otherwise the digests would
            // not match.
            if (const Record* made =
                    Find(DigestOf(VelmoraSDK::Endpoints::EndpointOf(endpoint), data)))
                waiting[static_cast<std::size_t>(made - made_.data())] = true;
        });
    }
    std::map<std::string, Delivery> counts;
    for (std::size_t i = 0; i < made_.size(); ++i) {
        Delivery& delivery = counts[endpoints_[made_[i].endpoint]];
        ++delivery.made;
        if (store) {
            // Adding even a zero gives the optional a value, so a readable store with nothing
            // delivered reports 0 and not unknown.
            delivery.delivered = delivery.delivered.value_or(0) + (copies[i] > 0 ? 1 : 0);
            // Three stored copies count as one delivered and two duplicates; with no copies, max
            // turns -1 into 0.
            delivery.duplicates =
                delivery.duplicates.value_or(0) + std::max<std::int64_t>(copies[i] - 1, 0);
        }
        // A record both stored and still in the outbox counts as delivered only.
        if (copies[i] == 0 && waiting[i]) ++delivery.pending;
    }
    return counts;
}

}  // namespace cli
