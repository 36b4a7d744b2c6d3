/*
 * Checks the single-layer animations, each driving one CALayer property through Core Animation,
 * and the groups that share one layer among their children. Every run follows one pattern: make
 * the animation, set options and a layer, start, advance the fixture's clock, then read the
 * presentation layer during the run or the model layer after it. The tests show that a stop,
 * finished or not, writes the end value into the model and removes the Core Animation object,
 * stored under the class name plus "CAAnimationKey". Other tests cover the preconditions that
 * raise, how the scale options are kept in the transform options, assigning layers by user-info
 * keys, and animating a UIView through its layer.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "Platform/UIKit/UIBezierPath.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIView.h"
#include "tests/Kestrel/Animation/AnimationTestSupport.h"

namespace {
// Points are boxed as CGPoint, the form the To and From position options take.
Ref<NSValue> point(CGFloat x, CGFloat y) {
    return NSValue::valueWithCGPoint(CGPointMake(x, y));
}
// Offsets are boxed as CGSize, the form the By position option takes.
Ref<NSValue> offset(CGFloat dx, CGFloat dy) {
    return NSValue::valueWithCGSize(CGSizeMake(dx, dy));
}

// The scale factors of a transform that only scales.
KTransformScale scaleOf(const CATransform3D& t) {
    return {t.m11, t.m22, t.m33};
}

// Makes a T and applies all options at once; it returns the base type so every case has the same
// signature, and callers that need T cast it back.
template <class T>
Ref<KSingleLayerAnimation> configured(std::initializer_list<std::pair<NSLiteral, NSLiteral>> options) {
    auto animation = T::animation();
    animation->setValuesForOptions(nsdict(options));
    return animation;
}
}  // namespace

class SingleLayerAnimation : public AnimationTest {};

TEST_F(SingleLayerAnimation, EveryMemberLeavesItsEndValueInTheLayerModel) {
    struct Case {
        const char* what;
        // Built anew for each case so no animation object carries state from one run to the next.
        std::function<Ref<KSingleLayerAnimation>()> animation;
        // Checks the layer's model after the run (the layer starts at (50, 50), 100 x 100, opacity 0.3,
        // border width 1, corner radius 0, identity transform).
        std::function<void(const Ref<CALayer>&)> check;
    };
    // A 0.5 rad rotation about z, compared exactly with the model once the run ends.
    auto rotation = CATransform3DMakeRotation(0.5f, 0, 0, 1);
    auto path = UIBezierPath::bezierPath();
    // Three points; the last, (150, 90), is where the path case must leave the layer.
    path->moveToPoint(CGPointMake(50, 50));
    path->addLineToPoint(CGPointMake(150, 50));
    path->addLineToPoint(CGPointMake(150, 90));
    const Case cases[] = {
        {"opacity without options goes to 1", [] { return configured<KSingleLayerOpacityAnimation>({}); },
         [](const Ref<CALayer>& l) { EXPECT_FLOAT_EQ(l->opacity(), 1.0f); }},
        {"opacity to 0",
         [] {
             return configured<KSingleLayerOpacityAnimation>(
                 {{KSingleLayerOpacityAnimationOpacityToOption, 0.0}});
         },
         [](const Ref<CALayer>& l) { EXPECT_FLOAT_EQ(l->opacity(), 0.0f); }},
        {"border colour to red",
         [] {
             return configured<KSingleLayerBorderColorAnimation>(
                 {{KSingleLayerBorderColorAnimationBorderColorToOption, UIColor::redColor()}});
         },
         [](const Ref<CALayer>& l) {
             EXPECT_TRUE(l->borderColor()->isEqual(UIColor::redColor()->CGColor()));
         }},
        {"border colour from red only keeps the colour",
         [] {
             return configured<KSingleLayerBorderColorAnimation>(
                 {{KSingleLayerBorderColorAnimationBorderColorFromOption, UIColor::redColor()}});
         },
         [](const Ref<CALayer>& l) {
             // With only From given, the run goes from red back to the colour the layer already
             // had, so the model ends at that colour (opaque gray 0).
             EXPECT_TRUE(l->borderColor()->isEqual(CGColorCreateGenericGray(0, 1)));
         }},
        {"border width from 4 only keeps the width",
         [] {
             // From 4 ends at the width set before the run, 1.
             return configured<KSingleLayerBorderWidthAnimation>(
                 {{KSingleLayerBorderWidthAnimationBorderWidthFromOption, 4}});
         },
         [](const Ref<CALayer>& l) { EXPECT_FLOAT_EQ(l->borderWidth(), 1); }},
        {"border width to 6",
         [] {
             return configured<KSingleLayerBorderWidthAnimation>(
                 {{KSingleLayerBorderWidthAnimationBorderWidthToOption, 6}});
         },
         [](const Ref<CALayer>& l) { EXPECT_FLOAT_EQ(l->borderWidth(), 6); }},
        {"corner radius to 10",
         [] {
             return configured<KSingleLayerCornerRadiusAnimation>(
                 {{KSingleLayerCornerRadiusAnimationCornerRadiusToOption, 10}});
         },
         [](const Ref<CALayer>& l) { EXPECT_FLOAT_EQ(l->cornerRadius(), 10); }},
        {"position by (5, 0)",
         [] {
             return configured<KSingleLayerPositionAnimation>(
                 {{KSingleLayerPositionAnimationPositionByOption, offset(5, 0)}});
         },
         [](const Ref<CALayer>& l) { EXPECT_EQ(l->position(), CGPointMake(55, 50)); }},
        {"position to (20, 20) and by (5, 0)",
         [] {
             // By is added to To: (20, 20) plus (5, 0) gives (25, 20).
             return configured<KSingleLayerPositionAnimation>(
                 {{KSingleLayerPositionAnimationPositionToOption, point(20, 20)},
                  {KSingleLayerPositionAnimationPositionByOption, offset(5, 0)}});
         },
         [](const Ref<CALayer>& l) { EXPECT_EQ(l->position(), CGPointMake(25, 20)); }},
        {"a number is a value, taken as a position that holds no point: nothing moves",
         [] { return configured<KSingleLayerPositionAnimation>({{KSingleLayerPositionAnimationPositionToOption, 5}}); },
         [](const Ref<CALayer>& l) { EXPECT_EQ(l->position(), CGPointMake(50, 50)); }},
        {"position x to 80 and by 5",
         [] {
             // The X variant takes plain numbers: 80 plus 5 gives 85, and y is untouched.
             return configured<KSingleLayerPositionXAnimation>(
                 {{KSingleLayerPositionAnimationPositionToOption, 80},
                  {KSingleLayerPositionAnimationPositionByOption, 5}});
         },
         [](const Ref<CALayer>& l) { EXPECT_EQ(l->position(), CGPointMake(85, 50)); }},
        {"position y by -10",
         [] {
             return configured<KSingleLayerPositionYAnimation>(
                 {{KSingleLayerPositionAnimationPositionByOption, -10}});
         },
         [](const Ref<CALayer>& l) { EXPECT_EQ(l->position(), CGPointMake(50, 40)); }},
        {"bounds to 40 x 30",
         [] {
             return configured<KSingleLayerBoundsAnimation>(
                 {{KSingleLayerBoundsAnimationBoundsToOption,
                   NSValue::valueWithCGRect(CGRectMake(0, 0, 40, 30))}});
         },
         [](const Ref<CALayer>& l) { EXPECT_EQ(l->bounds(), CGRectMake(0, 0, 40, 30)); }},
        {"along a path",
         [path] {
             return configured<KSingleLayerPathAnimation>({{KSingleLayerPathAnimationPathOption, path}});
         },
         [](const Ref<CALayer>& l) { EXPECT_EQ(l->position(), CGPointMake(150, 90)); }},
        {"without a path nothing moves", [] { return configured<KSingleLayerPathAnimation>({}); },
         [](const Ref<CALayer>& l) { EXPECT_EQ(l->position(), CGPointMake(50, 50)); }},
        {"transform to a rotation",
         [rotation] {
             return configured<KSingleLayerTransformAnimation>(
                 {{KSingleLayerTransformAnimationTransformToOption, valueWithCATransform3D(rotation)}});
         },
         [rotation](const Ref<CALayer>& l) { EXPECT_EQ(l->transform(), rotation); }},
        {"scale to (2, 3, 1)",
         [] {
             return configured<KSingleLayerTransformScaleAnimation>(
                 {{KSingleLayerTransformScaleAnimationScaleToOption, valueWithTransformScale(2, 3, 1)}});
         },
         [](const Ref<CALayer>& l) {
             EXPECT_EQ(scaleOf(l->transform()), (KTransformScale{2, 3, 1}));
         }},
        {"square scale to 0.5",
         [] {
             return configured<KSingleLayerTransformScale2DSquareAnimation>(
                 {{KSingleLayerTransformScale2DSquareAnimationScaleToOption, 0.5}});
         },
         [](const Ref<CALayer>& l) {
             EXPECT_EQ(scaleOf(l->transform()), (KTransformScale{0.5f, 0.5f, 1}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto layer = makeLayer();
        // Opacity 0.3 and border width 1 are the starting values the checks rely on.
        layer->setOpacity(0.3f);
        layer->setBorderWidth(1);
        auto animation = c.animation();
        animation->setLayer(layer);
        EventLog log;
        log.watch(animation, "a");
        animation->start();
        // The Core Animation object is keyed by class name, so it can be found on the layer while
        // the run lasts.
        std::string key = animation->className()->utf8() + "CAAnimationKey";
        EXPECT_TRUE(layer->animationForKey(ns(key)));
        // 0.2 s of clock is enough for every case here to finish and fire all four events.
        advance(0.2);
        EXPECT_EQ(log.take(), (Events{"a willStart", "a didStart", "a willStop YES", "a didStop YES"}));
        c.check(layer);
        EXPECT_FALSE(layer->animationForKey(ns(key)));  // the model holds the end value now
    }
}

TEST_F(SingleLayerAnimation, PresentationFollowsCoreAnimationsRulesDuringTheRun) {
    auto layer = makeLayer();
    layer->setOpacity(0.2f);
    auto fade = KSingleLayerOpacityAnimation::animation();
    fade->setLayer(layer);
    fade->start();
    advance(0.1);
    // The default run goes from the current 0.2 to 1 in 0.2 s, so half-way is 0.6.
    EXPECT_NEAR(layer->presentationLayer()->opacity(), 0.6, 1e-4);  // from the current 0.2 to 1.0
    EXPECT_FLOAT_EQ(layer->opacity(), 0.2f);                        // the model changes at the stop
    // This reaches 0.21 s, past the end, which is when the model takes the value.
    advance(0.11);
    EXPECT_FLOAT_EQ(layer->opacity(), 1.0f);

    // A border width given only From runs from it to the current width.
    auto border = KSingleLayerBorderWidthAnimation::animation();
    border->setValueForOption(ns(4), KSingleLayerBorderWidthAnimationBorderWidthFromOption);
    border->setLayer(layer);
    // Set after setLayer but before start: the end point is the width at start time, so the run
    // goes from 4 to 2.
    layer->setBorderWidth(2);
    border->start();
    advance(0);
    EXPECT_NEAR(layer->presentationLayer()->borderWidth(), 4, 1e-4);
    advance(0.1);
    // Half-way from 4 to 2 is 3.
    EXPECT_NEAR(layer->presentationLayer()->borderWidth(), 3, 1e-4);
    // Lets the border run finish so the path run starts on a layer with no other animation.
    advance(0.1);

    // A path is followed at an even speed: half the time, half the length.
    auto path = UIBezierPath::bezierPath();
    path->moveToPoint(CGPointMake(0, 0));
    path->addLineToPoint(CGPointMake(100, 0));
    // Two legs of 100 make 200 in length; half the time covers 100, which ends exactly at the
    // corner (100, 0).
    path->addLineToPoint(CGPointMake(100, 100));
    auto along = KSingleLayerPathAnimation::animation();
    along->setValueForOption(path, KSingleLayerPathAnimationPathOption);
    along->setDuration(1);
    along->setLayer(layer);
    along->start();
    advance(0.5);
    CGPoint middle = layer->presentationLayer()->position();
    EXPECT_NEAR(middle.x, 100, 1e-3);
    EXPECT_NEAR(middle.y, 0, 1e-3);
    // Finishes the path run before the test ends.
    advance(0.5);
}

TEST_F(SingleLayerAnimation, StoppedEarlyItReportsUnfinishedAndLeavesTheEndValue) {
    auto layer = makeLayer();
    auto bounds = KSingleLayerBoundsAnimation::animation();
    bounds->setValueForOption(NSValue::valueWithCGRect(CGRectMake(0, 0, 10, 10)),
                              KSingleLayerBoundsAnimationBoundsToOption);
    bounds->setDuration(1);
    bounds->setLayer(layer);
    EventLog log;
    log.watch(bounds, "a");
    bounds->start();
    advance(0.5);
    // Stopped half-way through a 1 s run: the events report unfinished (NO), yet the model jumps
    // to the 10 x 10 end value.
    bounds->stop();
    EXPECT_EQ(log.take(), (Events{"a willStart", "a didStart", "a willStop NO", "a didStop NO"}));
    EXPECT_EQ(layer->bounds(), CGRectMake(0, 0, 10, 10));
    EXPECT_FALSE(layer->hasAnimations());
    // The stop also lifts the block on touch events that the run set.
    EXPECT_FALSE(ignoringTouches());

    // Stopped before its first frame (begun, not yet did-start): the stop is not lost.
    layer->setOpacity(0.5f);
    auto fade = KSingleLayerOpacityAnimation::animation();
    fade->setLayer(layer);
    log.watch(fade, "fade");
    fade->start();
    // start has returned and the animation counts as started, but no clock has passed, so didStart
    // has not fired.
    EXPECT_TRUE(fade->isStarted());
    fade->stop();
    // didStart never fires, and the model still gets the end value of 1.
    EXPECT_EQ(log.take(), (Events{"fade willStart", "fade willStop NO", "fade didStop NO"}));
    EXPECT_FLOAT_EQ(layer->opacity(), 1.0f);
    // A full second later no event arrives, so the stop was not undone by the pending start.
    advance(1);
    EXPECT_EQ(log.take(), Events{});

    // Stopped by its own will-start observer, before Core Animation has the object.
    auto early = KSingleLayerOpacityAnimation::animation();
    early->setLayer(layer);
    log.watch(early, "early");
    // Captured weakly so the block stored in the animation does not keep the animation alive.
    early->setWillStartBlock([weak = Weak<KSingleLayerAnimation>(early)] { weak.lock()->stop(); });
    early->start();
    EXPECT_EQ(log.take(), (Events{"early willStart", "early willStop NO", "early didStop NO"}));
    EXPECT_TRUE(early->isStopped());
    // No Core Animation object was ever added, since the stop came before the hand-over.
    EXPECT_FALSE(layer->hasAnimations());
}

TEST_F(SingleLayerAnimation, ScaleOptionsAreStoredThroughTheTransformOptions) {
    auto square = KSingleLayerTransformScale2DSquareAnimation::animation();
    auto transformTo = [&] {
        return as<NSValue>(square->valueForOption(KSingleLayerTransformAnimationTransformToOption));
    };
    // Before any scale is set, TransformTo already holds the identity, which is scale 1.
    EXPECT_EQ(transformTo()->get<CATransform3D>(), CATransform3DIdentity);  // To starts as the scale 1
    square->setValueForOption(ns(0.5), KSingleLayerTransformScale2DSquareAnimationScaleToOption);
    EXPECT_EQ(scaleOf(transformTo()->get<CATransform3D>()), (KTransformScale{0.5f, 0.5f, 1}));
    auto scaleTo = as<NSValue>(square->valueForOption(KSingleLayerTransformScaleAnimationScaleToOption));
    // The ScaleTo value is boxed as a struct of three floats, the KTransformScale layout.
    EXPECT_STREQ(scaleTo->objCType(), "{?=fff}");
    EXPECT_EQ(scaleTo->get<KTransformScale>(), (KTransformScale{0.5f, 0.5f, 1}));

    square->setValueForOption(ns(3), KSingleLayerTransformScale2DSquareAnimationScaleFromOption);
    auto from = as<NSValue>(square->valueForOption(KSingleLayerTransformAnimationTransformFromOption));
    EXPECT_EQ(scaleOf(from->get<CATransform3D>()), (KTransformScale{3, 3, 1}));
    // Setting nullptr removes TransformFrom entirely instead of storing a scale of 0.
    square->setValueForOption(nullptr, KSingleLayerTransformScale2DSquareAnimationScaleFromOption);
    EXPECT_FALSE(
        square->valueForOption(KSingleLayerTransformAnimationTransformFromOption));  // cleared, not scale 0
}

TEST_F(SingleLayerAnimation, CallerSuppliedCoreAnimationKeepsItsSettingsAndWritesNothing) {
    auto layer = makeLayer();
    auto basic = CABasicAnimation::animationWithKeyPath(ns("opacity"));
    basic->setFromValue(ns(0.0));
    basic->setToValue(ns(0.5));
    // configured returns the base type, so it is cast back to reach setCoreAnimationAnimation.
    auto wrapper =
        as<KSingleLayerCAAnimation>(configured<KSingleLayerCAAnimation>({{KAnimationDurationOption, 0.4}}));
    wrapper->setLayer(layer);
    // Starting without a Core Animation object throws, but the wrapper stays initialised and can
    // still be configured and started.
    EXPECT_THROW(wrapper->start(), NSException);  // ".coreAnimationAnimation must not be nil"
    EXPECT_TRUE(wrapper->isInitialized());

    wrapper->setCoreAnimationAnimation(basic);
    EventLog log;
    log.watch(wrapper, "a");
    wrapper->start();
    // The wrapper's duration option is copied onto the caller's object at start.
    EXPECT_DOUBLE_EQ(basic->duration(), 0.4);
    advance(0.2);
    // At 0.2 of 0.4 s the caller's 0 to 0.5 run is half-way, 0.25.
    EXPECT_NEAR(layer->presentationLayer()->opacity(), 0.25, 1e-4);
    advance(0.2);
    EXPECT_EQ(log.take(), (Events{"a willStart", "a didStart", "a willStop YES", "a didStop YES"}));
    // The model keeps its value, not the 0.5 the caller's animation ends on.
    EXPECT_FLOAT_EQ(layer->opacity(), 1.0f);  // nothing written
    EXPECT_FALSE(layer->hasAnimations());     // removed on completion, as the caller's object says
}

TEST_F(SingleLayerAnimation, LayerAndOptionChecks) {
    auto fade = KSingleLayerOpacityAnimation::animation();
    // Starting with no layer raises, and leaves touches enabled.
    EXPECT_EQ(reasonRaised<NSException>([&] { fade->start(); }), "Layer must be set before starting");
    EXPECT_FALSE(ignoringTouches());
    EXPECT_TRUE(fade->isInitialized());  // it can be fixed and started

    auto layer = makeLayer();
    fade->setLayer(layer);
    fade->start();
    // Setting the same layer during a run is accepted; a different layer throws.
    fade->setLayer(layer);  // the same layer: nothing
    EXPECT_THROW(fade->setLayer(makeLayer()), NSException);
    advance(0.2);
    EXPECT_TRUE(fade->isStopped());
    std::string text = fade->description()->utf8();
    // The description ends its options with "})" and then names the layer.
    EXPECT_NE(text.find("}), layer: <CALayer"), std::string::npos) << text;

    auto still = KSingleLayerPositionAnimation::animation();
    still->setLayer(layer);
    // A position animation needs at least one of To and By.
    EXPECT_EQ(reasonRaised<KInvalidArgumentException>([&] { still->start(); }),
              "Either KSingleLayerPositionAnimationPositionToOption or "
              "KSingleLayerPositionAnimationPositionByOption "
              "must be non-nil");
    auto alongX = KSingleLayerPositionXAnimation::animation();
    // The X variant rejects a point for To, since it takes a single number.
    EXPECT_THROW(alongX->setValueForOption(point(1, 2), KSingleLayerPositionAnimationPositionToOption),
                 KInvalidArgumentException);

    auto bounds = KSingleLayerBoundsAnimation::animation();
    bounds->setLayer(layer);
    // A bounds animation has no default end, so To is required.
    EXPECT_EQ(reasonRaised<KInvalidArgumentException>([&] { bounds->start(); }),
              "The option KSingleLayerBoundsAnimationBoundsToOption is required");

    // The single-layer no-op animation keeps its layer and passes at once.
    auto nothing = KSingleLayerNoAnimation::animation();
    nothing->setLayer(layer);
    EXPECT_EQ(nothing->layer(), layer);
    // With no duration it passes at once, stopping inside start.
    nothing->start();
    EXPECT_TRUE(nothing->isStopped());
    nothing->setDuration(1);
    // With a 1 s duration it stays running, and clearing its layer then throws.
    nothing->start();
    EXPECT_THROW(nothing->setLayer(nullptr), NSException);
    // Lets the 1 s run end.
    advance(1);
}

TEST_F(SingleLayerAnimation, GroupsShareTheirLayerWithTheirChildren) {
    auto first = KSingleLayerOpacityAnimation::animation();
    auto second = KSingleLayerBorderWidthAnimation::animation();
    auto sequence = KSingleLayerSequentialMultipleAnimation::animation();
    // A group with no children reports no layer.
    EXPECT_FALSE(sequence->layer());
    sequence->setAnimations(nsarray({first, second}));
    auto layer = makeLayer();
    // The group's layer is written into each child present at that moment.
    sequence->setLayer(layer);
    EXPECT_EQ(first->layer(), layer);
    EXPECT_EQ(second->layer(), layer);
    EXPECT_EQ(sequence->layer(), layer);

    // A child added later keeps its own layer; the group's layer is its first child's.
    auto other = makeLayer();
    auto third = KSingleLayerOpacityAnimation::animation();
    third->setLayer(other);
    // The new children keep their own layers; third comes first, so the group reports other.
    sequence->setAnimations(nsarray({third, first}));
    EXPECT_EQ(sequence->layer(), other);

    sequence->start();
    EXPECT_EQ(reasonRaised<KLogicException>([&] { sequence->setLayer(layer); }),
              "Cannot change layer while animation is running");
    // Two 0.2 s children run one after the other, so 0.4 s finishes the group.
    advance(0.4);
    EXPECT_TRUE(sequence->isStopped());
}

TEST_F(SingleLayerAnimation, AssignsLayersByTheKeysInTheChildrensUserInfo) {
    auto logo = makeLayer(), title = makeLayer();
    auto fade = KSingleLayerOpacityAnimation::animation();
    fade->setUserInfo(nsdict({{"layerKey", "logo"}}));
    auto move = KSingleLayerPositionAnimation::animation();
    move->setUserInfo(nsdict({{"layerKey", "title"}}));
    auto shared = KSingleLayerSimultaneousMultipleAnimation::animation();
    auto sharedChild = KSingleLayerOpacityAnimation::animation();
    shared->setAnimations(nsarray({sharedChild}));
    shared->setUserInfo(nsdict({{"layerKey", "title"}}));
    auto unkeyed = KSingleLayerOpacityAnimation::animation();
    // Given a layer by hand; with no key, the assignment below leaves it without one.
    unkeyed->setLayer(logo);
    auto inner = KSequentialMultipleAnimation::animation();
    // The wait child is not a single-layer animation, so it is skipped.
    inner->setAnimations(nsarray({move, wait(0.1, "plain")}));
    auto outer = KSimultaneousMultipleAnimation::animation();
    outer->setAnimations(nsarray({fade, inner, shared, unkeyed}));

    // Walks all nested groups: each child whose user info has a layerKey gets the matching layer
    // from the dictionary.
    outer->assignLayersToAnimations(nsdict({{"logo", logo}, {"title", title}}));
    EXPECT_EQ(fade->layer(), logo);
    EXPECT_EQ(move->layer(), title);         // inside a plain group
    // The key sits on the single-layer group, which passes its layer on to a child that has no
    // key.
    EXPECT_EQ(sharedChild->layer(), title);  // through the single-layer group
    EXPECT_FALSE(unkeyed->layer());          // no key: no layer
}

TEST_F(SingleLayerAnimation, AScanSweepOfThreeLegsStopsWhenTheFingerLifts) {
    auto scanBar = makeLayer();
    CGPoint top = CGPointMake(160, 0), bottom = CGPointMake(160, 480);
    auto sweep = KSingleLayerSequentialMultipleAnimation::animation();
    auto leg = [](CGPoint from, CGPoint to) {
        return configured<KSingleLayerPositionAnimation>(
            {{KSingleLayerPositionAnimationPositionFromOption, NSValue::valueWithCGPoint(from)},
             {KSingleLayerPositionAnimationPositionToOption, NSValue::valueWithCGPoint(to)},
             {KAnimationDurationOption, 1.0}});
    };
    sweep->setAnimations(nsarray({leg(top, bottom), leg(bottom, top), leg(top, bottom)}));
    // Turns off the default block on touch events for the run, so the finger lifting can be seen.
    sweep->setValueForOption(ns(false), KAnimationShouldIgnoreInteractionEventsOption);
    sweep->setLayer(scanBar);
    // A sequential group lasts as long as its children together: three 1 s legs make 3 s.
    EXPECT_DOUBLE_EQ(sweep->duration(), 3);
    EventLog log;
    log.watch(sweep, "sweep");

    sweep->start();
    // At 1.5 s the second leg, 480 back to 0, is half-way, so y is 240.
    advance(1.5);  // half-way up the second leg
    EXPECT_NEAR(scanBar->presentationLayer()->position().y, 240, 1e-2);
    EXPECT_FALSE(ignoringTouches());
    sweep->stop();
    EXPECT_EQ(log.take(),
              (Events{"sweep willStart", "sweep didStart", "sweep willStop NO", "sweep didStop NO"}));
    // The stop writes the end value of the leg that was running, which is top.
    EXPECT_EQ(scanBar->position(), top);  // the stopped leg's end value

    sweep->start();  // a new touch starts it again
    // A full 3 s run from the start ends with the third leg's end value, bottom, and reports
    // finished.
    advance(3.1);
    EXPECT_EQ(log.take(),
              (Events{"sweep willStart", "sweep didStart", "sweep willStop YES", "sweep didStop YES"}));
    EXPECT_EQ(scanBar->position(), bottom);
}

TEST_F(SingleLayerAnimation, AViewAnimatesThroughItsLayer) {
    auto view = UIView::viewWithFrame(CGRectMake(0, 0, 100, 40));
    auto move = KSingleLayerPositionAnimation::animation();
    move->setValueForOption(point(160, 240), KSingleLayerPositionAnimationPositionToOption);
    auto fade = KSingleLayerOpacityAnimation::animation();
    fade->setValueForOption(ns(0.25), KSingleLayerOpacityAnimationOpacityToOption);
    auto both = KSingleLayerSimultaneousMultipleAnimation::animation();
    both->setAnimations(nsarray({move, fade}));
    // The view's layer carries both children, so the view's center and alpha follow its position
    // and opacity.
    both->setLayer(view->layer());
    both->start();
    advance(0.25);
    EXPECT_TRUE(both->isStopped());
    EXPECT_EQ(view->center(), CGPointMake(160, 240));
    EXPECT_FLOAT_EQ(view->alpha(), 0.25f);
    // The frame origin is the center less half the size: 160 - 50 = 110 and 240 - 20 = 220.
    EXPECT_EQ(view->frame(), CGRectMake(110, 220, 100, 40));
}
