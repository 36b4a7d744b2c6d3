// Blocks posted to the main run loop, as the script driver and every thread's callbacks post them: a
// batch posted at once, and a chain in which each block posts the next (a script of steps that end at
// once), with a descriptor watched as the program watches its signal pipe. Each pass of the loop looks
// at its due timers and polls its descriptors without waiting, so that a chain never holds back a
// signal, input or a timer; in exchange a post writes the loop's eventfd only while the loop may sleep.
// The reference is a bare queue under a mutex whose every post writes an eventfd and whose reader looks
// at nothing else.
//
// Before the loop looked at its timers and descriptors at every pass (and wrote its eventfd at every
// post) the ratios were about 1.02 for the batch and 1.06 for the chain (1.3 ms and 1.45 ms for 1000
// blocks); the goals are those with a tenth more. After, the batch is some hundred times faster, as it
// writes no eventfd, and the chain's poll of each pass costs about what its write did.

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

#include "Platform/Foundation/NSRunLoop.h"
#include "support/RatioReporter.h"

namespace {

constexpr int kBlocks = 1000;

// What a block does: counts, so that it is not optimised away.
int counted = 0;

// A pipe that the loop watches and that never becomes ready, as the program's loop watches its signal
// pipe and standard input.
class IdleSource {
public:
    IdleSource() {
        if (::pipe(fds_) == 0) token_ = NSRunLoop::mainRunLoop()->addFileDescriptorSource(fds_[0], POLLIN, [](short) {});
    }
    ~IdleSource() {
        if (token_) NSRunLoop::mainRunLoop()->removeFileDescriptorSource(token_);
        ::close(fds_[0]);
        ::close(fds_[1]);
    }
    IdleSource(const IdleSource&) = delete;
    IdleSource& operator=(const IdleSource&) = delete;

private:
    int fds_[2] = {-1, -1};
    int token_ = 0;
};

void BM_RunLoopBatch(benchmark::State& state) {
    const Ref<NSRunLoop>& loop = NSRunLoop::mainRunLoop();
    IdleSource source;
    for (auto _ : state) {
        for (int i = 1; i < kBlocks; ++i) loop->performBlock([] { ++counted; });
        loop->performBlock([&loop] { loop->stop(); });
        loop->run();
    }
    benchmark::DoNotOptimize(counted);
}
BENCHMARK(BM_RunLoopBatch);

void BM_RunLoopChain(benchmark::State& state) {
    const Ref<NSRunLoop>& loop = NSRunLoop::mainRunLoop();
    IdleSource source;
    int left = 0;
    std::function<void()> link = [&] {
        ++counted;
        if (--left > 0) {
            loop->performBlock(link);
        } else {
            loop->stop();
        }
    };
    for (auto _ : state) {
        left = kBlocks;
        loop->performBlock(link);
        loop->run();
    }
    benchmark::DoNotOptimize(counted);
}
BENCHMARK(BM_RunLoopChain);

// The reference: a bare queue of blocks under a mutex whose every post writes an eventfd, as a post to a
// reader that may be asleep in poll(2) must; its reader runs turns, each taking what was posted so far,
// and looks at nothing else.
class WakingQueue {
public:
    WakingQueue() : wakeFd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~WakingQueue() { ::close(wakeFd_); }
    WakingQueue(const WakingQueue&) = delete;
    WakingQueue& operator=(const WakingQueue&) = delete;

    void post(std::function<void()> block) {
        {
            std::lock_guard lock(mutex_);
            posted_.push_back(std::move(block));
        }
        uint64_t one = 1;
        benchmark::DoNotOptimize(::write(wakeFd_, &one, sizeof one));
    }
    // Runs turns until a turn finds nothing posted.
    void drain() {
        for (;;) {
            std::deque<std::function<void()>> blocks;
            {
                std::lock_guard lock(mutex_);
                blocks.swap(posted_);
            }
            if (blocks.empty()) return;
            for (auto& block : blocks) block();
        }
    }

private:
    int wakeFd_;
    std::mutex mutex_;
    std::deque<std::function<void()>> posted_;
};

void BM_WakingQueueBatch(benchmark::State& state) {
    WakingQueue queue;
    for (auto _ : state) {
        for (int i = 0; i < kBlocks; ++i) queue.post([] { ++counted; });
        queue.drain();
    }
    benchmark::DoNotOptimize(counted);
}
BENCHMARK(BM_WakingQueueBatch);

void BM_WakingQueueChain(benchmark::State& state) {
    WakingQueue queue;
    int left = 0;
    std::function<void()> link = [&] {
        ++counted;
        if (--left > 0) queue.post(link);
    };
    for (auto _ : state) {
        left = kBlocks;
        queue.post(link);
        queue.drain();
    }
    benchmark::DoNotOptimize(counted);
}
BENCHMARK(BM_WakingQueueChain);

}  // namespace

KESTREL_BENCHMARK_MAIN(RatioGoal{"BM_RunLoopBatch", "BM_WakingQueueBatch", 1.12},
                       RatioGoal{"BM_RunLoopChain", "BM_WakingQueueChain", 1.17})
