#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

// Work posted from background threads (HTTP results) and run on the main
// thread at a fixed point of each frame. Post is the one part of a world that
// other threads may call.
class MainThreadQueue {
public:
    void Post(std::function<void()> task);
    // Runs what was posted before the call; tasks posted meanwhile wait for the next drain.
    // Returns the failures' messages so the caller can log them.
    std::vector<std::string> Drain();
    bool Empty() const;
    // For a dying world: drops what waits, unrun, and every later post.
    void Close();

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> tasks_;
    bool closed_ = false;
    // Lets the frame skip the lock when nothing was posted, as in most frames.
    std::atomic<bool> posted_ = false;
};

}  // namespace engine
