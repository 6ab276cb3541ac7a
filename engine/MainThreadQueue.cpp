#include "engine/MainThreadQueue.h"

#include <exception>
#include <string>

namespace engine {

void MainThreadQueue::Post(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
}

std::vector<std::string> MainThreadQueue::Drain() {
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard lock(mutex_);
        tasks.swap(tasks_);
    }
    std::vector<std::string> failures;
    for (auto& task : tasks) {
        try {
            task();
        } catch (const std::exception& e) {
            failures.emplace_back(e.what());
        } catch (...) {
            failures.emplace_back("unknown exception");
        }
    }
    return failures;
}

bool MainThreadQueue::Empty() const {
    std::lock_guard lock(mutex_);
    return tasks_.empty();
}

}  // namespace engine
