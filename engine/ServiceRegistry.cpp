/*
 * Tracks the services that own threads and stops them in reverse order, turning exceptions into
 * messages so that one failure does not keep the rest running.
 */
#include "engine/ServiceRegistry.h"

#include "engine/ExceptionText.h"

#include <algorithm>

namespace engine {

void ServiceRegistry::RememberThread(std::shared_ptr<ThreadedService> service) {
    // One service may be provided under several types; it is stopped once.
    if (std::find(threaded_.begin(), threaded_.end(), service) == threaded_.end())
        threaded_.push_back(std::move(service));
}

std::vector<std::string> ServiceRegistry::StopThreads() {
    std::vector<std::string> failures;
    // Taking the list first means a second call finds nothing to stop.
    auto stopping = std::move(threaded_);
    threaded_.clear();
    for (auto service = stopping.rbegin(); service != stopping.rend(); ++service) {
        try {
            (*service)->Stop();
        } catch (...) {
            failures.push_back(ExceptionText(std::current_exception()));
        }
    }
    return failures;
}

void ServiceRegistry::Clear() { services_.clear(); }

}  // namespace engine
