#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

class RoutineScheduler;

using RoutineId = std::uint64_t;

// What a suspended routine waits for.
struct RoutineWait {
    enum class Kind { NextFrame, GameTime, RealTime, EndOfFrame, Until, Routine };
    Kind kind = Kind::NextFrame;
    double until = 0;
    std::uint64_t frame = 0;  // frame in which the wait began
    std::function<bool()> condition;
    RoutineId routine = 0;  // the routine waited for
};

// Return type of a stepwise routine: a C++20 coroutine that the scheduler of
// its behaviour's world resumes when its wait is over.
class [[nodiscard]] Routine {
public:
    struct promise_type {
        RoutineScheduler* scheduler = nullptr;
        RoutineWait wait;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    Handle Release() { return std::exchange(handle_, {}); }

private:
    explicit Routine(Handle handle) : handle_(handle) {}
    Handle handle_;
};

namespace detail {
struct WaitAwaiter;
// Shared by the awaitables: fills the promise's wait from the scheduler's clock.
void BeginWait(Routine::Handle routine, WaitAwaiter& awaiter);

struct WaitAwaiter {
    RoutineWait::Kind kind;
    double seconds = 0;
    std::function<bool()> condition;
    RoutineId routine = 0;

    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle waiting) { BeginWait(waiting, *this); }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Waits in scaled game time: stands still while the time scale is 0.
inline detail::WaitAwaiter WaitForSeconds(float seconds) {
    return {RoutineWait::Kind::GameTime, seconds, {}};
}
// Waits in real time, whatever the time scale.
inline detail::WaitAwaiter WaitForSecondsRealtime(float seconds) {
    return {RoutineWait::Kind::RealTime, seconds, {}};
}
inline detail::WaitAwaiter NextFrame() { return {RoutineWait::Kind::NextFrame, 0, {}}; }
inline detail::WaitAwaiter EndOfFrame() { return {RoutineWait::Kind::EndOfFrame, 0, {}}; }
inline detail::WaitAwaiter WaitUntil(std::function<bool()> condition) {
    return {RoutineWait::Kind::Until, 0, std::move(condition)};
}
// Waits until another routine has finished or been stopped; one that never
// started (id 0) or is already over counts as finished. Like every wait, it
// lasts at least until the next frame.
inline detail::WaitAwaiter WaitForRoutine(RoutineId routine) {
    return {RoutineWait::Kind::Routine, 0, {}, routine};
}

}  // namespace engine
