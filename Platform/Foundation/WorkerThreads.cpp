#include "Platform/Foundation/WorkerThreads.h"

#include <algorithm>

WorkerThreads::~WorkerThreads() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        tasks_.clear();
    }
    wake_.notify_all();
    for (auto& thread : threads_) {
        // A task that releases the last reference to its own queue runs on one of these threads.
        if (thread.get_id() == std::this_thread::get_id()) {
            thread.detach();
        } else {
            thread.join();
        }
    }
}

void WorkerThreads::add(std::function<void()> task) {
    if (!task) return;
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    if (waitingThreads_ == 0 && static_cast<int>(threads_.size()) < maximum_) {
        threads_.emplace_back([this] { work(); });
    } else {
        wake_.notify_one();
    }
}

void WorkerThreads::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++waitingThreads_;
        wake_.wait(lock, [this] {
            return stopping_ || (!suspended_ && !tasks_.empty() && running_ < maximum_);
        });
        --waitingThreads_;
        if (stopping_) return;
        auto task = std::move(tasks_.front());
        tasks_.pop_front();
        ++running_;
        lock.unlock();
        task();
        task = nullptr;  // released outside the lock
        lock.lock();
        --running_;
        if (running_ == 0 && tasks_.empty()) idle_.notify_all();
        wake_.notify_one();
    }
}

void WorkerThreads::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return (tasks_.empty() || suspended_) && running_ == 0; });
}

void WorkerThreads::setMaximumConcurrent(int maximum) {
    {
        std::lock_guard lock(mutex_);
        maximum_ = std::max(1, maximum);
        int missing = std::min<int>(maximum_ - static_cast<int>(threads_.size()), static_cast<int>(tasks_.size()));
        for (int i = 0; i < missing; ++i) threads_.emplace_back([this] { work(); });
    }
    wake_.notify_all();
}

void WorkerThreads::setSuspended(bool suspended) {
    {
        std::lock_guard lock(mutex_);
        suspended_ = suspended;
        if (!suspended_) {
            int missing = std::min<int>(maximum_ - static_cast<int>(threads_.size()), static_cast<int>(tasks_.size()));
            for (int i = 0; i < missing; ++i) threads_.emplace_back([this] { work(); });
        }
    }
    wake_.notify_all();
    idle_.notify_all();
}

bool WorkerThreads::isSuspended() const {
    std::lock_guard lock(mutex_);
    return suspended_;
}

size_t WorkerThreads::count() const {
    std::lock_guard lock(mutex_);
    return tasks_.size() + static_cast<size_t>(running_);
}

size_t WorkerThreads::dropWaiting() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(tasks_);
        if (running_ == 0) idle_.notify_all();
    }
    return dropped.size();
}

bool WorkerThreads::isWorkerThread() const {
    std::lock_guard lock(mutex_);
    auto self = std::this_thread::get_id();
    return std::any_of(threads_.begin(), threads_.end(), [&](const std::thread& t) { return t.get_id() == self; });
}

int WorkerThreads::processorCount() { return std::max(1u, std::thread::hardware_concurrency()); }
