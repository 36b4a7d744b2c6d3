/*
 * Tests of the layer animation engine, stepping virtual time with advance: when a delegate hears
 * start and stop, how begin time and fill mode shape the presented value, how from, to and by
 * combine with the layer's own value, keyframe paths and transaction completion, and what a
 * layer's disappearance does to its animations. AnimationEngineRecorder appends "start", "stop
 * YES" or "stop NO" to calls, and its optional onStop hook lets a test act from inside the stop
 * callback. Values are read from the presentation layer, while the model layer keeps its own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Platform/CoreGraphics/CGPath.h"
#include "tests/support/UITestCase.h"

namespace {
// Records the delegate calls it receives, in order.
class AnimationEngineRecorder : public NSObject, public CAAnimationDelegate {
    K_CLASS(AnimationEngineRecorder, NSObject)
    std::vector<std::string> calls;
    void animationDidStart(const Ref<CAAnimation>&) override { calls.push_back("start"); }
    // The stop is recorded before onStop runs, so anything the hook causes is logged after it.
    void animationDidStop(const Ref<CAAnimation>&, bool finished) override {
        calls.push_back(finished ? "stop YES" : "stop NO");
        if (onStop) onStop(finished);
    }
    std::function<void(bool)> onStop;

protected:
    AnimationEngineRecorder() = default;
};
K_DEFINE_CLASS(AnimationEngineRecorder)

Ref<CABasicAnimation> opacityAnimation(double from, double to, NSTimeInterval duration) {
    auto animation = CABasicAnimation::animationWithKeyPath(ns("opacity"));
    animation->setFromValue(ns(from));
    animation->setToValue(ns(to));
    animation->setDuration(duration);
    return animation;
}

using Calls = std::vector<std::string>;
}  // namespace

class AnimationEngine : public UITestCase {};

TEST_F(AnimationEngine, DelegateHearsTheRealStartAndOneStop) {
    auto layer = CALayer::layer();
    auto recorder = make<AnimationEngineRecorder>();
    auto animation = opacityAnimation(0, 1, 0.5);
    animation->setDelegate(recorder);
    layer->addAnimation(animation, ns("fade"));
    EXPECT_EQ(recorder->calls, Calls{});  // never inside addAnimation
    EXPECT_TRUE(CAAnimationEngine::shared().hasScheduledFrame());
    // Advancing by zero runs the scheduled frame without moving time, and that frame delivers the
    // start.
    advance(0);
    EXPECT_EQ(recorder->calls, Calls{"start"});
    advance(0.25);
    // A quarter second into a half-second fade from 0 to 1 gives 0.5.
    EXPECT_NEAR(layer->presentationLayer()->opacity(), 0.5, 1e-6);
    EXPECT_EQ(layer->opacity(), 1);  // the model is untouched
    advance(0.25);
    EXPECT_EQ(recorder->calls, (Calls{"start", "stop YES"}));
    EXPECT_FALSE(layer->animationForKey(ns("fade")));  // removed on completion
    EXPECT_FALSE(CAAnimationEngine::shared().hasScheduledFrame());  // no frames once nothing runs

    // Removed before its end: NO at once, and nothing later.
    recorder->calls.clear();
    // The same animation object is added again after its first run ended.
    layer->addAnimation(animation, ns("fade"));
    advance(0.1);
    layer->removeAnimationForKey(ns("fade"));
    EXPECT_EQ(recorder->calls, (Calls{"start", "stop NO"}));
    advance(1);
    EXPECT_EQ(recorder->calls, (Calls{"start", "stop NO"}));

    // Replaced under its key: the first stops NO once, synchronously, before the second is added.
    recorder->calls.clear();
    layer->addAnimation(animation, ns("fade"));
    // The second add under "fade" replaces the first, which stops before the start of the
    // replacement is reported.
    layer->addAnimation(animation, ns("fade"));
    EXPECT_EQ(recorder->calls, Calls{"stop NO"});
    advance(0.5);
    EXPECT_EQ(recorder->calls, (Calls{"stop NO", "start", "stop YES"}));
}

TEST_F(AnimationEngine, BeginTimeFillModeAndRemovalFromTheStopCallback) {
    auto layer = CALayer::layer();
    auto recorder = make<AnimationEngineRecorder>();
    auto animation = opacityAnimation(0, 0.5, 0.2);
    // The animation begins one second after it is added.
    animation->setBeginTime(CACurrentMediaTime() + 1);
    animation->setFillMode(kCAFillModeForwards);
    animation->setRemovedOnCompletion(false);
    animation->setDelegate(recorder);
    // The delegate takes the finished animation off the layer itself, as the library's animations do;
    // that removal reports nothing more.
    recorder->onStop = [&](bool) { layer->removeAnimationForKey(ns("held")); };
    layer->addAnimation(animation, ns("held"));
    // At 0.9 seconds it has not begun; forwards fill does not show the from value early, so
    // opacity stays at 1.
    advance(0.9);
    EXPECT_EQ(recorder->calls, Calls{});
    EXPECT_EQ(layer->presentationLayer()->opacity(), 1);  // not begun, no backwards fill
    advance(0.1);
    EXPECT_EQ(recorder->calls, Calls{"start"});
    // Begun at 1.0 with a duration of 0.2, it ends here.
    advance(0.2);
    EXPECT_EQ(recorder->calls, (Calls{"start", "stop YES"}));
    EXPECT_FALSE(layer->animationForKey(ns("held")));

    // Held by its fill after the end while it stays on the layer.
    recorder->onStop = nullptr;
    // A begin time of 0 starts the animation when it is added.
    animation->setBeginTime(0);
    layer->addAnimation(animation, ns("held"));
    advance(1);
    EXPECT_TRUE(layer->animationForKey(ns("held")));
    // A duration of 0.2 ended long before one second, and the forwards fill holds the to value
    // 0.5.
    EXPECT_FLOAT_EQ(layer->presentationLayer()->opacity(), 0.5f);
    layer->removeAnimationForKey(ns("held"));
    EXPECT_EQ(recorder->calls.back(), "stop YES");  // no second report
}

TEST_F(AnimationEngine, FromToByRulesAndKeyPaths) {
    auto layer = CALayer::layer();
    layer->setPosition(CGPointMake(10, 10));
    struct Case {
        Id from, to, by;
        CGPoint start, end;
    };
    auto p = [](CGFloat x, CGFloat y) { return NSValue::valueWithCGPoint(CGPointMake(x, y)); };
    // Missing values come from the layer's position (10, 10): from nil with to (20, 20) and by (5,
    // 0) starts at to minus by, (15, 20); by alone goes from (10, 10) to (15, 10).
    Case cases[] = {
        {p(0, 0), p(20, 20), nullptr, {0, 0}, {20, 20}},
        {p(0, 0), nullptr, p(5, 0), {0, 0}, {5, 0}},
        {nullptr, p(20, 20), p(5, 0), {15, 20}, {20, 20}},
        {p(0, 0), nullptr, nullptr, {0, 0}, {10, 10}},
        {nullptr, p(30, 30), nullptr, {10, 10}, {30, 30}},
        {nullptr, nullptr, p(5, 0), {10, 10}, {15, 10}},
    };
    for (const Case& c : cases) {
        auto animation = CABasicAnimation::animationWithKeyPath(ns("position"));
        animation->setFromValue(c.from);
        animation->setToValue(c.to);
        animation->setByValue(c.by);
        animation->setDuration(1);
        // Filling both ways shows the start value before any frame and holds the end value after
        // the duration.
        animation->setFillMode(kCAFillModeBoth);
        animation->setRemovedOnCompletion(false);
        layer->addAnimation(animation, ns("move"));
        EXPECT_EQ(layer->presentationLayer()->position(), c.start);
        advance(1);
        EXPECT_EQ(layer->presentationLayer()->position(), c.end);
        layer->removeAnimationForKey(ns("move"));
    }

    // Sub-key paths change one part of a value.
    auto rotate = CABasicAnimation::animationWithKeyPath(ns("transform.rotation"));
    // Halfway through a turn to pi/2 the angle is pi/4, so m11 is cos(pi/4), about 0.7071.
    rotate->setToValue(ns(std::numbers::pi / 2));
    rotate->setDuration(1);
    // A null key still adds the animation.
    layer->addAnimation(rotate, nullptr);
    advance(0.5);
    auto turned = layer->presentationLayer()->transform();
    EXPECT_NEAR(turned.m11, std::cos(std::numbers::pi / 4), 1e-5);
    auto x = CABasicAnimation::animationWithKeyPath(ns("position.x"));
    x->setByValue(ns(10));
    x->setDuration(1);
    layer->addAnimation(x, ns("x"));
    advance(0.5);
    // By 10 on x over one second gives 10 + 5 = 15 at the half, with y left at 10.
    EXPECT_EQ(layer->presentationLayer()->position(), CGPointMake(15, 10));
}

TEST_F(AnimationEngine, KeyframesAlongAPathAndTransactions) {
    auto layer = CALayer::layer();
    auto path = CGPathCreateMutable();
    CGPathMoveToPoint(path, nullptr, 0, 0);
    CGPathAddLineToPoint(path, nullptr, 100, 0);
    CGPathAddLineToPoint(path, nullptr, 100, 100);
    auto keyframes = CAKeyframeAnimation::animationWithKeyPath(ns("position"));
    // The path runs 100 along x, then 100 along y, so after one of two seconds the layer is
    // halfway along, at the corner (100, 0).
    keyframes->setPath(path);
    keyframes->setDuration(2);

    int completions = 0;
    CATransaction::begin();
    // The block waits for the animation added in this transaction to finish.
    CATransaction::setCompletionBlock([&] { ++completions; });
    layer->addAnimation(keyframes, ns("path"));
    CATransaction::commit();
    advance(1);
    EXPECT_EQ(layer->presentationLayer()->position(), CGPointMake(100, 0));  // half the length
    EXPECT_EQ(completions, 0);
    advance(1);
    EXPECT_EQ(completions, 1);

    // A transaction with no animation completes on the next pass of the run loop.
    CATransaction::begin();
    CATransaction::setCompletionBlock([&] { ++completions; });
    CATransaction::commit();
    // An empty transaction does not complete inside commit; it completes on the next pass.
    EXPECT_EQ(completions, 1);
    advance(0);
    EXPECT_EQ(completions, 2);

    // Values at key times, with a discrete mode.
    auto steps = CAKeyframeAnimation::animationWithKeyPath(ns("opacity"));
    steps->setValues(nsarray({0.0, 0.5, 1.0}));
    steps->setKeyTimes(nsarray({0.0, 0.8, 1.0}));
    // Progress 0.4 is halfway between key times 0 and 0.8, so linear interpolation gives halfway
    // between 0 and 0.5, which is 0.25.
    EXPECT_NEAR(as<NSNumber>(steps->valueAtProgress(0.4))->doubleValue(), 0.25, 1e-9);
    steps->setCalculationMode(kCAAnimationDiscrete);
    // In discrete mode, progress 0.9 keeps the value of the key time 0.8 before it, 0.5.
    EXPECT_EQ(as<NSNumber>(steps->valueAtProgress(0.9))->doubleValue(), 0.5);
}

TEST_F(AnimationEngine, ALayerThatGoesAwayStopsItsAnimationsUnfinished) {
    auto recorder = make<AnimationEngineRecorder>();
    {
        auto layer = CALayer::layer();
        auto animation = opacityAnimation(0, 1, 1);
        animation->setDelegate(recorder);
        layer->addAnimation(animation, ns("fade"));
        advance(0.1);
    }
    // The layer went away at the end of the block; one frame later its animation has been reported
    // unfinished, and the engine has no running animation left.
    advance(CAAnimationEngine::kFrameInterval);
    EXPECT_EQ(recorder->calls, (Calls{"start", "stop NO"}));
    EXPECT_EQ(CAAnimationEngine::shared().runningAnimationCount(), 0u);
}
