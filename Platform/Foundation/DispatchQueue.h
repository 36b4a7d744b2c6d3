#pragma once
// Dispatch queues: a serial queue runs its blocks one after another on a thread of its own, a
// concurrent queue runs them on several threads at once, and the main queue runs them on the main
// run loop. The functions keep the platform's names; a queue is an object held by reference.

#include <functional>
#include <memory>
#include <string>

#include "Platform/Foundation/NSObject.h"

class WorkerThreads;

enum dispatch_queue_attr_t { DISPATCH_QUEUE_SERIAL = 0, DISPATCH_QUEUE_CONCURRENT = 1 };
using dispatch_block_t = std::function<void()>;

class DispatchQueue : public NSObject {
    K_CLASS(DispatchQueue, NSObject)

    static Ref<DispatchQueue> queueWithLabel(std::string label, dispatch_queue_attr_t attribute);
    static const Ref<DispatchQueue>& mainQueue();
    ~DispatchQueue() override;

    const std::string& label() const { return label_; }
    bool isConcurrent() const { return attribute_ == DISPATCH_QUEUE_CONCURRENT; }
    bool isMainQueue() const { return !workers_; }
    void async(dispatch_block_t block);
    // Runs the block on the queue and waits for it. On the main queue from the main thread, and on a
    // queue from one of its own threads, the block runs at once (where the platform would deadlock).
    void sync(dispatch_block_t block);

    Ref<NSString> description() const override;

protected:
    DispatchQueue();

private:
    std::string label_;
    dispatch_queue_attr_t attribute_ = DISPATCH_QUEUE_SERIAL;
    std::unique_ptr<WorkerThreads> workers_;  // none for the main queue
};

using dispatch_queue_t = Ref<DispatchQueue>;

// The label is copied; a null label gives an empty one.
dispatch_queue_t dispatch_queue_create(const char* label, dispatch_queue_attr_t attribute);
const dispatch_queue_t& dispatch_get_main_queue();
void dispatch_async(const dispatch_queue_t& queue, dispatch_block_t block);
void dispatch_sync(const dispatch_queue_t& queue, dispatch_block_t block);
const char* dispatch_queue_get_label(const dispatch_queue_t& queue);
