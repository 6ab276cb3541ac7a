/*
 * Finds out what became of a run's records by matching digests between what was queued and what
 * several sources hold afterwards. During the run it only appends digests; Count then sorts the
 * queued ones, looks up those from the store, the service's answers, the outbox and the saved
 * list, and puts each record in one class. Begin must come before the run's first record is
 * stored, and Count after the run has ended.
 */
#include "apps/nearmiss/play/DeliveryTally.h"

#include "engine/ParseJson.h"
#include "game/services/analytics/Endpoints.h"
#include "game/services/analytics/records/QueueData.h"
#include "platform/AnalyticsOutbox.h"
#include "platform/Fnv1a.h"
#include "server/AnalyticsStore.h"

#include <spdlog/logger.h>

#include <algorithm>
#include <functional>

namespace cli {

namespace {

// What each made record came to, as the sources tell it.
enum Found : unsigned { kAccepted = 1, kRefused = 2, kWaiting = 4 };

}  // namespace

DeliveryTally::Digest DeliveryTally::DigestOf(std::string_view endpoint, std::string_view record) {
    // Two unrelated 64-bit hashes: a million records are told apart with room to spare.
    const std::hash<std::string_view> hash;
    // Each hash is the starting value of the next, with a newline between endpoint and record, so
    // "ab" with "c" does not hash the same text as "a" with "bc". std::hash promises equal results
    // only within one execution of the program, so digests must not be saved and compared in a
    // later run.
    return {platform::Fnv1a(record, platform::Fnv1a("\n", platform::Fnv1a(endpoint))),
            hash(record) ^ (hash(endpoint) * 0x9e3779b97f4a7c15ull)};
}

void DeliveryTally::Begin(const server::AnalyticsStore* store) {
    firstRow_ = store ? store->LastRequestId() : 0;
}

void DeliveryTally::Made(std::string_view url, std::string_view record) {
    const std::string_view endpoint = VelmoraSDK::Endpoints::EndpointOf(url);
    auto known = std::find(endpoints_.begin(), endpoints_.end(), endpoint);
    // Endpoints are only ever appended, so the index stored in a record stays valid, and a record
    // carries four bytes instead of a string.
    if (known == endpoints_.end()) known = endpoints_.emplace(endpoints_.end(), endpoint);
    made_.push_back(
        {DigestOf(endpoint, record), static_cast<std::uint32_t>(known - endpoints_.begin())});
}

void DeliveryTally::Settled(std::string_view url, std::string_view body, bool accepted) {
    const engine::ParsedJson envelope = engine::ParseJson(body);
    // A body that is not a JSON object with a string under "data" is passed over, and its record's
    // fate then rests on the other sources.
    if (!envelope.document || !envelope.document->is_object()) return;
    const auto data = envelope.document->find("data");
    if (data == envelope.document->end() || !data->is_string()) return;
    // The envelope's "data" is the record's text as it was queued, so this digest equals the one
    // Made took.
    const Digest digest =
        DigestOf(VelmoraSDK::Endpoints::EndpointOf(url), data->get_ref<const std::string&>());
    (accepted ? accepted_ : refused_).push_back(digest);
}

const DeliveryTally::Record* DeliveryTally::Find(const Digest& digest) const {
    // Binary search needs made_ sorted by digest, which holds only once Count has sorted it.
    auto found = std::lower_bound(made_.begin(), made_.end(), digest,
                                  [](const Record& r, const Digest& d) { return r.digest < d; });
    return found != made_.end() && found->digest == digest ? &*found : nullptr;
}

std::map<std::string, Delivery> DeliveryTally::Count(const server::AnalyticsStore* store,
                                                     platform::AnalyticsOutbox* outbox,
                                                     std::string_view savedList) {
    // Record compares its digest before its endpoint index, so this order serves both the search
    // in Find and the removal of neighbouring repeats.
    std::sort(made_.begin(), made_.end());
    // Each record text carries its own number and time, so a repeat is the same request.
    made_.erase(std::unique(made_.begin(), made_.end(),
                            [](const Record& a, const Record& b) { return a.digest == b.digest; }),
                made_.end());
    // Both vectors run parallel to made_ and are indexed by a record's position in it, so made_
    // must not change from here on.
    std::vector<std::int64_t> copies(made_.size(), 0);
    std::vector<unsigned> found(made_.size(), 0);
    auto note = [&](const Digest& digest, Found what) {
        // Digests this run did not make, such as those of an earlier run's records still in the
        // outbox, match nothing and are ignored.
        if (const Record* made = Find(digest))
            found[static_cast<std::size_t>(made - made_.data())] |= what;
    };
    auto noteWaiting = [&](std::string_view endpoint, std::string_view record) {
        note(DigestOf(VelmoraSDK::Endpoints::EndpointOf(endpoint), record), kWaiting);
    };
    if (store) {
        store->ForEachRequest(firstRow_, [&](std::int64_t, const server::StoredRequest& row) {
            if (const Record* made = Find(DigestOf(row.request.endpoint, row.request.record)))
                ++copies[static_cast<std::size_t>(made - made_.data())];
        });
    }
    for (const Digest& digest : accepted_) note(digest, kAccepted);
    for (const Digest& digest : refused_) note(digest, kRefused);
    if (outbox) outbox->ForEach(noteWaiting);
    if (!savedList.empty()) {
        // A logger without sinks: what the parser logs about the saved list goes nowhere.
        spdlog::logger quiet("tally");
        if (auto saved = VelmoraSDK::QueueData::Parse(savedList, quiet)) {
            for (const VelmoraSDK::VelmoraRequest& request : saved->queue)
                noteWaiting(request.url, request.data);
        }
    }
    std::map<std::string, Delivery> counts;
    for (std::size_t i = 0; i < made_.size(); ++i) {
        Delivery& delivery = counts[endpoints_[made_[i].endpoint]];
        ++delivery.made;
        if (store) {
            // A record stored three times adds 2, one stored once or not at all adds 0. Assigning
            // even a 0 sets the optional, which tells "no duplicates" from "no store to look in".
            delivery.duplicates =
                delivery.duplicates.value_or(0) + std::max<std::int64_t>(copies[i] - 1, 0);
        }
        // With a store the rows alone decide: a record that was accepted but has no row falls
        // through to refused, pending or lost. A record both refused and waiting counts as
        // refused, as the tests run in order.
        if (store ? copies[i] > 0 : (found[i] & kAccepted) != 0)
            ++delivery.delivered;
        else if (found[i] & kRefused)
            ++delivery.refused;
        else if (found[i] & kWaiting)
            ++delivery.pending;
        else
            ++delivery.lost;
    }
    return counts;
}

}  // namespace cli
