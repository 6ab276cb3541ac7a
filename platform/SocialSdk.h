#pragma once

#include <functional>

namespace platform {

// The social network's SDK, which the analytics start-up tells that the
// application was opened. Main thread only.
class SocialSdk {
public:
    virtual ~SocialSdk();

    virtual bool IsInitialized() const = 0;
    // Starts it; `done` runs once on the main thread when it has tried, after which
    // IsInitialized says whether it worked.
    virtual void Init(std::function<void()> done) = 0;
    virtual void ActivateApp() = 0;
};

}  // namespace platform
