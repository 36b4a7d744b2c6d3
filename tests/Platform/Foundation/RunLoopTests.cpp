#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>

#include "tests/support/VirtualTime.h"

using RunLoop = VirtualTimeTest;

TEST_F(RunLoop, TimersFireInOrderAtTheirOwnTimes) {
    std::vector<std::pair<std::string, NSTimeInterval>> fired;
    NSTimeInterval start = now();
    auto record = [&](const char* name) {
        return [&, name](const Ref<NSTimer>&) { fired.emplace_back(name, now() - start); };
    };
    NSTimer::scheduledTimerWithTimeInterval(2.0, false, record("two"));
    NSTimer::scheduledTimerWithTimeInterval(0.5, false, record("half"));
    auto repeating = NSTimer::scheduledTimerWithTimeInterval(1.0, true, record("tick"));

    advance(2.5);
    std::vector<std::pair<std::string, NSTimeInterval>> expected = {
        {"half", 0.5}, {"tick", 1.0}, {"two", 2.0}, {"tick", 2.0}};
    EXPECT_EQ(fired, expected);
    EXPECT_DOUBLE_EQ(now() - start, 2.5);

    repeating->invalidate();
    EXPECT_FALSE(repeating->isValid());
    advance(5);
    EXPECT_EQ(fired.size(), 4u);
}

TEST_F(RunLoop, TimersCanBeMovedInvalidatedFromTheirBlockAndFiredByHand) {
    int calls = 0;
    auto timer = NSTimer::scheduledTimerWithTimeInterval(1.0, true, [&](const Ref<NSTimer>& t) {
        if (++calls == 2) t->invalidate();
    });
    advance(10);
    EXPECT_EQ(calls, 2);

    int moved = 0;
    auto later = NSTimer::scheduledTimerWithTimeInterval(1.0, false, [&](const Ref<NSTimer>&) { ++moved; });
    later->setFireDate(NSDate::dateWithTimeIntervalSinceNow(5));
    advance(4);
    EXPECT_EQ(moved, 0);
    advance(1);
    EXPECT_EQ(moved, 1);
    EXPECT_FALSE(later->isValid());  // one-shot timers end after firing

    int manual = 0;
    auto byHand = NSTimer::timerWithTimeInterval(100, false, [&](const Ref<NSTimer>&) { ++manual; });
    byHand->fire();
    byHand->fire();
    EXPECT_EQ(manual, 1);
}

TEST_F(RunLoop, TimersKeepTheirTargetUntilInvalidated) {
    struct Target : NSObject {
        int ticks = 0;
        void tick(const Ref<NSTimer>&) { ++ticks; }
    };
    auto target = std::make_shared<Target>();
    Weak<Target> weak = target;
    auto timer = NSTimer::scheduledTimerWithTimeInterval(1.0, target, &Target::tick, nullptr, true);
    target.reset();
    advance(3);
    EXPECT_EQ(weak.lock()->ticks, 3);
    timer->invalidate();
    EXPECT_TRUE(weak.expired());
}

TEST_F(RunLoop, DelayedPerformsCanBeCancelledByTargetSelectorAndArgument) {
    auto loop = NSRunLoop::mainRunLoop();
    auto target = ns("target");
    std::vector<std::string> calls;
    loop->performSelectorAfterDelay(target, "show:", ns("a"), 1, [&] { calls.push_back("show a"); });
    loop->performSelectorAfterDelay(target, "show:", ns("b"), 1, [&] { calls.push_back("show b"); });
    loop->performSelectorAfterDelay(target, "hide", nullptr, 1, [&] { calls.push_back("hide"); });
    loop->cancelPreviousPerformRequests(target.get(), "show:", ns("a"));
    advance(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"show b", "hide"}));

    loop->performSelectorAfterDelay(target, "show:", ns("c"), 1, [&] { calls.push_back("show c"); });
    loop->cancelPreviousPerformRequests(target.get());
    advance(2);
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(RunLoop, BlocksPostedFromOtherThreadsRunOnTheLoop) {
    auto loop = NSRunLoop::mainRunLoop();
    std::thread::id loopThread = std::this_thread::get_id();
    std::thread::id ranOn;
    std::thread worker([&] { loop->performBlock([&] { ranOn = std::this_thread::get_id(); }); });
    worker.join();
    loop->runUntilIdle();
    EXPECT_EQ(ranOn, loopThread);
}

