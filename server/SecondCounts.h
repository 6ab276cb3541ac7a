#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace server {

// How many things happened in each of the last few seconds, in a fixed ring,
// so that a reader's cost does not grow with the rate. Safe from any thread.
class SecondCounts {
public:
    explicit SecondCounts(std::size_t seconds);

    // `second` counts since the epoch; one older than the ring is dropped.
    void Add(std::int64_t second, std::int64_t count = 1);
    // Each second's count, oldest first, of the ring's seconds up to `now`.
    std::vector<std::int64_t> UpTo(std::int64_t now) const;

private:
    struct Slot {
        std::int64_t second = -1;
        std::int64_t count = 0;
    };

    std::size_t SlotOf(std::int64_t second) const;

    mutable std::mutex mutex_;
    std::vector<Slot> slots_;
};

}  // namespace server
