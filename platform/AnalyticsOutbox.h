#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Where a stored analytics request stands. Only the store survives a restart;
// the two lists of the analytics core are windows on it, so that they stay
// bounded while the service is away.
enum class OutboxStage {
    Spilled,   // waits for its first attempt, in the store only
    Queued,    // waits for its first attempt, in the core's queue
    Sent,      // handed to the native part; no answer yet
    Retrying,  // failed, in the core's retry list
    Parked,    // failed, in the store only
};
inline constexpr int kOutboxStages = 5;

struct OutboxEntry {
    std::int64_t id = 0;
    // The endpoint path, joined to the base address of the run that sends it:
    // a later run's service may listen elsewhere.
    std::string endpoint;
    std::string data;  // the record, not the envelope
    std::int32_t tryCount = 0;
    std::int64_t lastTryTS = 0;
};

// The analytics requests not yet accepted, kept where a killed process finds
// them again. Writes are grouped and become durable at Commit (once a frame).
// Opening it puts back what the last run left: first attempts wait again, and
// every request it had sent or had failing is due at once, its try count 0.
// Main thread only.
class AnalyticsOutbox {
public:
    virtual ~AnalyticsOutbox();

    // The new request's id; 0 when it could not be stored.
    virtual std::int64_t Add(std::string_view endpoint, std::string_view data,
                             OutboxStage stage) = 0;
    // The stored request with this endpoint and record, or 0.
    virtual std::int64_t Find(std::string_view endpoint, std::string_view data) = 0;
    virtual void Update(std::int64_t id, OutboxStage stage, std::int32_t tryCount,
                        std::int64_t lastTryTS) = 0;
    // The service accepted it, or refused it for good.
    virtual void Remove(std::int64_t id) = 0;
    // Up to `limit` requests at `from`, a stage in the store only, oldest
    // first, now at `to`.
    virtual std::vector<OutboxEntry> Take(OutboxStage from, OutboxStage to, std::size_t limit) = 0;
    // Every request at `from`, a stage of the core's lists or in flight, now
    // at `to`, each due at once.
    virtual void Reset(OutboxStage from, OutboxStage to) = 0;
    virtual std::int64_t Count(OutboxStage stage) const = 0;
    // Every request it holds, whatever its stage.
    std::int64_t Stored() const;
    // Of those, the requests it holds in memory only, as the disk refused
    // their commit: a process that ends now loses them.
    virtual std::int64_t Unstored() const = 0;
    // The endpoint and record of every request it holds on disk, oldest
    // first, one at a time.
    using Visitor = std::function<void(std::string_view endpoint, std::string_view data)>;
    virtual void ForEach(const Visitor& visit) = 0;
    // Makes the writes since the last commit durable; false, logged, when
    // they are not: it keeps them, and a later commit tries again.
    virtual bool Commit() = 0;
    // What is committed survives a power loss as well as a kill; false,
    // logged, when the disk refuses.
    virtual bool Sync() = 0;
};

}  // namespace platform
