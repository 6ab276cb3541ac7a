#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server {
class AnalyticsStore;
}
namespace platform {
class AnalyticsOutbox;
}

namespace cli {

// What became of one endpoint's records that a run made. Each is counted
// once, as the first of these that holds: delivered, refused, pending, lost.
struct Delivery {
    std::int64_t made = 0;
    // Stored by the service inside the program at least once; with another
    // service, accepted by it.
    std::int64_t delivered = 0;
    // Copies stored beyond the first; none when the store is another service's.
    std::optional<std::int64_t> duplicates;
    // Refused by the service for good.
    std::int64_t refused = 0;
    // On disk for the next run: in the outbox, or in the saved list.
    std::int64_t pending = 0;
    // Nowhere but in the memory of the run that ended, or dropped.
    std::int64_t lost = 0;
};

// The records one run queued, to be found again in the service's store, in
// the answers to the posts, in the outbox and in the saved list once the
// world has quit. It keeps a digest of each (its endpoint and text), never the
// text, so a long run holds a few bytes per record, and it reads only the rows
// stored since the run began, one at a time.
class DeliveryTally {
public:
    // The store's rows so far are earlier runs'; none: no store to read.
    void Begin(const server::AnalyticsStore* store);
    void Made(std::string_view url, std::string_view record);
    // A post the service accepted or refused for good; `body` is the
    // envelope that was sent.
    void Settled(std::string_view url, std::string_view body, bool accepted);

    // By endpoint path. Without a store, delivered counts the records the
    // service accepted. `savedList` is the saved list's text, "" for none.
    std::map<std::string, Delivery> Count(const server::AnalyticsStore* store,
                                          platform::AnalyticsOutbox* outbox,
                                          std::string_view savedList);

private:
    struct Digest {
        std::uint64_t first = 0;
        std::uint64_t second = 0;
        auto operator<=>(const Digest&) const = default;
    };
    struct Record {
        Digest digest;
        std::uint32_t endpoint = 0;  // index into endpoints_
        auto operator<=>(const Record&) const = default;
    };
    static Digest DigestOf(std::string_view endpoint, std::string_view record);
    // The made record with this digest, or none.
    const Record* Find(const Digest& digest) const;

    std::vector<std::string> endpoints_;
    std::vector<Record> made_;
    std::vector<Digest> accepted_;
    std::vector<Digest> refused_;
    std::int64_t firstRow_ = 0;
};

}  // namespace cli
