#pragma once

#include "engine/Routine.h"

#include <cstddef>
#include <vector>

namespace engine {

class Behaviour;
class Engine;

// Runs the routines of one world. A routine belongs to the behaviour that
// started it and dies with it.
class RoutineScheduler {
public:
    explicit RoutineScheduler(Engine& world) : world_(world) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs the routine at once up to its first wait.
    RoutineId Start(Behaviour& owner, Routine routine);
    void Stop(RoutineId id);
    void StopAll(const Behaviour& owner);

    // Frame phases: every wait but end-of-frame, then end-of-frame waits.
    void ResumeDue();
    void ResumeEndOfFrame();

    // False once the routine has finished or been stopped, and for ids never started.
    bool IsRunning(RoutineId id) const;
    std::size_t Count() const;
    Engine& World() const { return world_; }

private:
    struct Entry {
        RoutineId id;
        Behaviour* owner;
        Routine::Handle handle;
        bool running = false;
        bool finished = false;
    };

    bool IsDue(const RoutineWait& wait) const;
    void Resume(std::size_t index);
    void Finish(Entry& entry);
    void Compact();

    Engine& world_;
    std::vector<Entry> entries_;
    RoutineId nextId_ = 1;
    bool needsCompact_ = false;
};

}  // namespace engine
