#pragma once

#include <cstdint>
#include <functional>

namespace engine {

// The world's clocks. Only the host moves them, through Engine::Step and
// Engine::PassRealTime; nothing here reads the machine's clock.
class Time {
public:
    double GameTime() const { return time_; }
    double UnscaledTime() const { return unscaledTime_; }
    float DeltaTime() const { return deltaTime_; }
    float UnscaledDeltaTime() const { return unscaledDeltaTime_; }
    float TimeScale() const { return timeScale_; }
    void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
    double RealtimeSinceStartup() const { return realtime_; }
    std::uint64_t FrameCount() const { return frameCount_; }

    // Milliseconds since the epoch; starts where the host sets it and moves on
    // with real time, unless the host gives a clock of its own.
    std::int64_t WallClockMilliseconds() const;
    void SetWallClock(std::int64_t millisecondsSinceEpoch);
    // A host that steps faster than real time and talks to real services
    // (timeouts, retry back-off) reads the machine's clock here, as a phone's
    // game and wall clocks agree. Cleared by SetWallClock.
    void SetWallClockSource(std::function<std::int64_t()> source);

    void BeginFrame(float dt);
    void PassRealTime(double seconds);

private:
    double time_ = 0;
    double unscaledTime_ = 0;
    float deltaTime_ = 0;
    float unscaledDeltaTime_ = 0;
    float timeScale_ = 1;
    double realtime_ = 0;
    std::uint64_t frameCount_ = 0;
    std::int64_t wallClockBase_ = 0;
    double wallClockSetAt_ = 0;
    std::function<std::int64_t()> wallClockSource_;
};

}  // namespace engine
