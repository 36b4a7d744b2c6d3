#pragma once
// Operations and operation queues. A queue runs its operations on threads of its own, at most
// maxConcurrentOperationCount at a time, in the order added; the main queue runs them on the main run
// loop. A suspended queue starts nothing until it is resumed (the main queue cannot be suspended).

#include <atomic>
#include <functional>
#include <memory>

#include "Platform/Foundation/NSObject.h"

class WorkerThreads;

class NSOperation : public NSObject {
    K_CLASS(NSOperation, NSObject)

    // The work; the base does nothing.
    virtual void main() {}
    // Runs main() unless the operation was cancelled; an operation runs once.
    void start();
    void cancel() { cancelled_ = true; }
    bool isCancelled() const { return cancelled_; }
    bool isExecuting() const { return executing_; }
    bool isFinished() const { return finished_; }

protected:
    NSOperation() = default;

private:
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> executing_{false};
    std::atomic<bool> finished_{false};
};

class NSBlockOperation : public NSOperation {
    K_CLASS(NSBlockOperation, NSOperation)

    static Ref<NSBlockOperation> blockOperationWithBlock(std::function<void()> block);
    void main() override;

protected:
    NSBlockOperation() = default;

private:
    std::function<void()> block_;
};

// An operation that makes one call by selector (the target's class table holds the method) and keeps
// what the call answers.
class NSInvocationOperation : public NSOperation {
    K_CLASS(NSInvocationOperation, NSOperation)

    // The call of the selector on the target with the argument (nil for a selector without one).
    void initWithTargetSelectorObject(const Id& target, const SEL& selector, const Id& argument);
    void main() override;
    // What the call answered; nil until the operation has run.
    Id result() const;

protected:
    NSInvocationOperation() = default;

private:
    Id target_;
    SEL selector_;
    Id argument_;
    Id result_;
};

inline constexpr NSInteger NSOperationQueueDefaultMaxConcurrentOperationCount = -1;

class NSOperationQueue : public NSObject {
    K_CLASS(NSOperationQueue, NSObject)

    // A new queue of its own (the two-phase creation of the platform's [[NSOperationQueue alloc] init]).
    static Ref<NSOperationQueue> queue();
    static const Ref<NSOperationQueue>& mainQueue();
    // The queue whose operation is running on this thread: the main queue on the main thread; nil on
    // other threads.
    static Ref<NSOperationQueue> currentQueue();
    ~NSOperationQueue() override;

    void addOperation(const Ref<NSOperation>& operation);
    void addOperationWithBlock(std::function<void()> block);
    // Drops the operations that have not started; running ones finish.
    void cancelAllOperations();
    // Blocks until every operation added so far has finished (or, while suspended, until none runs).
    void waitUntilAllOperationsAreFinished();
    NSUInteger operationCount() const;

    // -1 (the default) lets the system choose: one per processor.
    NSInteger maxConcurrentOperationCount() const { return maxConcurrent_; }
    void setMaxConcurrentOperationCount(NSInteger count);
    bool isSuspended() const { return suspended_; }
    void setSuspended(bool suspended);
    Ref<NSString> name() const { return name_; }
    void setName(const Ref<NSString>& name) { name_ = name; }
    bool isMainQueue() const { return !workers_; }

protected:
    NSOperationQueue();

private:
    NSInteger maxConcurrent_ = NSOperationQueueDefaultMaxConcurrentOperationCount;
    std::atomic<bool> suspended_{false};
    Ref<NSString> name_;
    std::unique_ptr<WorkerThreads> workers_;  // none for the main queue
};
