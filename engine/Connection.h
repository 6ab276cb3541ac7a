#pragma once

#include <cstdint>
#include <memory>

namespace engine {

using ListenerId = std::uint64_t;

namespace detail {
// What a connection reaches of its signal, whatever the signal's arguments.
class ConnectionTarget {
public:
    virtual void Disconnect(ListenerId id) = 0;
    virtual bool Has(ListenerId id) const = 0;

protected:
    ~ConnectionTarget() = default;
};
}  // namespace detail

// One listener of a signal, disconnected when this object goes. It holds the
// signal weakly, so it may outlive it. A copy is empty: a copied behaviour
// must not share, nor later cut, its original's listener.
class Connection {
public:
    Connection() = default;
    Connection(std::weak_ptr<detail::ConnectionTarget> signal, ListenerId id)
        : signal_(std::move(signal)), id_(id) {}
    Connection(const Connection&) noexcept {}
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { Disconnect(); }

    void Disconnect();
    // False once disconnected, by this object or through the signal, or once the signal is gone.
    bool Connected() const;

private:
    std::weak_ptr<detail::ConnectionTarget> signal_;
    ListenerId id_ = 0;
};

}  // namespace engine
