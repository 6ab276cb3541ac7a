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

// What became of one endpoint's records that a run made.
struct Delivery {
    std::int64_t made = 0;
    // Stored by the service at least once; none when its store cannot be read.
    std::optional<std::int64_t> delivered;
    // Copies stored beyond the first.
    std::optional<std::int64_t> duplicates;
    // Not stored, still in the outbox.
    std::int64_t pending = 0;
};

// The records one run queued, to be found again in the service's store and
// in the outbox once the world has quit. It keeps a digest of each (its
// endpoint and text), never the text, so a long run holds a few bytes per
// record, and it reads only the rows stored since the run began, one at a time.
class DeliveryTally {
public:
    // The store's rows so far are earlier runs'; none: no store to read.
    void Begin(const server::AnalyticsStore* store);
    void Made(std::string_view url, std::string_view record);

    // By endpoint path. Without a store, delivered and duplicates are unknown.
    std::map<std::string, Delivery> Count(const server::AnalyticsStore* store,
                                          platform::AnalyticsOutbox* outbox);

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
    std::int64_t firstRow_ = 0;
};

}  // namespace cli
