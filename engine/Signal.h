#pragma once

#include "engine/Connection.h"
#include "engine/Ref.h"

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

namespace detail {
// Logs a listener's exception with the signal's name to the current world's "engine" logger.
void ReportListenerFailure(std::string_view signal, std::exception_ptr error);
}  // namespace detail

// A named multicast callback, raised on the main thread. A listener that
// throws is logged and the others still run. Listeners added or removed while
// it is being raised take effect from the next raise. A copy has the name and
// no listeners: listeners belong to the code that added them on this instance.
template <class... Args>
class Signal {
public:
    using Listener = std::function<void(Args...)>;

    explicit Signal(std::string name) : core_(std::make_shared<Core>(std::move(name))) {}
    Signal(const Signal& other) : Signal(other.core_->name) {}
    Signal& operator=(const Signal&) = delete;

    const std::string& Name() const { return core_->name; }

    ListenerId Connect(Listener listener) { return core_->Add(std::move(listener), nullptr); }
    // Tied to an owner: never called once the owner is destroyed, and dropped then.
    // An owner that is already gone connects nothing (the id is 0).
    template <class T>
    ListenerId Connect(const Ref<T>& owner, Listener listener) {
        if (!owner.Alive()) return 0;
        return core_->Add(std::move(listener), owner.RawHandle());
    }
    // For code that keeps the connection itself: the listener goes with the object.
    [[nodiscard]] Connection ConnectScoped(Listener listener) {
        ListenerId id = Connect(std::move(listener));
        return Connection(core_, id);
    }
    void Disconnect(ListenerId id) { core_->Disconnect(id); }
    void DisconnectAll() { core_->entries.reset(); }
    // Listeners that would be called, those of destroyed owners left out.
    std::size_t Count() const;

    void Emit(Args... args) const;

private:
    struct Entry {
        ListenerId id;
        Listener listener;
        std::shared_ptr<ObjectHandle> owner;  // none when untied

        bool OwnerGone() const { return owner && !owner->target; }
    };
    using Entries = std::vector<Entry>;

    // Shared with connections so they can tell whether the signal still exists.
    // The list is replaced, never edited, so a raise walks the one it started with.
    struct Core final : detail::ConnectionTarget {
        explicit Core(std::string n) : name(std::move(n)) {}

        ListenerId Add(Listener listener, std::shared_ptr<ObjectHandle> owner) {
            auto next = Kept();
            next->push_back({nextId, std::move(listener), std::move(owner)});
            Set(std::move(next));
            return nextId++;
        }
        void Disconnect(ListenerId id) override {
            if (Has(id)) Set(Kept(id));
        }
        bool Has(ListenerId id) const override {
            if (!entries) return false;
            for (const Entry& entry : *entries) {
                if (entry.id == id) return true;
            }
            return false;
        }
        // A copy of the list without `removed` and without listeners of destroyed owners.
        std::shared_ptr<Entries> Kept(ListenerId removed = 0) const {
            auto kept = std::make_shared<Entries>();
            if (entries) {
                for (const Entry& entry : *entries) {
                    if (entry.id != removed && !entry.OwnerGone()) kept->push_back(entry);
                }
            }
            return kept;
        }
        void Set(std::shared_ptr<Entries> next) {
            entries = next->empty() ? nullptr : std::move(next);
        }

        std::string name;
        std::shared_ptr<const Entries> entries;
        ListenerId nextId = 1;
    };

    std::shared_ptr<Core> core_;
};

template <class... Args>
std::size_t Signal<Args...>::Count() const {
    std::size_t count = 0;
    if (core_->entries) {
        for (const Entry& entry : *core_->entries) count += entry.OwnerGone() ? 0 : 1;
    }
    return count;
}

template <class... Args>
void Signal<Args...>::Emit(Args... args) const {
    if (!core_->entries) return;
    // Held for the raise: a listener may disconnect, or destroy what holds the signal.
    std::shared_ptr<Core> core = core_;
    std::shared_ptr<const Entries> entries = core->entries;
    bool ownerGone = false;
    for (const Entry& entry : *entries) {
        if (entry.OwnerGone()) {
            ownerGone = true;
            continue;
        }
        try {
            entry.listener(args...);
        } catch (...) {
            detail::ReportListenerFailure(core->name, std::current_exception());
        }
    }
    if (ownerGone) core->Set(core->Kept());
}

}  // namespace engine
