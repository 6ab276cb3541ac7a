#pragma once

namespace engine {

// A service that runs a thread of its own (an HTTP client, a file writer).
// Provided to a world, it is stopped when the world dies: after every object
// is gone, before the main-thread queue and the services go, so nothing the
// thread posts can reach a dead world. Services are stopped newest first.
class ThreadedService {
public:
    virtual ~ThreadedService() = default;
    // Ends the thread and joins it; once it returns the service posts nothing more.
    // Called once, on the main thread.
    virtual void Stop() = 0;
};

}  // namespace engine
