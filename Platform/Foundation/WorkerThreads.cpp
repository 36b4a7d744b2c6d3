#include "Platform/Foundation/WorkerThreads.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// Everything the threads touch. Each thread holds the state as long as it runs, so a thread whose task
// destroyed the WorkerThreads still finds its lock and its queue of tasks when the task returns.
struct WorkerThreads::State {
    explicit State(int maximumConcurrent) : maximum(std::max(1, maximumConcurrent)) {}

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<std::function<void()>> tasks;
    std::vector<std::thread> threads;
    int maximum;
    int running = 0;
    int waitingThreads = 0;
    bool suspended = false;
    bool stopping = false;

    // Starts threads, under the lock, up to the maximum and no more than there are tasks for.
    static void startThreads(const std::shared_ptr<State>& state) {
        int missing = std::min<int>(state->maximum - static_cast<int>(state->threads.size()),
                                    static_cast<int>(state->tasks.size()));
        for (int i = 0; i < missing; ++i) state->threads.emplace_back([state] { state->work(); });
    }

    void work() {
        std::unique_lock lock(mutex);
        for (;;) {
            ++waitingThreads;
            wake.wait(lock, [this] { return stopping || (!suspended && !tasks.empty() && running < maximum); });
            --waitingThreads;
            if (stopping) return;
            auto task = std::move(tasks.front());
            tasks.pop_front();
            ++running;
            lock.unlock();
            task();
            task = nullptr;  // released outside the lock; it may hold the last reference to the owner
            lock.lock();
            --running;
            if (running == 0 && tasks.empty()) idle.notify_all();
            wake.notify_one();
        }
    }
};

WorkerThreads::WorkerThreads(int maximumConcurrent) : state_(std::make_shared<State>(maximumConcurrent)) {}

WorkerThreads::~WorkerThreads() {
    std::deque<std::function<void()>> dropped;
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        dropped.swap(state_->tasks);
        threads.swap(state_->threads);
    }
    state_->wake.notify_all();
    dropped.clear();
    for (auto& thread : threads) {
        // A task that releases the last reference to its own queue runs on one of these threads, which
        // ends by itself once the task returns.
        if (thread.get_id() == std::this_thread::get_id()) {
            thread.detach();
        } else {
            thread.join();
        }
    }
}

void WorkerThreads::add(std::function<void()> task) {
    if (!task) return;
    std::lock_guard lock(state_->mutex);
    state_->tasks.push_back(std::move(task));
    if (state_->waitingThreads == 0) {
        State::startThreads(state_);
    } else {
        state_->wake.notify_one();
    }
}

void WorkerThreads::waitUntilIdle() {
    State& state = *state_;
    std::unique_lock lock(state.mutex);
    state.idle.wait(lock, [&state] { return (state.tasks.empty() || state.suspended) && state.running == 0; });
}

void WorkerThreads::setMaximumConcurrent(int maximum) {
    {
        std::lock_guard lock(state_->mutex);
        state_->maximum = std::max(1, maximum);
        State::startThreads(state_);
    }
    state_->wake.notify_all();
}

void WorkerThreads::setSuspended(bool suspended) {
    {
        std::lock_guard lock(state_->mutex);
        state_->suspended = suspended;
        if (!suspended) State::startThreads(state_);
    }
    state_->wake.notify_all();
    state_->idle.notify_all();
}

bool WorkerThreads::isSuspended() const {
    std::lock_guard lock(state_->mutex);
    return state_->suspended;
}

size_t WorkerThreads::count() const {
    std::lock_guard lock(state_->mutex);
    return state_->tasks.size() + static_cast<size_t>(state_->running);
}

size_t WorkerThreads::dropWaiting() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(state_->mutex);
        dropped.swap(state_->tasks);
        if (state_->running == 0) state_->idle.notify_all();
    }
    return dropped.size();
}

bool WorkerThreads::isWorkerThread() const {
    std::lock_guard lock(state_->mutex);
    auto self = std::this_thread::get_id();
    return std::any_of(state_->threads.begin(), state_->threads.end(),
                       [&](const std::thread& t) { return t.get_id() == self; });
}

int WorkerThreads::processorCount() { return std::max(1u, std::thread::hardware_concurrency()); }
