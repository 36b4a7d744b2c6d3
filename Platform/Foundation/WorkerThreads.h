#pragma once
// Threads that run tasks in the order given, at most a set number at a time: the engine under the
// dispatch queues and the operation queues. Threads are started when tasks arrive and kept until the
// object is destroyed, which waits for the running tasks and drops the ones still waiting.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class WorkerThreads {
public:
    explicit WorkerThreads(int maximumConcurrent) : maximum_(maximumConcurrent < 1 ? 1 : maximumConcurrent) {}
    ~WorkerThreads();
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

    void add(std::function<void()> task);
    // Blocks until no task is waiting or running.
    void waitUntilIdle();
    // Changes how many tasks may run at once (at least 1); running tasks finish as they are.
    void setMaximumConcurrent(int maximum);
    // While suspended, waiting tasks are not started.
    void setSuspended(bool suspended);
    bool isSuspended() const;
    // Waiting plus running tasks.
    size_t count() const;
    // Drops the tasks that have not started; answers how many.
    size_t dropWaiting();
    // Whether the calling thread is one of these workers.
    bool isWorkerThread() const;

    // The number of processors, at least 1.
    static int processorCount();

private:
    void work();
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> tasks_;
    std::vector<std::thread> threads_;
    int maximum_;
    int running_ = 0;
    int waitingThreads_ = 0;
    bool suspended_ = false;
    bool stopping_ = false;
};
