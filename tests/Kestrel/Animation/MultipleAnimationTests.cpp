/*
 * Checks the group animations (sequential, simultaneous and choreographed) on the virtual clock.
 * The fixture builds a named group from a literal list of children. For a choreographed group it
 * sets the start-offsets option before the children. Each test starts a group, advances time, and
 * compares the group's own events with the child events it re-posts, as EventLog::watchChildren
 * logs them. The tests cover how duration is derived, and stops passing from child to group and
 * from group to child. They also cover validation that fails start before any child runs, lookup
 * by name and tag, option push-down, and when children may be replaced.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/Kestrel/Animation/AnimationTestSupport.h"

class MultipleAnimation : public AnimationTest {
protected:
    template <class Group>
    static Ref<Group> group(std::initializer_list<NSLiteral> children, const char* name = "g") {
        // The default name "g" is also the label most tests log under.
        auto group = named(Group::animation(), name);
        group->setAnimations(nsarray(children));
        return group;
    }
    static Ref<KChoreographedMultipleAnimation> choreographed(std::initializer_list<NSLiteral> children,
                                                              std::initializer_list<NSLiteral> offsets) {
        // Offsets pair with children by index, in seconds from the group's start. For example, {0,
        // 0.5, 1.0} begins the third child at 1.0.
        auto group = named(KChoreographedMultipleAnimation::animation(), "g");
        group->setValueForOption(nsarray(offsets),
                                 KChoreographedMultipleAnimationAnimationStartOffsetsOption);
        group->setAnimations(nsarray(children));
        return group;
    }
};

TEST_F(MultipleAnimation, SequentialRunsItsChildrenOneAfterAnother) {
    auto a = wait(0.2, "a"), b = wait(0.2, "b"), c = wait(0.2, "c");
    auto sequence = group<KSequentialMultipleAnimation>({a, b, c});
    // A sequence's duration is the sum of its children's: 3 x 0.2 = 0.6.
    EXPECT_DOUBLE_EQ(sequence->duration(), 0.6);
    EventLog log;
    log.watchChildren(sequence, "g");

    sequence->start();
    // The first child starts between the group's willStart and didStart. From then on, each
    // child's didStop is followed at once by the next child's willStart.
    EXPECT_EQ(log.take(), (Events{"g willStart", "g child willStart a", "g didStart"}));
    EXPECT_EQ(sequence->startedAnimation(), a);
    advance(0.2);
    EXPECT_EQ(log.take(), (Events{"g child didStop YES a", "g child willStart b"}));
    advance(0.2);
    EXPECT_EQ(log.take(), (Events{"g child didStop YES b", "g child willStart c"}));
    advance(0.2);
    // The group posts its own stop before it re-posts the last child's didStop. After the stop,
    // startedAnimation is empty.
    EXPECT_EQ(log.take(), (Events{"g willStop YES", "g didStop YES", "g child didStop YES c"}));
    EXPECT_TRUE(sequence->isStopped());
    EXPECT_FALSE(sequence->startedAnimation());
    EXPECT_FALSE(ignoringTouches());

    // It runs again from the first child.
    sequence->start();
    // Advancing 0.7, more than the 0.6 a run takes, lets the whole second run finish; only its
    // last event is checked.
    advance(0.7);
    EXPECT_EQ(log.take().back(), "g child didStop YES c");
}

TEST_F(MultipleAnimation, AChildStoppedDirectlyEndsTheSequence) {
    auto a = wait(0.2, "a"), b = wait(0.2, "b"), c = wait(0.2, "c");
    auto sequence = group<KSequentialMultipleAnimation>({a, b, c});
    EventLog log;
    log.watchChildren(sequence, "g");
    sequence->start();
    // At 0.3, a has ended and b is 0.1 into its run.
    advance(0.3);
    log.take();
    // Stopping b directly, rather than the group, ends the whole sequence unfinished, and c never
    // starts.
    b->stop();
    EXPECT_EQ(log.take(), (Events{"g willStop NO", "g didStop NO", "g child didStop NO b"}));
    advance(1);
    EXPECT_EQ(log.take(), Events{});
    EXPECT_TRUE(c->isInitialized());  // never started
    EXPECT_TRUE(sequence->isStopped());
}

TEST_F(MultipleAnimation, SimultaneousDurationSpansTheChildrenAndStopStopsOnlyThoseRunning) {
    auto a = wait(0.2, "a"), b = wait(0.5, "b");
    a->setDelay(0.1);
    b->setDelay(0.2);
    auto together = group<KSimultaneousMultipleAnimation>({a, b});
    // The duration is measured from the first child to begin to the last child to end.
    EXPECT_DOUBLE_EQ(together->duration(), 0.6);  // latest end 0.7 less earliest start 0.1
    EventLog log;
    log.watchChildren(together, "g");

    together->start();
    // Both children are still in their delays, so the group posts its willStart only once the
    // first child begins, at 0.1.
    EXPECT_EQ(log.take(), Events{});  // both children wait out their delays
    advance(0.1);
    EXPECT_EQ(log.take(), (Events{"g willStart", "g child willStart a", "g didStart"}));
    // At 0.4, b began at 0.2 and a ended at 0.3 (0.1 + 0.2), so the log keeps time order: b's
    // start comes before a's stop.
    advance(0.3);
    EXPECT_EQ(log.take(), (Events{"g child willStart b", "g child didStop YES a"}));
    // Only b is still running, so only b's stop is re-posted; a had already stopped finished.
    together->stop();
    EXPECT_EQ(log.take(), (Events{"g willStop NO", "g didStop NO", "g child didStop NO b"}));
    EXPECT_TRUE(a->isStopped());
    EXPECT_TRUE(b->isStopped());
}

TEST_F(MultipleAnimation, AChildStoppingUnfinishedStopsItsSiblingsBeforeTheGroupReports) {
    auto a = wait(1, "a"), b = wait(1, "b"), c = wait(1, "c");
    c->setDelay(0.5);
    auto together = group<KSimultaneousMultipleAnimation>({a, b, c});
    EventLog log;
    log.watchChildren(together, "g");
    together->start();
    advance(0.3);
    log.take();
    // One child stopped unfinished makes the group post willStop, then stop the siblings (c while
    // still in its 0.5 delay), then post didStop. Only after all that is a's own didStop
    // re-posted.
    a->stop();
    EXPECT_EQ(log.take(), (Events{"g willStop NO", "g child didStop NO b", "g child didStop NO c",
                                  "g didStop NO", "g child didStop NO a"}));
    EXPECT_TRUE(b->isStopped());
    EXPECT_TRUE(c->isStopped());  // stopped during its delay
    advance(2);
    EXPECT_EQ(log.take(), Events{});
    EXPECT_FALSE(ignoringTouches());
    // Nothing of the old run leaks into the next one.
    together->start();
    // 1.5 is c's 0.5 delay plus its duration of 1, and c ends last.
    advance(1.5);
    EXPECT_EQ(log.take().back(), "g child didStop YES c");
    EXPECT_TRUE(together->isStopped());
}

TEST_F(MultipleAnimation, ChoreographedChildrenStartAtTheirOffsets) {
    auto a = wait(0.2, "a"), b = wait(0.2, "b"), c = wait(0.2, "c");
    auto dance = choreographed({a, b, c}, {0, 0.5, 1.0});
    // The duration is the latest offset plus that child's duration: 1.0 + 0.2 = 1.2.
    EXPECT_DOUBLE_EQ(dance->duration(), 1.2);
    EventLog log;
    log.watchChildren(dance, "g");

    dance->start();
    EXPECT_EQ(log.take(), Events{});  // offset 0 starts on the next pass of the run loop
    // A zero advance is enough to run that pending pass.
    advance(0);
    EXPECT_EQ(log.take(), (Events{"g willStart", "g child willStart a", "g didStart"}));
    // At 0.5, a has already ended (at 0.2) and b starts; between the two children the group stays
    // started.
    advance(0.5);
    EXPECT_EQ(log.take(), (Events{"g child didStop YES a", "g child willStart b"}));
    advance(0.1);
    dance->stop();  // at 0.6: the second child stops, the third never starts
    EXPECT_EQ(log.take(), (Events{"g willStop NO", "g didStop NO", "g child didStop NO b"}));
    advance(2);
    EXPECT_EQ(log.take(), Events{});
    EXPECT_TRUE(c->isInitialized());

    // Stopped between two children, with none running, it reports its own stop.
    dance->start();
    // At 0.3, a has stopped and b has not begun, so no child is running and only the group's own
    // stop is posted.
    advance(0.3);
    log.take();
    dance->stop();
    EXPECT_EQ(log.take(), (Events{"g willStop NO", "g didStop NO"}));
    advance(2);
    EXPECT_EQ(log.take(), Events{});
}

TEST_F(MultipleAnimation, ChoreographedRestartCancelsTheStartsStillPending) {
    auto a = wait(0.2, "a"), b = wait(0.2, "b");
    auto dance = choreographed({a, b}, {0.5, 0.5});
    dance->setValueForOption(ns(false), KAnimationLockWhileRunningOption);
    EventLog log;
    log.watchChildren(dance, "g");
    dance->start();
    advance(0.2);
    dance->start();  // no child has started yet: the old run ends, the new one waits 0.5 again
    EXPECT_EQ(log.take(), (Events{"g willStop NO", "g didStop NO"}));
    // 0.4 + 0.1 makes 0.5 after the restart. Both offsets come due in the same pass, and the
    // group's willStart is posted with the first child.
    advance(0.4);
    EXPECT_EQ(log.take(), Events{});
    advance(0.1);
    EXPECT_EQ(log.take(),
              (Events{"g willStart", "g child willStart a", "g didStart", "g child willStart b"}));
    // Both children end 0.2 after starting. b, the last to stop, closes the group before its own
    // didStop is re-posted.
    advance(0.2);
    EXPECT_EQ(log.take(),
              (Events{"g child didStop YES a", "g willStop YES", "g didStop YES", "g child didStop YES b"}));
}

TEST_F(MultipleAnimation, ChoreographedOffsetsMustMatchTheChildren) {
    auto dance = choreographed({wait(0.2, "a"), wait(0.2, "b"), wait(0.2, "c")}, {0, 0.5});
    EXPECT_DOUBLE_EQ(dance->duration(), 0.7);  // a missing offset counts as 0
    // Two offsets for three children: start refuses with KInvalidArgumentException and leaves the
    // group initialized.
    EXPECT_THROW(dance->start(), KInvalidArgumentException);
    EXPECT_TRUE(dance->isInitialized());

    auto withoutOffsets = named(KChoreographedMultipleAnimation::animation(), "g");
    withoutOffsets->setAnimations(nsarray({wait(0.2, "a")}));
    EXPECT_THROW(withoutOffsets->start(), KInvalidArgumentException);  // the required option
}

TEST_F(MultipleAnimation, WhatAChildLacksFailsTheGroupsStartBeforeAnythingRuns) {
    // Each of these would otherwise raise only at the child's turn: from the earlier child's stop.
    auto backwards = wait(0.2, "backwards");
    backwards->setDuration(-1);
    // Each child fails in a different way: a negative duration, a group with no children, and a
    // layer animation with no layer.
    const std::pair<Ref<KAnimation>, const char*> children[] = {
        {backwards, "The argument KAnimationDurationOption"},
        {named(KSimultaneousMultipleAnimation::animation(), "empty"),
         "You must set some animations before starting"},
        {named(KSingleLayerOpacityAnimation::animation(), "no layer"), "Layer must be set before starting"},
    };
    for (const auto& [child, reason] : children) {
        SCOPED_TRACE(reason);
        // The faulty child sits inside an inner group that runs second. So the outer start has to
        // check through two levels of nesting.
        auto sequence = group<KSequentialMultipleAnimation>(
            {wait(0.2, "first"), group<KSimultaneousMultipleAnimation>({child}, "inner")});
        EventLog log;
        log.watchChildren(sequence, "g");
        EXPECT_THAT(reasonRaised<NSException>([&] { sequence->start(); }), testing::HasSubstr(reason));
        EXPECT_TRUE(sequence->isInitialized());
        advance(1);
        // Nothing at all is logged: the check fails before willStart, and advancing shows that
        // nothing was scheduled.
        EXPECT_EQ(log.take(), Events{});
    }
}

TEST_F(MultipleAnimation, NestedGroupsRunOnTheVirtualClock) {
    // A sequence of: a pair run together (0.4), then a choreographed pair (0.1 + 0.3), then a wait.
    auto a = wait(0.2, "a"), b = wait(0.4, "b");
    auto c = wait(0.2, "c"), d = wait(0.2, "d");
    auto pair = group<KSimultaneousMultipleAnimation>({a, b}, "pair");
    auto dance = choreographed({c, d}, {0, 0.1});
    dance->setName(ns("dance"));
    auto tail = wait(0.1, "tail");
    auto sequence = group<KSequentialMultipleAnimation>({pair, dance, tail}, "all");
    // The pair takes 0.4 (its longer child), the dance 0.3 (offset 0.1 + 0.2), and the tail 0.1.
    EXPECT_DOUBLE_EQ(sequence->duration(), 0.4 + 0.3 + 0.1);
    EventLog log;
    log.watchChildren(sequence, "all");
    log.watch(dance, "dance");

    sequence->start();
    EXPECT_EQ(log.take(), (Events{"all willStart", "all child willStart pair", "all didStart"}));
    // The choreographed group's first child starts on the run loop's next pass; the outer group hears
    // each event of its child before the other observers of that child do.
    advance(0.4);
    EXPECT_EQ(log.take(), (Events{"all child didStop YES pair", "all child willStart dance",
                                  "dance willStart", "dance didStart"}));
    advance(0.3);
    // The outer group re-posts only a child's willStart and didStop, so the dance's willStop
    // reaches its own observer first. At didStop the outer group reacts first, even starting the
    // tail before the dance's own observer hears the stop.
    EXPECT_EQ(log.take(), (Events{"dance willStop YES", "all child didStop YES dance",
                                  "all child willStart tail", "dance didStop YES"}));
    advance(0.1);
    EXPECT_EQ(log.take(), (Events{"all willStop YES", "all didStop YES", "all child didStop YES tail"}));
    EXPECT_FALSE(ignoringTouches());
}

TEST_F(MultipleAnimation, FindsChildrenByNameDepthFirstAndByTagInPreOrder) {
    auto inner = wait(0.1, "inner");
    auto nested = group<KSequentialMultipleAnimation>({inner, wait(0.1, "twin")}, "nested");
    auto twin = wait(0.1, "twin");
    auto outer = group<KSimultaneousMultipleAnimation>({nested, twin}, "outer");
    EXPECT_EQ(outer->animationWithName(ns("inner")), inner);
    // The search is depth first: the twin inside nested is found before the outer twin, even
    // though the outer twin sits at a shallower level.
    EXPECT_EQ(outer->animationWithName(ns("twin")), as<KAnimation>(nested->animations()->lastObject()));
    EXPECT_FALSE(outer->animationWithName(ns("outer")));  // the group itself is not searched
    EXPECT_FALSE(outer->animationWithName(nullptr));

    nested->setUserInfo(nsdict({{"tags", nsarray({"show"})}}));
    inner->setUserInfo(nsdict({{"tags", nsarray({"show", "hide"})}}));
    // A userInfo that is not a dictionary is skipped during the tag search instead of raising.
    twin->setUserInfo(ns("not a dictionary"));
    Ref<NSArray> shown = outer->animationsWithTag(ns("show"));
    ASSERT_EQ(shown->count(), 2u);
    // The order is pre-order: a group comes before its children, so nested precedes inner.
    EXPECT_EQ(shown->objectAtIndex(0), nested);
    EXPECT_EQ(shown->objectAtIndex(1), inner);
    EXPECT_EQ(outer->animationsWithTag(ns("none"))->count(), 0u);
}

TEST_F(MultipleAnimation, PushesTheInteractionOptionToItsChildren) {
    auto a = wait(0.2, "a"), b = wait(0.2, "b");
    auto sequence = group<KSequentialMultipleAnimation>({a, b});
    // Setting the option on the group copies it to each of the group's current children at once.
    sequence->setValueForOption(ns(false), KAnimationShouldIgnoreInteractionEventsOption);
    for (const auto& child : {a, b}) {
        EXPECT_TRUE(child->valueForOption(KAnimationShouldIgnoreInteractionEventsOption)->isEqual(ns(false)));
    }
    sequence->start();
    EXPECT_FALSE(ignoringTouches());
    // The full 0.4 lets the sequence finish before the test ends.
    advance(0.4);
}

TEST_F(MultipleAnimation, ChildrenAreSetOnlyWhileNotStarted) {
    auto a = wait(0.2, "a");
    Ref<NSArray> children = nsarray({a});
    auto sequence = group<KSequentialMultipleAnimation>({a});
    sequence->setDuration(5);
    sequence->setAnimations(children);  // an equal array changes nothing
    EXPECT_DOUBLE_EQ(sequence->duration(), 5);
    // Every element must be an animation, so a string is refused.
    EXPECT_THROW(sequence->setAnimations(nsarray({ns("not an animation")})), KInvalidArgumentException);

    sequence->setAnimations(nsarray({a, wait(0.3, "b")}));
    // New children re-derive the duration (0.2 + 0.3), replacing the 5 set by hand.
    EXPECT_DOUBLE_EQ(sequence->duration(), 0.5);
    sequence->start();
    EXPECT_EQ(reasonRaised<KLogicException>([&] { sequence->setAnimations(nullptr); }),
              "Cannot set .animations while animation is started");
    advance(0.5);
    sequence->setAnimations(nullptr);  // a group without children
    // With no children the duration is 0, and start fails with the reason checked next.
    EXPECT_DOUBLE_EQ(sequence->duration(), 0);
    EXPECT_EQ(reasonRaised<NSException>([&] { sequence->start(); }), "You must set some animations before starting");
    // The old child no longer reports to the group.
    EventLog log;
    log.watchChildren(sequence, "g");
    // a runs on its own and the group no longer observes it, so nothing is logged under g.
    a->start();
    advance(0.2);
    EXPECT_EQ(log.take(), Events{});
}

TEST_F(MultipleAnimation, DescriptionListsTheChildren) {
    auto sequence = group<KSequentialMultipleAnimation>({wait(0.2, "a")});
    std::string text = sequence->description()->utf8();
    EXPECT_EQ(text.rfind("(<KSequentialMultipleAnimation: ", 0), 0u) << text;
    // The children follow the group's own options, and each child is listed with its own
    // description.
    EXPECT_NE(text.find("}), animations: ("), std::string::npos) << text;
    EXPECT_NE(text.find("(<KNoAnimation: "), std::string::npos) << text;
    EXPECT_EQ(text.back(), ')');
}
