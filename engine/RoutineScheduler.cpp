/*
 * Drives coroutines frame by frame. Start takes over a coroutine and runs it to its first wait,
 * where BeginWait records in the promise what it waits for. ResumeDue and ResumeEndOfFrame later
 * walk the entries, and Resume continues those whose wait is over. Ending a routine only marks its
 * entry; entries leave the vector in Compact, at the end of a pass, so indices stay valid while
 * routines start or stop others.
 */
#include "engine/RoutineScheduler.h"

#include "engine/Behaviour.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Quote.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"

#include <algorithm>

namespace engine {

namespace detail {
// Reads the scheduler from the promise, so Start has to set it before the first resume.
void BeginWait(Routine::Handle routine, WaitAwaiter& awaiter) {
    auto& promise = routine.promise();
    const Time& time = promise.scheduler->World().Time();
    promise.wait.kind = awaiter.kind;
    promise.wait.frame = time.FrameCount();
    // Most waits carry no condition; assigning an empty one is not free.
    if (awaiter.condition || promise.wait.condition)
        promise.wait.condition = std::move(awaiter.condition);
    promise.wait.routine = awaiter.routine;
    switch (awaiter.kind) {
        case RoutineWait::Kind::GameTime:
            // Stored as a deadline: at game time 12.0, a wait of 0.5 seconds ends once game time
            // reaches 12.5.
            promise.wait.until = time.GameTime() + awaiter.seconds;
            break;
        case RoutineWait::Kind::RealTime:
            promise.wait.until = time.RealtimeSinceStartup() + awaiter.seconds;
            break;
        default:
            promise.wait.until = 0;
            break;
    }
}
}  // namespace detail

// Entries already finished hold an empty handle; the rest are still suspended and own their
// coroutine frame.
RoutineScheduler::~RoutineScheduler() {
    for (auto& entry : entries_) {
        if (entry.handle) entry.handle.destroy();
    }
}

// Returns 0 when nothing was started. A routine that ends before its first wait still gets an id,
// for which IsRunning is then false.
RoutineId RoutineScheduler::Start(Behaviour& owner, Routine routine) {
    auto handle = routine.Release();
    if (!handle) return 0;
    if (!owner.Owner().ActiveInHierarchy() || owner.IsDestroyPending()) {
        world_.Log("engine")->warn(
            "routine of {} on {} not started: the object is inactive or being destroyed",
            owner.TypeName(), Quote(owner.Owner().name));
        // Release took the frame away from the Routine object, so nothing else would free it.
        handle.destroy();
        return 0;
    }
    handle.promise().scheduler = this;
    RoutineId id = nextId_++;
    entries_.push_back({id, &owner, handle});
    Resume(entries_.size() - 1);
    return id;
}

// A coroutine that is executing can't be destroyed, so one that stops itself is only marked here.
// Resume calls Finish again once control is back, and that second call frees the frame.
void RoutineScheduler::Finish(Entry& entry) {
    entry.finished = true;
    needsCompact_ = true;
    if (!entry.running && entry.handle) {
        entry.handle.destroy();
        entry.handle = {};
    }
}

void RoutineScheduler::Stop(RoutineId id) {
    for (auto& entry : entries_) {
        if (entry.id == id && !entry.finished) Finish(entry);
    }
}

void RoutineScheduler::StopAll(const Behaviour& owner) {
    for (auto& entry : entries_) {
        if (entry.owner == &owner && !entry.finished) Finish(entry);
    }
}

bool RoutineScheduler::IsDue(const RoutineWait& wait) const {
    const Time& time = world_.Time();
    // Even a wait of 0 seconds begun in frame 10 is not due before frame 11.
    if (time.FrameCount() <= wait.frame) return false;
    switch (wait.kind) {
        case RoutineWait::Kind::NextFrame:
            return true;
        case RoutineWait::Kind::GameTime:
            return time.GameTime() >= wait.until;
        case RoutineWait::Kind::RealTime:
            return time.RealtimeSinceStartup() >= wait.until;
        case RoutineWait::Kind::Until:
            return wait.condition();
        case RoutineWait::Kind::Routine:
            return !IsRunning(wait.routine);
        // These are left to ResumeEndOfFrame.
        case RoutineWait::Kind::EndOfFrame:
            return false;
    }
    return false;
}

void RoutineScheduler::Resume(std::size_t index) {
    entries_[index].running = true;
    Routine::Handle handle = entries_[index].handle;
    handle.resume();
    // Resuming may have started routines and moved the vector.
    Entry& entry = entries_[index];
    entry.running = false;
    // An exception that escaped the routine was stored by its promise and has ended it, so it is
    // reported against the owner and the entry is closed.
    if (auto error = handle.promise().error) {
        handle.promise().error = nullptr;
        world_.ReportException(*entry.owner, "a routine", error);
        Finish(entry);
    } else if (handle.done() || entry.finished) {
        Finish(entry);
    }
}

void RoutineScheduler::ResumeDue() {
    // The count is taken once, so routines started during this pass, which have already run to
    // their first wait, are not visited until the next one.
    std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (entries_[i].finished) continue;
        const RoutineWait& wait = entries_[i].handle.promise().wait;
        if (wait.kind == RoutineWait::Kind::EndOfFrame) continue;
        bool due = false;
        // A condition that throws ends its own routine; the others still get their turn.
        try {
            due = IsDue(wait);
        } catch (...) {
            world_.ReportException(*entries_[i].owner, "a routine's wait condition",
                                   std::current_exception());
            Finish(entries_[i]);
            continue;
        }
        if (due) Resume(i);
    }
    Compact();
}

void RoutineScheduler::ResumeEndOfFrame() {
    std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (entries_[i].finished) continue;
        const RoutineWait& wait = entries_[i].handle.promise().wait;
        // Unlike IsDue, this accepts a wait begun in the current frame. A routine that waits for
        // the end of frame again is not revisited in this pass, so it continues in the next one.
        if (wait.kind == RoutineWait::Kind::EndOfFrame && wait.frame <= world_.Time().FrameCount())
            Resume(i);
    }
    Compact();
}

void RoutineScheduler::Compact() {
    if (!needsCompact_) return;
    needsCompact_ = false;
    // Erasing keeps the remaining order, which the binary search in IsRunning depends on.
    std::erase_if(entries_, [](const Entry& entry) { return entry.finished && !entry.running; });
}

bool RoutineScheduler::IsRunning(RoutineId id) const {
    // Entries stay in the order of their ids.
    auto found =
        std::lower_bound(entries_.begin(), entries_.end(), id,
                         [](const Entry& entry, RoutineId wanted) { return entry.id < wanted; });
    return found != entries_.end() && found->id == id && !found->finished;
}

std::size_t RoutineScheduler::Count() const {
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(),
                                                  [](const Entry& e) { return !e.finished; }));
}

}  // namespace engine
