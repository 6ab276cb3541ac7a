#pragma once

#include "game/services/analytics/records/QueueData.h"
#include "game/services/analytics/records/VelmoraRequest.h"
#include "platform/AnalyticsOutbox.h"

#include <spdlog/logger.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace VelmoraSDK {

// How the analytics requests reach the service, and what keeps them until it
// took them: the queue of first attempts, the retry list with its back-off,
// the outbox they are bounded windows on, and the saved list of the last
// focus loss. Knows no world: the core hands it the clocks and sends what it
// gives back. Main thread only.
class Delivery {
public:
    // Failure reports beyond this many waiting for a retry wait in the outbox
    // (or, without one, are dropped).
    static constexpr std::size_t MAX_FAILED_COUNT = 100;
    // With an outbox, first attempts beyond this many in flight (or the
    // queue's bound, when smaller) wait in it: the native part sends a few at
    // a time, and what waits for it would sit in memory.
    static constexpr std::size_t kMostInFlight = 1000;

    // Milliseconds a request that failed its `tryCount`th attempt waits before
    // the next: 2^(tryCount mod 6) seconds (2, 4, 8, 16, 32, then 1 again).
    static std::int64_t RetryDelayMilliseconds(std::int32_t tryCount);

    // Hands a request, its try counted, to the native part; it comes back only
    // through Failed.
    using Send = std::function<void(const VelmoraRequest&)>;

    // `outbox` may be none: the lists are then all there is.
    Delivery(spdlog::logger& log, platform::AnalyticsOutbox* outbox);

    // Where the endpoints are, and how many first attempts the queue holds.
    void SetBaseUrl(std::string baseUrl) { baseUrl_ = std::move(baseUrl); }
    std::string Url(std::string_view endpoint) const { return baseUrl_ + std::string(endpoint); }
    void SetMaxQueueSize(std::size_t size) { maxQueueSize_ = size < 1 ? 1 : size; }
    std::size_t MaxQueueSize() const { return maxQueueSize_; }
    // The post line of every attempt, with its whole record, at debug level.
    void SetPostLines(bool on) { postLines_ = on; }

    // A first attempt, in the queue or, past its bound, in the outbox. The
    // request as it is kept, valid until the next call.
    const VelmoraRequest& Add(VelmoraRequest request, double realNow);
    // A failed attempt as the native part reports it, its data the envelope
    // that was sent: kept for a retry, from `now`. False, logged, for a
    // report that is no request.
    bool Failed(std::string_view report, std::int64_t now);
    // The retries whose back-off has passed, then every first attempt.
    void Process(std::int64_t now, const Send& send);

    // What is unsent, the queue moved behind the retries, as the saved list.
    QueueData Unsent();
    // The saved list is written: the lists start again from the outbox.
    void Saved();
    // A saved list joins the retries, each due at once, without repeats;
    // true when the list held requests and the outbox now holds all of them
    // on disk, so that the list may be emptied.
    bool Merge(QueueData saved);

    // The requests dropped since the last report, logged at most once a
    // second of real time unless forced.
    void ReportDropped(double realNow, bool force);

    std::deque<VelmoraRequest>& Queue() { return queue_; }
    const std::vector<VelmoraRequest>& FailedQueue() const { return failed_; }
    platform::AnalyticsOutbox* Outbox() const { return outbox_; }

private:
    // The request's place in the outbox, added when it has none.
    void Store(VelmoraRequest& request, platform::OutboxStage stage);
    // Waiting requests from the outbox, as far as the two lists have room.
    void TakeFromOutbox();
    // How many more first attempts may go out before answers come back.
    std::size_t InFlightRoom() const;
    template <class List>
    void Append(List& list, std::vector<platform::OutboxEntry> entries) const;
    void Post(VelmoraRequest request, std::int64_t now, const Send& send);

    spdlog::logger& log_;
    platform::AnalyticsOutbox* outbox_;
    std::string baseUrl_;
    std::size_t maxQueueSize_ = 10'000;
    bool postLines_ = true;
    std::deque<VelmoraRequest> queue_;
    std::vector<VelmoraRequest> failed_;
    // The last first attempt that went to the outbox only, as Add returns it.
    VelmoraRequest spilled_;
    std::int64_t droppedUnreported_ = 0;
    std::optional<double> lastDropReport_;
};

}  // namespace VelmoraSDK
