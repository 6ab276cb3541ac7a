#include "game/services/analytics/Delivery.h"

#include "engine/ParseJson.h"
#include "engine/Quote.h"
#include "game/services/analytics/Endpoints.h"

#include <algorithm>
#include <limits>
#include <set>
#include <utility>

namespace VelmoraSDK {

using platform::OutboxStage;

std::int64_t Delivery::RetryDelayMilliseconds(std::int32_t tryCount) {
    // A negative count (a hand-edited file) waits as a first failure would.
    const int exponent = tryCount < 0 ? 1 : tryCount % 6;
    return (std::int64_t(1) << exponent) * 1000;
}

Delivery::Delivery(spdlog::logger& log, platform::AnalyticsOutbox* outbox)
    : log_(log), outbox_(outbox) {}

const VelmoraRequest& Delivery::Add(VelmoraRequest request, double realNow) {
    if (outbox_) {
        // Behind requests already spilled, so that first attempts keep their
        // order; and while as many as may be are in flight or about to go, so
        // that a service that does not answer does not pile them up in memory.
        const bool spill = queue_.size() >= maxQueueSize_ ||
                           outbox_->Count(OutboxStage::Spilled) > 0 || InFlightRoom() == 0;
        request.outboxId = outbox_->Add(Endpoints::EndpointOf(request.url), request.data,
                                        spill ? OutboxStage::Spilled : OutboxStage::Queued);
        if (spill && request.outboxId != 0) {
            spilled_ = std::move(request);
            return spilled_;
        }
    }
    queue_.push_back(std::move(request));
    while (queue_.size() > maxQueueSize_) {
        const VelmoraRequest& oldest = queue_.front();
        if (outbox_ && oldest.outboxId != 0)
            outbox_->Update(oldest.outboxId, OutboxStage::Spilled, 0, 0);
        else
            ++droppedUnreported_;
        queue_.pop_front();
    }
    ReportDropped(realNow, false);
    return queue_.back();
}

bool Delivery::Failed(std::string_view report, std::int64_t now) {
    std::string error;
    std::optional<VelmoraRequest> request = VelmoraRequest::Parse(report, error);
    if (!request) {
        log_.error("FailedRequest: the report is not a request ({}); it is dropped", error);
        return false;
    }
    request->lastTryTS = now;
    // The native part reports the envelope it sent; the retry signs the record afresh.
    engine::ParsedJson envelope = engine::ParseJson(request->data);
    const nlohmann::json* inner = nullptr;
    if (envelope.document && envelope.document->is_object()) {
        auto found = envelope.document->find("data");
        if (found != envelope.document->end() && found->is_string()) inner = &*found;
    }
    if (!inner) {
        log_.error("FailedRequest: the request to {} holds no envelope; it is dropped",
                   engine::Quote(request->url));
        return false;
    }
    request->data = inner->get<std::string>();
    if (failed_.size() < MAX_FAILED_COUNT) {
        Store(*request, OutboxStage::Retrying);
        failed_.push_back(std::move(*request));
    } else {
        log_.info("Failed Queue size -> {}", failed_.size());
        // Past the cap it waits in the outbox, when there is one, for room in the list.
        Store(*request, OutboxStage::Parked);
    }
    return true;
}

void Delivery::Store(VelmoraRequest& request, OutboxStage stage) {
    if (!outbox_) return;
    if (request.outboxId == 0)
        request.outboxId = outbox_->Add(Endpoints::EndpointOf(request.url), request.data, stage);
    if (request.outboxId != 0)
        outbox_->Update(request.outboxId, stage, request.tryCount, request.lastTryTS);
}

void Delivery::Process(std::int64_t now, const Send& send) {
    TakeFromOutbox();
    // From the last to the first, so a removal leaves the rest in place.
    for (std::size_t i = failed_.size(); i-- > 0;) {
        if (now - failed_[i].lastTryTS <= RetryDelayMilliseconds(failed_[i].tryCount)) continue;
        VelmoraRequest due = std::move(failed_[i]);
        failed_.erase(failed_.begin() + static_cast<std::ptrdiff_t>(i));
        Post(std::move(due), now, send);
    }
    while (!queue_.empty()) {
        VelmoraRequest next = std::move(queue_.front());
        queue_.pop_front();
        Post(std::move(next), now, send);
    }
}

void Delivery::Post(VelmoraRequest request, std::int64_t now, const Send& send) {
    // Whole records: only at the level a developer turns on.
    if (postLines_) {
        log_.debug("{} - {} -> {} : {}", request.tryCount, now - request.lastTryTS, request.url,
                   request.data);
    }
    if (request.tryCount < std::numeric_limits<std::int32_t>::max()) ++request.tryCount;
    request.lastTryTS = now;
    if (outbox_ && request.outboxId != 0)
        outbox_->Update(request.outboxId, OutboxStage::Sent, request.tryCount, now);
    send(request);
}

template <class List>
void Delivery::Append(List& list, std::vector<platform::OutboxEntry> entries) const {
    for (platform::OutboxEntry& entry : entries) {
        list.push_back(VelmoraRequest{Url(Endpoints::EndpointOf(entry.endpoint)),
                                      std::move(entry.data), entry.tryCount, entry.lastTryTS,
                                      entry.id});
    }
}

void Delivery::TakeFromOutbox() {
    if (!outbox_) return;
    Append(failed_, outbox_->Take(OutboxStage::Parked, OutboxStage::Retrying,
                                  MAX_FAILED_COUNT - std::min(failed_.size(), MAX_FAILED_COUNT)));
    Append(queue_, outbox_->Take(OutboxStage::Spilled, OutboxStage::Queued,
                                 std::min(maxQueueSize_ - std::min(queue_.size(), maxQueueSize_),
                                          InFlightRoom())));
}

std::size_t Delivery::InFlightRoom() const {
    const auto limit = static_cast<std::int64_t>(std::min(maxQueueSize_, kMostInFlight));
    const std::int64_t going =
        outbox_->Count(OutboxStage::Sent) + static_cast<std::int64_t>(queue_.size());
    return going >= limit ? 0 : static_cast<std::size_t>(limit - going);
}

QueueData Delivery::Unsent() {
    for (VelmoraRequest& request : queue_) failed_.push_back(std::move(request));
    queue_.clear();
    return QueueData{failed_};
}

void Delivery::Saved() {
    failed_.clear();
    if (outbox_) {
        outbox_->Reset(OutboxStage::Queued, OutboxStage::Parked);
        outbox_->Reset(OutboxStage::Retrying, OutboxStage::Parked);
    }
}

bool Delivery::Merge(QueueData saved) {
    const bool listed = !saved.queue.empty();
    // Failures reported while away stay, after the saved ones, without repeats.
    std::vector<VelmoraRequest> merged;
    merged.reserve(saved.queue.size() + failed_.size());
    std::set<std::pair<std::string, std::string>> seen;
    bool allStored = outbox_ != nullptr;
    for (VelmoraRequest& request : saved.queue) {
        // Due at once, however soon the application came back, and to this
        // run's service, wherever the one it was saved for listened.
        request.tryCount = 0;
        request.lastTryTS = 0;
        request.outboxId = 0;
        const std::string endpoint(Endpoints::EndpointOf(request.url));
        request.url = Url(endpoint);
        if (!seen.emplace(request.url, request.data).second) continue;
        // The outbox already holds what this run or the last one saved; the
        // rest joins it, and reaches the retry list from there.
        if (outbox_ && (outbox_->Find(endpoint, request.data) != 0 ||
                        outbox_->Add(endpoint, request.data, OutboxStage::Parked) != 0))
            continue;
        allStored = false;
        merged.push_back(std::move(request));
    }
    if (outbox_) {
        const std::size_t inList = merged.size() + failed_.size();
        Append(merged, outbox_->Take(OutboxStage::Parked, OutboxStage::Retrying,
                                     MAX_FAILED_COUNT - std::min(inList, MAX_FAILED_COUNT)));
    }
    for (VelmoraRequest& request : failed_) {
        if (seen.emplace(request.url, request.data).second) merged.push_back(std::move(request));
    }
    failed_ = std::move(merged);
    // The list's only other copy is then on disk, whatever befalls the machine.
    return listed && allStored && outbox_->Commit() && outbox_->Sync();
}

void Delivery::ReportDropped(double realNow, bool force) {
    if (droppedUnreported_ == 0) return;
    if (!force && lastDropReport_ && realNow - *lastDropReport_ < 1.0) return;
    log_.warn("the queue holds at most {} requests: dropped the {} oldest", maxQueueSize_,
              droppedUnreported_);
    droppedUnreported_ = 0;
    lastDropReport_ = realNow;
}

}  // namespace VelmoraSDK
