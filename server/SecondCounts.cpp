/*
 * Keeps counts per second in a ring, a second's slot being its remainder by the ring's size. Slots
 * are not cleared as time passes: `Add` resets one when a newer second lands on it, and `UpTo`
 * reads 0 from one that holds another second.
 */
#include "server/SecondCounts.h"

namespace server {

SecondCounts::SecondCounts(std::size_t seconds) : slots_(seconds == 0 ? 1 : seconds) {}

std::size_t SecondCounts::SlotOf(std::int64_t second) const {
    const auto size = static_cast<std::int64_t>(slots_.size());
    // Keeps a negative second in range: with 5 slots, -2 % 5 is -2, and adding 5 gives slot 3.
    return static_cast<std::size_t>(((second % size) + size) % size);
}

void SecondCounts::Add(std::int64_t second, std::int64_t count) {
    std::lock_guard lock(mutex_);
    Slot& slot = slots_[SlotOf(second)];
    // A slot holds the latest second that fell on it; an older one is past the ring.
    if (slot.second > second) return;
    if (slot.second < second) slot = {second, 0};
    slot.count += count;
}

std::vector<std::int64_t> SecondCounts::UpTo(std::int64_t now) const {
    std::lock_guard lock(mutex_);
    const auto size = static_cast<std::int64_t>(slots_.size());
    std::vector<std::int64_t> counts;
    counts.reserve(slots_.size());
    for (std::int64_t second = now - size + 1; second <= now; ++second) {
        const Slot& slot = slots_[SlotOf(second)];
        counts.push_back(slot.second == second ? slot.count : 0);
    }
    return counts;
}

}  // namespace server
