#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Behaviour;
class Engine;

// Operations of behaviours invoked by name after a delay in game time.
class InvocationQueue {
public:
    explicit InvocationQueue(Engine& world) : world_(world) {}

    void Schedule(Behaviour& owner, std::string_view operation, float delay);
    void Cancel(const Behaviour& owner, std::string_view operation);
    void CancelAll(const Behaviour& owner);
    bool IsPending(const Behaviour& owner, std::string_view operation) const;

    // Runs what is due, earliest first; an invocation scheduled now waits at
    // least until the next frame.
    void RunDue();

private:
    struct Pending {
        Behaviour* owner;
        std::string operation;
        double due;
        std::uint64_t frame;
        std::uint64_t order;
    };

    Engine& world_;
    std::vector<Pending> pending_;
    std::uint64_t nextOrder_ = 0;
};

}  // namespace engine
