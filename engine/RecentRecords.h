#pragma once

#include <cstddef>
#include <deque>

namespace engine {

// The latest values something recorded, oldest first, and how many it recorded
// in all. A stand-in that records every call would grow for as long as a level
// runs; tests and the program only look at the latest few and the count.
template <class T>
class RecentRecords {
public:
    using value_type = T;
    using const_iterator = typename std::deque<T>::const_iterator;

    // Keeps at most `limit` values, dropping the oldest.
    void Add(T value, std::size_t limit) {
        ++total_;
        kept_.push_back(std::move(value));
        while (kept_.size() > limit) kept_.pop_front();
    }

    // Every value recorded, the dropped ones included.
    std::size_t TotalCount() const { return total_; }
    std::size_t Count() const { return kept_.size(); }
    std::size_t size() const { return kept_.size(); }
    bool Empty() const { return kept_.empty(); }
    const T& operator[](std::size_t index) const { return kept_[index]; }
    const T& Latest() const { return kept_.back(); }
    const T& front() const { return kept_.front(); }
    const T& back() const { return kept_.back(); }
    auto begin() const { return kept_.begin(); }
    auto end() const { return kept_.end(); }

private:
    std::deque<T> kept_;
    std::size_t total_ = 0;
};

}  // namespace engine
