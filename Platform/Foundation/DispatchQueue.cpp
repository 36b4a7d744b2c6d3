/*
 * Queues run on one of two kinds of executor. A queue made by queueWithLabel owns a WorkerThreads
 * pool and hands its blocks to it: one thread when serial, one per processor when concurrent. The
 * single main queue has no pool and posts its blocks to the main run loop. sync is built on async
 * and a promise, except where waiting would block the very thread that must run the block. The
 * C-style functions forward to the object and do nothing with a nil queue.
 */
#include "Platform/Foundation/DispatchQueue.h"

#include <future>
#include <thread>

#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/WorkerThreads.h"

K_DEFINE_CLASS(DispatchQueue)

namespace {
// Taken when the program loads, on the main thread.
const std::thread::id kMainThread = std::this_thread::get_id();
}  // namespace

Ref<DispatchQueue> DispatchQueue::queueWithLabel(std::string label, dispatch_queue_attr_t attribute) {
    auto queue = make<DispatchQueue>();
    queue->label_ = std::move(label);
    queue->attribute_ = attribute;
    queue->workers_ = std::make_unique<WorkerThreads>(
        attribute == DISPATCH_QUEUE_CONCURRENT ? WorkerThreads::processorCount() : 1);
    return queue;
}

const Ref<DispatchQueue>& DispatchQueue::mainQueue() {
    // Allocated once and never freed, so the returned reference stays valid even while other
    // statics are being destroyed; with no workers_, isMainQueue() is true for it.
    static const Ref<DispatchQueue>* queue = [] {
        auto q = make<DispatchQueue>();
        q->label_ = "com.apple.main-thread";
        return new Ref<DispatchQueue>(q);
    }();
    return *queue;
}

DispatchQueue::DispatchQueue() = default;
DispatchQueue::~DispatchQueue() = default;

void DispatchQueue::async(dispatch_block_t block) {
    if (!block) return;
    // Only the main queue lacks workers, so its blocks go to the main run loop instead of a thread
    // pool.
    if (!workers_) {
        NSRunLoop::mainRunLoop()->performBlock(std::move(block));
        return;
    }
    workers_->add(std::move(block));
}

void DispatchQueue::sync(dispatch_block_t block) {
    if (!block) return;
    // On the main queue, a caller already on the main thread runs the block itself; on a queue
    // with workers, only one of its own threads does.
    bool runHere = workers_ ? workers_->isWorkerThread() : std::this_thread::get_id() == kMainThread;
    if (runHere) {
        block();
        return;
    }
    std::promise<void> done;
    auto finished = done.get_future();
    // Capturing block and done by reference holds because this frame waits on finished until the
    // block has run.
    async([&block, &done] {
        block();
        done.set_value();
    });
    finished.wait();
}

Ref<NSString> DispatchQueue::description() const {
    return NSString::stringWithFormat("<DispatchQueue: %p> { label = %s, %s }", static_cast<const void*>(this),
                                      label_, isConcurrent() ? "concurrent" : "serial");
}

dispatch_queue_t dispatch_queue_create(const char* label, dispatch_queue_attr_t attribute) {
    return DispatchQueue::queueWithLabel(label ? label : "", attribute);
}

const dispatch_queue_t& dispatch_get_main_queue() { return DispatchQueue::mainQueue(); }

void dispatch_async(const dispatch_queue_t& queue, dispatch_block_t block) {
    if (queue) queue->async(std::move(block));
}

void dispatch_sync(const dispatch_queue_t& queue, dispatch_block_t block) {
    if (queue) queue->sync(std::move(block));
}

// The pointer is the queue's own label string, valid while the queue lives.
const char* dispatch_queue_get_label(const dispatch_queue_t& queue) { return queue ? queue->label().c_str() : ""; }
