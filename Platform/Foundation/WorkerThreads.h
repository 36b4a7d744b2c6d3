#pragma once
// Threads that run tasks in the order given, at most a set number at a time: the engine under the
// dispatch queues and the operation queues. Threads are started when tasks arrive and kept until the
// object is destroyed, which waits for the running tasks and drops the ones still waiting. A task may
// destroy the object that runs it (a block that drops the last reference to its own queue): its thread
// then ends once the task returns, on state that the threads share with the object.

#include <cstddef>
#include <functional>
#include <memory>

class WorkerThreads {
public:
    explicit WorkerThreads(int maximumConcurrent);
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
    struct State;
    // Held by the object and by every thread, so that a thread outlives the object safely.
    std::shared_ptr<State> state_;
};
