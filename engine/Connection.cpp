/*
 * Moves, cuts and tests a listener's link to its signal. Id 0 marks an empty connection, which a
 * moved-from one becomes.
 */
#include "engine/Connection.h"

#include <utility>

namespace engine {

Connection::Connection(Connection&& other) noexcept
    : signal_(std::move(other.signal_)), id_(std::exchange(other.id_, 0)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        // The listener held so far is cut first; once overwritten, nothing here could reach it.
        Disconnect();
        signal_ = std::move(other.signal_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void Connection::Disconnect() {
    if (auto signal = signal_.lock()) signal->Disconnect(id_);
    signal_.reset();
    id_ = 0;
}

bool Connection::Connected() const {
    auto signal = signal_.lock();
    return signal && signal->Has(id_);
}

}  // namespace engine
