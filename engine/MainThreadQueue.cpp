/*
 * Hands tasks from other threads to the thread that calls Drain, with a mutex guarding the list
 * and an atomic flag that spares idle drains the lock.
 */
#include "engine/MainThreadQueue.h"

#include "engine/ExceptionText.h"

#include <exception>

namespace engine {

void MainThreadQueue::Post(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    tasks_.push_back(std::move(task));
    posted_.store(true, std::memory_order_release);
}

std::vector<std::string> MainThreadQueue::Drain() {
    if (!posted_.load(std::memory_order_acquire)) return {};
    std::vector<std::function<void()>> tasks;
    {
        // Tasks run after the lock is released, so a task may call Post without deadlocking.
        std::lock_guard lock(mutex_);
        tasks.swap(tasks_);
        posted_.store(false, std::memory_order_relaxed);
    }
    std::vector<std::string> failures;
    for (auto& task : tasks) {
        try {
            task();
        } catch (...) {
            failures.push_back(ExceptionText(std::current_exception()));
        }
    }
    return failures;
}

bool MainThreadQueue::Empty() const {
    std::lock_guard lock(mutex_);
    return tasks_.empty();
}

void MainThreadQueue::Close() {
    // Declared outside the locked block so the tasks are destroyed after unlocking; a destructor
    // of something they captured may call Post.
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        dropped.swap(tasks_);
        posted_.store(false, std::memory_order_relaxed);
    }
}

}  // namespace engine