TEST_F(RunLoop, FileDescriptorSourcesReportReadiness) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    auto loop = NSRunLoop::mainRunLoop();
    std::string received;
    int token = loop->addFileDescriptorSource(fds[0], POLLIN, [&](short) {
        char buffer[16];
        ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n > 0) received.append(buffer, static_cast<size_t>(n));
    });
    ASSERT_EQ(write(fds[1], "hey", 3), 3);
    loop->runUntilIdle();
    EXPECT_EQ(received, "hey");
    loop->removeFileDescriptorSource(token);
    ASSERT_EQ(write(fds[1], "!", 1), 1);
    loop->runUntilIdle();
    EXPECT_EQ(received, "hey");
    close(fds[0]);
    close(fds[1]);
}

TEST_F(RunLoop, RunReturnsWhenThereIsNothingToWaitFor) {
    auto loop = NSRunLoop::mainRunLoop();
    loop->run();  // no timers, no sources: returns at once
    int count = 0;
    NSTimer::scheduledTimerWithTimeInterval(1, true, [&](const Ref<NSTimer>& t) {
        if (++count == 3) loop->stop();
        (void)t;
    });
    loop->run();
    EXPECT_EQ(count, 3);
}

// Blocks that each post the next never end, yet every pass of the loop looks at due timers and ready
// descriptors too: a timer due now fires and a pipe with bytes in it is read while the chain goes on.
TEST_F(RunLoop, AChainOfPostedBlocksLetsDueTimersAndReadyDescriptorsIn) {
    auto loop = NSRunLoop::mainRunLoop();
    bool chaining = true;
    std::function<void()> link = [&] {
        if (chaining) loop->performBlock(link);
    };
    loop->performBlock(link);
    // A loop that never looks past the blocks would take every pass for the chain.
    auto passUntil = [&](const bool& condition) {
        for (int pass = 0; pass < 100 && !condition; ++pass) loop->runModeBeforeDate(NSDefaultRunLoopMode, nullptr);
        return condition;
    };

    bool fired = false;
    NSTimer::scheduledTimerWithTimeInterval(0, false, [&](const Ref<NSTimer>&) { fired = true; });
    EXPECT_TRUE(passUntil(fired));

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    bool handled = false;
    int token = loop->addFileDescriptorSource(fds[0], POLLIN, [&](short) {
        char byte;
        handled = read(fds[0], &byte, 1) == 1;
    });
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    EXPECT_TRUE(passUntil(handled));

    chaining = false;
    loop->runUntilIdle();
    loop->removeFileDescriptorSource(token);
    close(fds[0]);
    close(fds[1]);
}

// On the real clock the loop sleeps in poll(2) when nothing is due; a block posted from another thread
// wakes it, whether it comes just before the loop sleeps or while it sleeps. The worker posts each block
// once the loop has run the one before, so that posts meet the loop on its way to sleep.
TEST_F(RunLoop, BlocksPostedFromAnotherThreadWakeTheSleepingLoop) {
    PlatformClock::useRealClock();
    auto loop = NSRunLoop::mainRunLoop();
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // A source that never becomes ready keeps the loop waiting rather than returning.
    int token = loop->addFileDescriptorSource(fds[0], POLLIN, [](short) {});
    constexpr int kRounds = 200;
    std::atomic<int> ran{0};
    std::thread worker([&] {
        for (int round = 0; round < kRounds; ++round) {
            loop->performBlock([&] {
                if (ran.fetch_add(1) + 1 == kRounds) loop->stop();
            });
            while (ran.load() <= round) std::this_thread::yield();
        }
    });
    // A wake that is lost leaves the loop asleep until this patience, far past what the rounds take.
    bool patienceOver = false;
    auto patience = NSTimer::scheduledTimerWithTimeInterval(60, false, [&](const Ref<NSTimer>&) {
        patienceOver = true;
        loop->stop();
    });
    loop->run();
    EXPECT_FALSE(patienceOver) << ran.load() << " of " << kRounds << " blocks ran";
    // The worker ends once every block has run (after a lost wake, the loop looks in short passes).
    while (ran.load() < kRounds) loop->runModeBeforeDate(NSDefaultRunLoopMode, NSDate::dateWithTimeIntervalSinceNow(0.01));
    worker.join();
    patience->invalidate();
    loop->removeFileDescriptorSource(token);
    close(fds[0]);
    close(fds[1]);
}
