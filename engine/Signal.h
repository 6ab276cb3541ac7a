#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

using ListenerId = std::uint64_t;

// A multicast callback. Listeners added or removed while it is being raised
// take effect from the next raise.
template <class... Args>
class Signal {
public:
    using Listener = std::function<void(Args...)>;

    ListenerId Connect(Listener listener) {
        listeners_.push_back({nextId_, std::move(listener)});
        return nextId_++;
    }
    void Disconnect(ListenerId id) {
        std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
    }
    void DisconnectAll() { listeners_.clear(); }
    std::size_t Count() const { return listeners_.size(); }

    void Emit(Args... args) const {
        auto listeners = listeners_;
        for (const auto& entry : listeners) entry.listener(args...);
    }

private:
    struct Entry {
        ListenerId id;
        Listener listener;
    };
    std::vector<Entry> listeners_;
    ListenerId nextId_ = 1;
};

}  // namespace engine
