/*
 * Runs operations either on a queue's own worker threads or, for the main queue, as blocks on the
 * main run loop. queue() gives a queue a WorkerThreads pool sized to the processor count, while
 * mainQueue() has none, and that absence sends each call to the run loop or makes it do nothing.
 * Each worker task puts its queue in a thread-local pointer for the length of one operation, and
 * currentQueue() reads it back.
 */
#include "Platform/Foundation/NSOperationQueue.h"

#include <thread>

#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/WorkerThreads.h"

K_DEFINE_CLASS(NSOperation)
K_DEFINE_CLASS(NSBlockOperation)
K_DEFINE_CLASS(NSInvocationOperation)
K_DEFINE_CLASS(NSOperationQueue)

namespace {
// Captured when this file's statics are initialized, so whichever thread does that counts as the
// main thread.
const std::thread::id kOperationsMainThread = std::this_thread::get_id();
thread_local NSOperationQueue* currentOperationQueue = nullptr;
}  // namespace

void NSOperation::start() {
    // The exchange lets only the first call go on, even across threads; a cancelled operation is
    // still marked finished without running main.
    if (finished_.exchange(true)) return;
    if (!cancelled_) {
        executing_ = true;
        main();
        executing_ = false;
    }
}

Ref<NSBlockOperation> NSBlockOperation::blockOperationWithBlock(std::function<void()> block) {
    auto operation = make<NSBlockOperation>();
    operation->block_ = std::move(block);
    return operation;
}

void NSBlockOperation::main() {
    if (block_) block_();
}

void NSInvocationOperation::initWithTargetSelectorObject(const Id& target, const SEL& selector, const Id& argument) {
    target_ = target;
    selector_ = selector;
    argument_ = argument;
}

void NSInvocationOperation::main() {
    if (target_) result_ = target_->performSelector(selector_, argument_);
}

Id NSInvocationOperation::result() const { return result_; }

Ref<NSOperationQueue> NSOperationQueue::queue() {
    auto queue = make<NSOperationQueue>();
    queue->workers_ = std::make_unique<WorkerThreads>(WorkerThreads::processorCount());
    queue->name_ = NSString::stringWithFormat("NSOperationQueue %p", static_cast<const void*>(queue.get()));
    return queue;
}

const Ref<NSOperationQueue>& NSOperationQueue::mainQueue() {
    // The Ref is allocated once and never freed, so the main queue is never destroyed during
    // static teardown.
    static const Ref<NSOperationQueue>* queue = [] {
        auto q = make<NSOperationQueue>();
        q->maxConcurrent_ = 1;
        q->name_ = ns("NSOperationQueue Main Queue");
        return new Ref<NSOperationQueue>(q);
    }();
    return *queue;
}

Ref<NSOperationQueue> NSOperationQueue::currentQueue() {
    if (currentOperationQueue) return currentOperationQueue->self<NSOperationQueue>();
    if (std::this_thread::get_id() == kOperationsMainThread) return mainQueue();
    return nullptr;
}

NSOperationQueue::NSOperationQueue() = default;
NSOperationQueue::~NSOperationQueue() = default;

void NSOperationQueue::addOperation(const Ref<NSOperation>& operation) {
    if (!operation) return;
    if (!workers_) {
        NSRunLoop::mainRunLoop()->performBlock([operation] { operation->start(); });
        return;
    }
    NSOperationQueue* queue = this;
    workers_->add([queue, operation] {
        // Restoring the previous value rather than clearing it leaves the thread's earlier queue
        // in place once this operation returns.
        NSOperationQueue* previous = currentOperationQueue;
        currentOperationQueue = queue;
        operation->start();
        currentOperationQueue = previous;
    });
}

void NSOperationQueue::addOperationWithBlock(std::function<void()> block) {
    addOperation(NSBlockOperation::blockOperationWithBlock(std::move(block)));
}

void NSOperationQueue::cancelAllOperations() {
    if (workers_) workers_->dropWaiting();
}

void NSOperationQueue::waitUntilAllOperationsAreFinished() {
    if (workers_) {
        workers_->waitUntilIdle();
    } else {
        NSRunLoop::mainRunLoop()->runUntilIdle();
    }
}

NSUInteger NSOperationQueue::operationCount() const { return workers_ ? workers_->count() : 0; }

void NSOperationQueue::setMaxConcurrentOperationCount(NSInteger count) {
    maxConcurrent_ = count;
    if (workers_) {
        // Values below 1 mean the default: -1 or 0 becomes the processor count, while 3 stays 3;
        // maxConcurrent_ keeps what was passed.
        workers_->setMaximumConcurrent(count < 1 ? WorkerThreads::processorCount() : static_cast<int>(count));
    }
}

void NSOperationQueue::setSuspended(bool suspended) {
    suspended_ = suspended;
    // On the main queue only the flag changes; the run loop keeps running its blocks.
    if (workers_) workers_->setSuspended(suspended);
}
