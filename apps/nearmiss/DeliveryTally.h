#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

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
// in the outbox once the world has quit.
class DeliveryTally {
public:
    void Made(std::string_view url, std::string_view record);

    // By endpoint path. Without a store, delivered and duplicates are unknown.
    std::map<std::string, Delivery> Count(const server::AnalyticsStore* store,
                                          platform::AnalyticsOutbox* outbox) const;

private:
    struct Record {
        std::string endpoint;
        std::string record;
    };
    // By endpoint and record text, which carries its own number and time, so
    // each request is one entry.
    std::unordered_map<std::string, Record> made_;
};

}  // namespace cli
