/*
 * Keeps named operations with the game time they fall due, and runs them under the world's guard.
 * Schedule refuses a name the registry does not know for that owner, and RunDue looks the name up
 * again when its time comes. Entries hold a bare pointer to their owner, so CancelAll must run
 * before a behaviour is freed; ObjectStore calls it during destruction.
 */
#include "engine/InvocationQueue.h"

#include "engine/Behaviour.h"
#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Quote.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"

#include <algorithm>

namespace engine {

void InvocationQueue::Schedule(Behaviour& owner, std::string_view operation, float delay) {
    // Once its destruction is under way (an OnDestroy asking), nothing would
    // cancel the invocation before the behaviour is freed.
    if (owner.IsDestroyPending()) {
        world_.Log("engine")->warn("Invoke: {} on {} is being destroyed; {} not scheduled",
                                   owner.TypeName(), Quote(owner.Owner().name), Quote(operation));
        return;
    }
    if (!world_.Registry().FindOperation(owner, operation)) {
        world_.Log("engine")->error("Invoke: {} has no operation {}", owner.TypeName(),
                                    Quote(operation));
        return;
    }
    const Time& time = world_.Time();
    // A negative delay counts as zero. The stored frame holds back even a zero delay: scheduled in
    // frame 10, it can run in frame 11 at the earliest.
    pending_.push_back({&owner, std::string(operation), time.GameTime() + std::max(delay, 0.0f),
                        time.FrameCount(), nextOrder_++});
}

void InvocationQueue::Cancel(const Behaviour& owner, std::string_view operation) {
    std::erase_if(pending_,
                  [&](const Pending& p) { return p.owner == &owner && p.operation == operation; });
}

void InvocationQueue::CancelAll(const Behaviour& owner) {
    std::erase_if(pending_, [&](const Pending& p) { return p.owner == &owner; });
}

bool InvocationQueue::IsPending(const Behaviour& owner, std::string_view operation) const {
    return std::any_of(pending_.begin(), pending_.end(), [&](const Pending& p) {
        return p.owner == &owner && p.operation == operation;
    });
}

void InvocationQueue::RunDue() {
    if (pending_.empty()) return;
    const Time& time = world_.Time();
    std::vector<Pending> due;
    // Ready entries leave pending_ before the first one runs, because an operation may schedule or
    // cancel and so change the vector.
    std::erase_if(pending_, [&](const Pending& p) {
        bool ready = p.frame < time.FrameCount() && p.due <= time.GameTime();
        if (ready) due.push_back(p);
        return ready;
    });
    // The order number settles equal times: (due 2.0, order 7), (1.5, 9) and (2.0, 3) run as
    // orders 9, 3, 7.
    std::sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (const Pending& p : due) {
        // Destruction is deferred, so the owner is still in memory; one that is
        // about to go does not run any more.
        if (p.owner->IsDestroyPending()) continue;
        if (const auto* op = world_.Registry().FindOperation(*p.owner, p.operation)) {
            world_.Guard(*p.owner, p.operation, [&] { (*op)(*p.owner, {}); });
        }
    }
}

}  // namespace engine
