/*
 * Tests dispatch queues, operation queues and NSInvocation calls through class method tables.
 * Serial queues run blocks in order on one thread other than the caller's, and a nested sync on
 * the same queue runs at once; concurrent queues run every block. One test checks that a block
 * holding the last reference to its queue lets the queue and its thread end. A virtual-time
 * fixture runs the main queues on the main run loop, and an operation queue is checked for order,
 * suspension and cancellation. The invocation test traces how arguments fill a selector's colon
 * slots.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <set>
#include <mutex>
#include <thread>

#include "Platform/Foundation/Foundation.h"
#include "tests/support/VirtualTime.h"

namespace {

TEST(DispatchQueue, SerialQueuesRunInOrderOnOneThread) {
    dispatch_queue_t queue = dispatch_queue_create("org.kestrel.test.serial", DISPATCH_QUEUE_SERIAL);
    EXPECT_STREQ(dispatch_queue_get_label(queue), "org.kestrel.test.serial");
    std::vector<int> order;
    std::set<std::thread::id> threads;
    for (int i = 0; i < 50; ++i) {
        // order and threads are not locked: the serial queue runs one block at a time, and the
        // sync below returns only after all of them, so the test reads them safely.
        dispatch_async(queue, [&, i] {
            order.push_back(i);
            threads.insert(std::this_thread::get_id());
        });
    }
    // sync waits for everything before it; from inside the queue it runs at once.
    bool nested = false;
    // The outer sync waits for the 50 earlier blocks; the inner one comes from the queue's own
    // thread and runs at once, where waiting its turn would deadlock.
    dispatch_sync(queue, [&] { dispatch_sync(queue, [&] { nested = true; }); });
    EXPECT_TRUE(nested);
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], i);
    EXPECT_EQ(threads.size(), 1u);
    // Exactly one thread ran the blocks, and it was not the test's thread.
    EXPECT_FALSE(threads.count(std::this_thread::get_id()));
}

TEST(DispatchQueue, ConcurrentQueuesRunEverything) {
    dispatch_queue_t queue = dispatch_queue_create("c", DISPATCH_QUEUE_CONCURRENT);
    EXPECT_TRUE(queue->isConcurrent());
    std::mutex mutex;
    std::condition_variable done;
    int count = 0;
    for (int i = 0; i < 100; ++i) {
        dispatch_async(queue, [&] {
            // Blocks may run at the same time on several threads, so count is changed under the
            // mutex, and the hundredth block notifies.
            std::lock_guard lock(mutex);
            if (++count == 100) done.notify_one();
        });
    }
    std::unique_lock lock(mutex);
    // The predicate also covers the case where the last block finished before the wait began.
    done.wait(lock, [&] { return count == 100; });
    EXPECT_EQ(count, 100);
}

// Says when the thread that set it ends.
struct ThreadEnd {
    std::shared_ptr<std::promise<void>> ended;
    // Runs at thread exit on the thread whose copy holds the promise, so a ready future means that
    // thread ended.
    ~ThreadEnd() {
        if (ended) ended->set_value();
    }
};
thread_local ThreadEnd threadEnd;

// Holds a queue and says when it has let it go.
class LastHolder {
public:
    explicit LastHolder(dispatch_queue_t queue) : queue_(std::move(queue)) {}
    // The queue reference is dropped before gone is set, so a ready gone future means the queue
    // was already let go.
    ~LastHolder() {
        queue_ = nullptr;
        gone_->set_value();
    }
    std::future<void> gone() { return gone_->get_future(); }

private:
    dispatch_queue_t queue_;
    std::shared_ptr<std::promise<void>> gone_ = std::make_shared<std::promise<void>>();
};

TEST(DispatchQueue, ABlockMayDropTheLastReferenceToItsQueue) {
    // The block is the queue's last holder: when it is released, on the queue's own thread, the queue and
    // its threads go, and that thread must end without touching them again (it used to lock the freed
    // queue's mutex, and hung there or worse).
    for (dispatch_queue_attr_t attribute : {DISPATCH_QUEUE_SERIAL, DISPATCH_QUEUE_CONCURRENT}) {
        for (int i = 0; i < 50; ++i) {
            dispatch_queue_t queue = dispatch_queue_create("last", attribute);
            // The holder is moved into the block below, which leaves the block as the LastHolder's
            // only owner.
            auto holder = std::make_shared<LastHolder>(queue);
            std::future<void> gone = holder->gone();
            auto ended = std::make_shared<std::promise<void>>();
            std::future<void> threadEnded = ended->get_future();
            std::promise<void> released;
            std::shared_future<void> mayEnd = released.get_future().share();
            // mayEnd holds the block until the test has dropped its own queue reference, so the
            // block's release destroys LastHolder and with it the last queue reference, on the
            // queue's own thread.
            dispatch_async(queue, [holder = std::move(holder), ended = std::move(ended), mayEnd] {
                threadEnd.ended = ended;
                mayEnd.wait();
            });
            // Dropped before released is set, so the test never holds the queue when the block is
            // released.
            queue = nullptr;
            released.set_value();
            // A fault hangs the queue's thread: give up on it after a deadline instead of hanging the test.
            ASSERT_EQ(gone.wait_for(std::chrono::seconds(10)), std::future_status::ready)
                << "the block was never released";
            ASSERT_EQ(threadEnded.wait_for(std::chrono::seconds(10)), std::future_status::ready)
                << "the queue's thread did not end";
        }
    }
}

class MainQueueTest : public VirtualTimeTest {};

TEST_F(MainQueueTest, TheMainQueuesRunOnTheMainRunLoop) {
    std::vector<std::string> ran;
    dispatch_async(dispatch_get_main_queue(), [&] { ran.push_back("dispatch"); });
    NSOperationQueue::mainQueue()->addOperationWithBlock([&] { ran.push_back("operation"); });
    // Neither block runs when it is posted; both wait for a pass of the main run loop.
    EXPECT_TRUE(ran.empty());
    NSRunLoop::mainRunLoop()->runUntilIdle();
    EXPECT_EQ(ran, (std::vector<std::string>{"dispatch", "operation"}));
    bool inline_ = false;
    // Called on the main run loop's thread, sync runs the block at once rather than waiting for a
    // loop pass.
    dispatch_sync(dispatch_get_main_queue(), [&] { inline_ = true; });
    EXPECT_TRUE(inline_);
    EXPECT_EQ(NSOperationQueue::currentQueue(), NSOperationQueue::mainQueue());
}

TEST(NSOperationQueue, OneAtATimeInOrderAndSuspension) {
    Ref<NSOperationQueue> queue = NSOperationQueue::queue();
    // A maximum of one concurrent operation makes the operations run one at a time in the order
    // added.
    queue->setMaxConcurrentOperationCount(1);
    queue->setName(ns("work"));
    // Suspension holds every operation back while they are added, so the count of 21 includes the
    // cancelled one and order stays empty.
    queue->setSuspended(true);
    std::mutex mutex;
    std::vector<int> order;
    Ref<NSOperationQueue> seen;
    for (int i = 0; i < 20; ++i) {
        queue->addOperationWithBlock([&, i] {
            std::lock_guard lock(mutex);
            order.push_back(i);
            // Set inside the operation, this shows currentQueue answers the queue that is running
            // it.
            seen = NSOperationQueue::currentQueue();
        });
    }
    auto cancelled = NSBlockOperation::blockOperationWithBlock([&] { order.push_back(-1); });
    // Cancelled before it is added, the operation finishes without running its block, so -1 never
    // reaches order.
    cancelled->cancel();
    queue->addOperation(cancelled);
    EXPECT_EQ(queue->operationCount(), 21u);
    EXPECT_TRUE(order.empty());
    queue->setSuspended(false);
    queue->waitUntilAllOperationsAreFinished();
    ASSERT_EQ(order.size(), 20u);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(order[i], i);
    EXPECT_EQ(seen, queue);
    EXPECT_TRUE(cancelled->isFinished());
    EXPECT_EQ(queue->operationCount(), 0u);
}

// The method lambdas capture nothing and record their arguments here instead.
std::vector<std::string> calls;

class InvocationTarget : public NSObject {
    K_CLASS(InvocationTarget, NSObject)
};
K_DEFINE_CLASS(InvocationTarget)

TEST(NSInvocation, CallsTheClassTableMethod) {
    // A one-argument method has a single slot, at index 2, so index 3 throws.
    InvocationTarget::classObject()->addMethod("note:", [](NSObject&, const Id& argument) {
        calls.push_back(argument->description()->utf8());
        return Id();
    });
    Id target = make<InvocationTarget>();
    Ref<NSInvocation> invocation = NSInvocation::invocationWithTargetSelector(target, "note:");
    invocation->setArgumentAtIndex(ns("first"), 2);
    EXPECT_THROW(invocation->setArgumentAtIndex(ns("second"), 3), NSException);
    invocation->invoke();
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
    // Making the invocation checks the selector, so an unknown one throws before any invoke.
    EXPECT_THROW(NSInvocation::invocationWithTargetSelector(target, "unknown"), NSException);

    // A method of several arguments: one per ":" of the selector, from index 2 on; unset ones are nil.
    InvocationTarget::classObject()->addMethodWithArguments("note:and:", [](NSObject&, const std::vector<Id>& arguments) {
        for (const Id& argument : arguments) calls.push_back(argument ? argument->description()->utf8() : "nil");
        return Id();
    });
    calls.clear();
    invocation = NSInvocation::invocationWithTargetSelector(target, "note:and:");
    invocation->setArgumentAtIndex(ns("b"), 3);
    EXPECT_EQ(invocation->argumentAtIndex(2), nullptr);
    invocation->invoke();
    invocation->setArgumentAtIndex(ns("a"), 2);
    EXPECT_THROW(invocation->setArgumentAtIndex(ns("c"), 4), NSException);
    EXPECT_THROW(invocation->setArgumentAtIndex(ns("self"), 1), NSException);
    invocation->invoke();
    // Trace: the first invoke has only b at index 3, giving nil then b; after a is set at index 2,
    // the second invoke gives a then b. Index 4 is past the two colons, and index 1 is not an
    // argument slot, so both throw.
    EXPECT_EQ(calls, (std::vector<std::string>{"nil", "b", "a", "b"}));
    // performSelector reaches it too, with its one argument first.
    calls.clear();
    // performSelector fills only the first slot, so the second argument arrives as nil.
    target->performSelector("note:and:", ns("only"));
    EXPECT_EQ(calls, (std::vector<std::string>{"only", "nil"}));
    EXPECT_TRUE(target->respondsToSelector("note:and:"));
}

}  // namespace
