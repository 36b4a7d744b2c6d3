/*
 * Checks the lifecycle of a single animation on UITestCase's virtual clock. Each test starts a
 * KNoAnimation or a fade, moves time with advance, and compares what an EventLog took since its
 * last take. Together the tests fix the order of observers, one-time blocks and persistent blocks
 * within each moment. They also cover locked and unlocked restarts, delays, validation at start,
 * and the nesting of the ignored-touches count. The last two tests check the abstract base and the
 * options store and description.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/Kestrel/Animation/AnimationTestSupport.h"

using ::testing::HasSubstr;

namespace {
// Watches the animation's notifications and gives it persistent and one-time blocks that log too.
void watchEverything(EventLog& log, const Ref<KAnimation>& animation) {
    // The persistent blocks are set here, before the one-time blocks that come with start. Yet the
    // tests expect the one-time block to run first in each moment, so that order comes from the
    // animation, not from the order of setting. The blocks capture log by reference, so log must
    // outlive every run.
    log.watch(animation, "note");
    animation->setWillStartBlock([&log] { log.add("block willStart"); });
    animation->setDidStartBlock([&log] { log.add("block didStart"); });
    animation->setWillStopBlock(
        [&log](bool finished) { log.add(finished ? "block willStop YES" : "block willStop NO"); });
    animation->setDidStopBlock(
        [&log](bool finished) { log.add(finished ? "block didStop YES" : "block didStop NO"); });
}

void startWithOneTimeBlocks(EventLog& log, const Ref<KAnimation>& animation) {
    // These four blocks last for one run only; the animation drops them once it has stopped.
    animation->startDidStartWillStopDidStop(
        [&log] { log.add("once willStart"); }, [&log] { log.add("once didStart"); },
        [&log](bool finished) { log.add(finished ? "once willStop YES" : "once willStop NO"); },
        [&log](bool finished) { log.add(finished ? "once didStop YES" : "once didStop NO"); });
}
}  // namespace

class KAnimationModel : public AnimationTest {};

TEST_F(KAnimationModel, EachMomentRunsObserversThenTheOneTimeBlockThenThePersistentOne) {
    EventLog log;
    auto animation = KNoAnimation::animation();
    animation->setDuration(0.5);
    watchEverything(log, animation);
    EXPECT_TRUE(animation->isInitialized());

    startWithOneTimeBlocks(log, animation);
    EXPECT_EQ(log.take(), (Events{"note willStart", "once willStart", "block willStart", "note didStart",
                                  "once didStart", "block didStart"}));
    EXPECT_TRUE(animation->isStarted());
    // At 0.49 of the 0.5 duration nothing is due. The next 0.01 reaches the end exactly and posts
    // all stop moments with finished YES.
    advance(0.49);
    EXPECT_EQ(log.take(), Events{});
    advance(0.01);
    EXPECT_EQ(log.take(), (Events{"note willStop YES", "once willStop YES", "block willStop YES",
                                  "note didStop YES", "once didStop YES", "block didStop YES"}));
    EXPECT_TRUE(animation->isStopped());

    // A second run: the one-time blocks are gone, the persistent ones stay.
    animation->start();
    advance(0.5);
    EXPECT_EQ(log.take(),
              (Events{"note willStart", "block willStart", "note didStart", "block didStart",
                      "note willStop YES", "block willStop YES", "note didStop YES", "block didStop YES"}));
}

TEST_F(KAnimationModel, ZeroDurationPassesEveryMomentInsideStart) {
    EventLog log;
    // The duration stays at KNoAnimation's default of 0. So start itself passes all four moments,
    // and the animation is stopped before start returns, with no advance.
    auto animation = KNoAnimation::animation();
    log.watch(animation, "a");
    animation->start();
    EXPECT_EQ(log.take(), (Events{"a willStart", "a didStart", "a willStop YES", "a didStop YES"}));
    EXPECT_TRUE(animation->isStopped());
}

TEST_F(KAnimationModel, StopBeforeTheEndReportsUnfinishedOnce) {
    EventLog log;
    auto animation = wait(0.5, "a");
    log.watch(animation, "a");
    int didStopRuns = 0;
    animation->start([&](bool finished) {
        EXPECT_FALSE(finished);
        ++didStopRuns;
    });
    advance(0.2);
    log.take();
    // The stop comes at 0.2 of 0.5, so both stop events carry NO and the one-time block receives
    // false. Advancing past 0.5 afterwards shows that the cancelled end fires nothing, and the
    // block runs once.
    animation->stop();
    EXPECT_EQ(log.take(), (Events{"a willStop NO", "a didStop NO"}));
    advance(1);
    EXPECT_EQ(log.take(), Events{});
    EXPECT_EQ(didStopRuns, 1);
    // A second stop on an animation that is already stopped raises a logic exception with exactly
    // this reason.
    EXPECT_EQ(reasonRaised<KLogicException>([&] { animation->stop(); }),
              "Cannot stop if animation is not running");
}

TEST_F(KAnimationModel, LockedStartIsIgnoredButItsBlocksReplaceThePendingOnes) {
    EventLog log;
    auto animation = wait(0.5, "a");
    log.watch(animation, "a");
    animation->start([&](bool) { log.add("first block"); });
    log.take();
    advance(0.2);
    // The lock is on by default, so this start neither restarts the run nor reports anything. Its
    // one-time block still replaces the first one, so at the end only "second block" is logged.
    animation->start([&](bool) { log.add("second block"); });
    EXPECT_EQ(log.take(), Events{});  // nothing restarted
    advance(0.3);
    EXPECT_EQ(log.take(), (Events{"a willStop YES", "a didStop YES", "second block"}));
    // The one-time block ran once.
    animation->start();
    advance(0.5);
    // The one-time block was spent on the previous run, so only observer events appear here.
    EXPECT_EQ(log.take(), (Events{"a willStart", "a didStart", "a willStop YES", "a didStop YES"}));
}

TEST_F(KAnimationModel, UnlockedStartEndsTheRunningRunOrDropsThePendingDelay) {
    EventLog log;
    auto animation = wait(0.5, "a");
    // With the lock off, a start during a run stops that run unfinished and begins a new run
    // within the same call.
    animation->setValueForOption(ns(false), KAnimationLockWhileRunningOption);
    log.watch(animation, "a");
    animation->start();
    advance(0.2);
    log.take();
    animation->start();
    EXPECT_EQ(log.take(), (Events{"a willStop NO", "a didStop NO", "a willStart", "a didStart"}));
    // The new run is timed from the restart: it takes a full 0.5 more, not the 0.3 the old run had
    // left.
    advance(0.5);
    EXPECT_EQ(log.take(), (Events{"a willStop YES", "a didStop YES"}));

    // Waiting out a delay: the delay starts again, and nothing is reported for the dropped wait.
    animation->setDelay(1);
    animation->start();
    advance(0.6);
    // This restart at 0.6 drops the pending delay and waits a full 1 again. So the begin lands at
    // 0.6 + 1 = 1.6, after the 0.6 and 0.4 advances below, and not at 1.0.
    animation->start();
    advance(0.6);
    EXPECT_EQ(log.take(), Events{});
    advance(0.4);
    EXPECT_EQ(log.take(), (Events{"a willStart", "a didStart"}));
}

TEST_F(KAnimationModel, DelayedStartIsStartedAtOnceAndBeginsAfterTheDelay) {
    EventLog log;
    auto animation = wait(0.5, "a");
    animation->setDelay(1);
    log.watch(animation, "a");
    animation->start();
    // The animation counts as started during its delay, even though willStart is posted only once
    // the 1.0 delay has elapsed.
    EXPECT_TRUE(animation->isStarted());
    advance(0.99);
    EXPECT_EQ(log.take(), Events{});
    advance(0.01);
    EXPECT_EQ(log.take(), (Events{"a willStart", "a didStart"}));
    advance(0.5);
    EXPECT_EQ(log.take(), (Events{"a willStop YES", "a didStop YES"}));
}

TEST_F(KAnimationModel, StoppedDuringItsDelayItNeverBeginsAndReportsUnfinished) {
    EventLog log;
    auto animation = wait(0.5, "a");
    animation->setDelay(1);
    log.watch(animation, "a");
    animation->start();
    advance(0.5);
    // The stop comes 0.5 into the 1.0 delay, so the run never began. It still reports willStop and
    // didStop with NO, and touches are free afterwards.
    animation->stop();
    EXPECT_EQ(log.take(), (Events{"a willStop NO", "a didStop NO"}));
    EXPECT_TRUE(animation->isStopped());
    EXPECT_FALSE(ignoringTouches());
    advance(2);
    EXPECT_EQ(log.take(), Events{});
    // Not stuck: a locked animation starts again.
    animation->start();
    // A fresh run takes 1.0 of delay plus 0.5 of duration, so it fits exactly in 1.5.
    advance(1.5);
    EXPECT_EQ(log.take(), (Events{"a willStart", "a didStart", "a willStop YES", "a didStop YES"}));
}

TEST_F(KAnimationModel, NegativeDurationOrDelayRaisesAtStartNamingTheDurationFirst) {
    struct Case {
        double duration, delay;
        const char* named;
    };
    // The cases are a negative delay alone, a negative duration alone, and both negative. In the
    // last case the duration is named, so the duration is checked before the delay.
    for (const Case& c : {Case{0.2, -1, "KAnimationDelayOption"}, Case{-1, 0, "KAnimationDurationOption"},
                          Case{-1, -1, "KAnimationDurationOption"}}) {
        auto animation = KNoAnimation::animation();
        animation->setDuration(c.duration);  // the store takes any number; validation comes at start
        animation->setDelay(c.delay);
        // The reason names the option and the setValue:forOption: selector, even though the value
        // was set through setDuration and setDelay.
        std::string reason = reasonRaised<KInvalidArgumentException>([&] { animation->start(); });
        EXPECT_THAT(reason, HasSubstr(std::string("The argument ") + c.named +
                                      ", to [KNoAnimation-setValue:forOption:]"));
        // A failed start leaves the state at initialized.
        EXPECT_TRUE(animation->isInitialized());
    }
}

TEST_F(KAnimationModel, TouchesAreIgnoredFromWillStartToDidStopAndAlwaysReleased) {
    auto first = wait(0.5, "first");
    auto second = wait(1.0, "second");
    first->start();
    // The first run ends at 0.5 and the second at 1.0. Touches stay ignored until the last running
    // animation stops.
    second->start();
    EXPECT_TRUE(ignoringTouches());
    advance(0.5);
    EXPECT_TRUE(ignoringTouches());  // the second still runs: ignoring nests
    advance(0.5);
    EXPECT_FALSE(ignoringTouches());

    // With the option off, touches go through.
    auto free = wait(0.5, "free");
    free->setValueForOption(ns(false), KAnimationShouldIgnoreInteractionEventsOption);
    free->start();
    EXPECT_FALSE(ignoringTouches());
    advance(0.5);

    // Turning the option off during a run still releases what the run began.
    auto changed = wait(0.5, "changed");
    changed->start();
    // The run took its ignore while the option was on, so its stop at 0.5 releases it even though
    // the option now reads false.
    changed->setValueForOption(ns(false), KAnimationShouldIgnoreInteractionEventsOption);
    advance(0.5);
    EXPECT_FALSE(ignoringTouches());
    // ... and turning it on during a run ends nothing the run did not begin.
    auto other = wait(1.0, "other");
    other->start();
    // The changed animation already ran out its 0.5 above. Toggling its option now must neither
    // take nor release an ignore, so only other's ignore is held until other stops at 1.0.
    changed->setValueForOption(ns(true), KAnimationShouldIgnoreInteractionEventsOption);
    changed->setValueForOption(ns(false), KAnimationShouldIgnoreInteractionEventsOption);
    advance(1.0);
    EXPECT_FALSE(ignoringTouches());

    // An animation destroyed in the middle of a run releases the touches.
    auto layer = makeLayer();
    {
        auto fade = KSingleLayerOpacityAnimation::animation();
        fade->setLayer(layer);
        // Leaving the scope drops the test's reference. The running fade is still held through the
        // engine, so touches stay ignored.
        fade->start();
    }
    EXPECT_TRUE(ignoringTouches());
    CAAnimationEngine::shared().reset();  // drops the last reference to the animation without a stop
    EXPECT_FALSE(ignoringTouches());
}

TEST_F(KAnimationModel, TheBaseClassIsAbstract) {
    auto animation = KAnimation::animation();
    // start reaches begin, which the base class leaves unimplemented. The raise leaves the
    // animation initialized.
    EXPECT_EQ(reasonRaised<KAbstractMethodException>([&] { animation->start(); }),
              "Please override [KAnimation-begin] in KAnimation");
    EXPECT_TRUE(animation->isInitialized());
}

TEST_F(KAnimationModel, OptionsDescriptionAndProperties) {
    auto animation = KNoAnimation::animation();
    EXPECT_DOUBLE_EQ(animation->duration(), 0);  // the no-op animation's own default
    // The base class defaults to 0.2, while KNoAnimation overrides this with 0.
    EXPECT_DOUBLE_EQ(KAnimation::animation()->duration(), 0.2);
    EXPECT_TRUE(animation->valueForOption(KAnimationShouldIgnoreInteractionEventsOption)->isEqual(ns(true)));
    EXPECT_TRUE(animation->valueForOption(KAnimationLockWhileRunningOption)->isEqual(ns(true)));
    animation->setValuesForOptions(nsdict({{KAnimationDurationOption, 1.5}, {KAnimationDelayOption, 0.25}}));
    EXPECT_DOUBLE_EQ(animation->duration(), 1.5);
    EXPECT_DOUBLE_EQ(animation->delay(), 0.25);
    // The store checks types: a string for the duration is refused, and reading an unknown option
    // name raises.
    EXPECT_THROW(animation->setValueForOption(ns("long"), KAnimationDurationOption),
                 KInvalidArgumentException);
    EXPECT_THROW(animation->valueForOption(ns("KAnimationSpeedOption")), KInvalidArgumentException);

    std::string plain = animation->description()->utf8();
    // rfind(prefix, 0) == 0 tests that the description starts with the prefix.
    EXPECT_EQ(plain.rfind("(<KNoAnimation: ", 0), 0u) << plain;
    EXPECT_NE(plain.find(">state: 1, options: "), std::string::npos) << plain;
    animation->setName(ns("fade"));
    animation->setUserInfo(nsdict({{"layerKey", "logo"}}));
    std::string full = animation->description()->utf8();
    // Once a name and a userInfo are set, both appear in the description ahead of the state and
    // the options.
    EXPECT_NE(full.find(">name: fade, userInfo: {"), std::string::npos) << full;
    EXPECT_NE(full.find("}, state: 1, options: "), std::string::npos) << full;
}
