/*
 * Turns a wheel by hand and lets it coast. touchesBegan stops any animation under the shared key
 * and starts a fresh list of samples. touchesMoved adds samples at most every 25 ms. addTouches
 * adds each step to the finger's angle, sets the layer's transform and tells the delegate.
 * touchesEnded works out the release speed, starts the key-frame coast and folds the finger's
 * angle into the resting angle. The layer's start and stop callbacks are matched to the coast by
 * identity; they record when it started and, when it stops, set the angle it reached. Animated
 * turns and coasts share the one animation key.
 */
#include "Kestrel/View/Misc/KRotatableView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Kestrel/Misc/KException.h"
#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/QuartzCore/CALayer.h"
#include "Platform/QuartzCore/CATransform3D.h"
#include "Platform/UIKit/UIEvent.h"

K_DEFINE_CLASS(KRotatableView)

const Ref<NSString> KRotatableViewRotationDeccelerationAnimationKey = ns("KRotatableViewRotationDeccelerationAnimationKey");

namespace {
constexpr double kPi = std::numbers::pi;

// Into -pi..pi: a step between two samples is never more than half a turn.
double wrapped(double angle) {
    // remainder rounds to the nearest whole turn, so 1.5 pi becomes -0.5 pi and -1.5 pi becomes
    // 0.5 pi.
    angle = std::remainder(angle, 2 * kPi);
    return angle;
}

const Ref<NSString> kTouchKey = ns("touch");
const Ref<NSString> kTouchPointKey = ns("touchPoint");
const Ref<NSString> kTouchDateKey = ns("touchDate");

// Samples are only ever written by addTouches, which always stores a point and a date.
CGPoint pointOf(const Ref<NSDictionary>& sample) { return as<NSValue>(sample->objectForKey(kTouchPointKey))->CGPointValue(); }
Ref<NSDate> dateOf(const Ref<NSDictionary>& sample) { return as<NSDate>(sample->objectForKey(kTouchDateKey)); }
}  // namespace

Ref<KRotatableView> KRotatableView::viewWithFrame(CGRect frame) {
    auto view = make<KRotatableView>();
    view->initWithFrame(frame);
    return view;
}

void KRotatableView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    // The rotating view is inset 20 points on each side, so a 200 x 200 frame gives a 160 x 160
    // wheel.
    rotatingView_ = UIView::viewWithFrame(CGRectInset(bounds(), 20, 20));
    rotatingView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    addSubview(rotatingView_);
    touchSamples_ = NSMutableArray::array();
    rotationAngleBeforeTouches_ = 0;
    rotationAngleOfTouches_ = 0;
}

void KRotatableView::setRotationAngleAnimated(float angle, int animationStyle) {
    switch (animationStyle) {
        case 0:
            // Sets the resting angle directly. The finger's angle is left as it is.
            rotationAngleBeforeTouches_ = angle;
            rotatingView_->layer()->setTransform(CATransform3DMakeRotation(angle, 0, 0, 1));
            break;
        case 1: {
            rotationAngleBeforeTouches_ = angle;
            // The layer's own transform is left unchanged. Forwards fill, and not removing the
            // animation on completion, keep the turned look until touchesBegan or another
            // animation takes it off.
            auto animation = CABasicAnimation::animationWithKeyPath(ns("transform.rotation"));
            animation->setToValue(NSNumber::numberWithFloat(angle));
            animation->setDuration(1.0);
            animation->setFillMode(kCAFillModeForwards);
            animation->setRemovedOnCompletion(false);
            addRotationAnimation(animation);
            break;
        }
        // Leaves both the angle and the layer untouched.
        case 2: break;
        default:
            KInvalidArgumentException::throwExceptionWithArgumentName("animationStyle", NSNumber::numberWithInt(animationStyle),
                                                                      this, SEL("setRotationAngle:animated:"), nullptr,
                                                                      false);
    }
}

float KRotatableView::angleBetweenPoints(CGPoint p, CGPoint q) const {
    CGRect b = bounds();
    CGPoint c = CGPointMake(CGRectGetMidX(b), CGRectGetMidY(b));
    // Both points are measured from the centre of the bounds. From 170 degrees to -170 degrees the
    // raw difference is -340 degrees; wrapped, it is +20 degrees, the short way round. With y
    // pointing down, a positive angle turns clockwise on screen.
    return float(wrapped(std::atan2(q.y - c.y, q.x - c.x) - std::atan2(p.y - c.y, p.x - c.x)));
}

void KRotatableView::addTouches(const Ref<NSSet>& touches) {
    // Only one touch of the set is used. A nil or empty set adds nothing.
    auto touch = as<UITouch>(touches ? touches->anyObject() : nullptr);
    if (!touch) return;
    Ref<NSDate> now = NSDate::date();
    CGPoint point = touch->locationInView(self<UIView>());
    // Read before the new sample is appended, so it is the sample just before this one.
    Ref<NSDictionary> previous = as<NSDictionary>(touchSamples_->lastObject());
    touchSamples_->addObject(nsdict({{kTouchKey, touch}, {kTouchPointKey, NSValue::valueWithCGPoint(point)}, {kTouchDateKey, now}}));
    // The first sample only marks where the finger started.
    if (!previous) return;
    float oldAngle = rotationAngle();
    // The steps add up, so a drag of more than half a turn keeps its full angle. A touch's first step
    // starts the angle afresh: a cancelled drag leaves its angle behind without folding it in.
    float before = touchSamples_->count() == 2 ? 0 : rotationAngleOfTouches_;
    rotationAngleOfTouches_ = before + angleBetweenPoints(pointOf(previous), point);
    // The transform always shows the whole angle, resting plus finger.
    rotatingView_->layer()->setTransform(CATransform3DMakeRotation(rotationAngle(), 0, 0, 1));
    if (auto d = delegate()) {
        d->rotatableViewDidRotateFromAngleToAngleInTimeInterval(self<KRotatableView>(), oldAngle, rotationAngle(),
                                                                now->timeIntervalSinceDate(dateOf(previous)));
    }
}

float KRotatableView::deccelerationAnimationInitialVelocity() {
    if (touchSamples_->count() < 2) {
        KLogicException::exceptionWithReason(
            NSString::stringWithFormat("Cannot call %@ with < 2 touches recorded", ns("deccelerationAnimationInitialVelocity")),
            nullptr)
            .raise();
    }
    Ref<NSDate> now = NSDate::date();
    auto first = as<NSDictionary>(touchSamples_->firstObject());
    CGPoint previousPoint = pointOf(first);
    Ref<NSDate> previousDate = dateOf(first);
    double v = 0;
    // Each speed is averaged half and half with the result so far, so newer samples count more.
    // Speeds of 2 and then 4 give 1 and then 2.5.
    for (NSUInteger i = 1; i < touchSamples_->count(); ++i) {
        auto sample = as<NSDictionary>(touchSamples_->objectAtIndex(i));
        Ref<NSDate> date = dateOf(sample);
        double seconds = date->timeIntervalSinceDate(previousDate);
        // A sample more than half a second old adds no speed, but the next one is measured from it: a
        // finger that rests before it lifts gives no fling. Two samples at one moment give no speed.
        if (now->timeIntervalSinceDate(date) <= 0.5 && seconds > 0) {
            v = 0.5 * v + 0.5 * angleBetweenPoints(previousPoint, pointOf(sample)) / seconds;
        }
        previousPoint = pointOf(sample);
        previousDate = date;
    }
    // Below 0.01 counts as rest. Anything else is limited to plus or minus 10 radians per second.
    if (std::fabs(v) < 0.01) v = 0;
    return float(std::clamp(v, -10.0, 10.0));
}

Ref<CAKeyframeAnimation> KRotatableView::deccelerationAnimation() {
    float v = deccelerationAnimationInitialVelocity();
    if (v == 0) return nullptr;
    auto values = NSMutableArray::array();
    double a = rotationAngle(), c = v;
    // A thousand 1 ms steps. The speed falls by v/1000 each step and reaches 0 at the last one, so
    // the coast turns about 0.5 v; v = 4 turns about 2.002 radians.
    for (int i = 0; i < 1000; ++i) {
        a += c * 0.001;
        values->addObject(NSNumber::numberWithDouble(a));
        c -= v * 0.001;
    }
    auto animation = CAKeyframeAnimation::animationWithKeyPath(ns("transform.rotation"));
    animation->setValues(values);
    animation->setDuration(1.0);
    // Makes this view the animation's delegate, so the layer's start and stop reach
    // animationDidStart and animationDidStop.
    animation->setDelegate(self<KRotatableView>());
    animation->setRemovedOnCompletion(false);
    animation->setFillMode(kCAFillModeForwards);
    // Kept for deccelerationAnimationFinalRotationAngle and for the angle passed to the delegate.
    deccelerationInitialVelocity_ = v;
    return animation;
}

float KRotatableView::deccelerationAnimationFinalRotationAngle() const {
    // Time since the coast started, at most 1 s. Before the start is reported t is 0, which gives
    // the present angle. With v = 4 and t = 0.5 the angle grows by 2 - 0.5 = 1.5; at t = 1 it
    // grows by v/2, matching the key frames.
    double t = deccelerationStartDate_ ? std::min(1.0, -deccelerationStartDate_->timeIntervalSinceNow()) : 0;
    double v = deccelerationInitialVelocity_;
    return float(rotationAngle() + v * t - 0.5 * v * t * t);
}

void KRotatableView::addRotationAnimation(const Ref<CAAnimation>& animation) {
    runningDecceleration_ = nullptr;
    rotatingView_->layer()->addAnimation(animation, KRotatableViewRotationDeccelerationAnimationKey);
}

void KRotatableView::startDeccelerationAnimation() {
    auto animation = deccelerationAnimation();
    if (!animation) return;
    if (auto d = delegate()) {
        float angle = rotationAngle();
        // Predicts the end as v/2 past the present angle, one second away.
        d->rotatableViewWillRotateFromAngleToAngleInTimeInterval(self<KRotatableView>(), angle,
                                                                 angle + 0.5f * deccelerationInitialVelocity_, 1.0);
    }
    addRotationAnimation(animation);
    // Stays nil until the layer reports that the coast has started.
    deccelerationStartDate_ = nullptr;
    // Takes the layer's copy from under the key, because the callbacks receive that copy.
    runningDecceleration_ = rotatingView_->layer()->animationForKey(KRotatableViewRotationDeccelerationAnimationKey);
}

void KRotatableView::stopDeccelerationAnimation() {
    rotatingView_->layer()->removeAnimationForKey(KRotatableViewRotationDeccelerationAnimationKey);
}

bool KRotatableView::deccelerationAnimationIsRunning() const {
    // Also true while an animated turn from setRotationAngleAnimated style 1 is running, because
    // both use the same key.
    return rotatingView_->layer()->animationForKey(KRotatableViewRotationDeccelerationAnimationKey) != nullptr;
}

void KRotatableView::deccelerationAnimationDidStart() { deccelerationStartDate_ = NSDate::date(); }

void KRotatableView::deccelerationAnimationDidStop(bool finished) {
    runningDecceleration_ = nullptr;
    // Moves the resting angle and the layer's own transform to where the coast got, so nothing
    // jumps once the animation is gone.
    setRotationAngle(deccelerationAnimationFinalRotationAngle());
    // The coast is not removed on completion, so a finished one is taken off here.
    if (finished) rotatingView_->layer()->removeAnimationForKey(KRotatableViewRotationDeccelerationAnimationKey);
    setUserInteractionEnabled(true);
}

// The layer holds a copy of the coast; its removal is reported after the key is gone, so the copy is
// recognised by identity rather than by what the key holds.
void KRotatableView::animationDidStart(const Ref<CAAnimation>& animation) {
    if (animation && animation == runningDecceleration_) deccelerationAnimationDidStart();
}

void KRotatableView::animationDidStop(const Ref<CAAnimation>& animation, bool finished) {
    if (animation && animation == runningDecceleration_) deccelerationAnimationDidStop(finished);
}

void KRotatableView::touchesBegan(const Ref<NSSet>& touches, const Ref<UIEvent>&) {
    // The wheel stops where it is under the finger: a coast ends at the angle it reached, an animated
    // turn at the angle it was going to.
    auto layer = rotatingView_->layer();
    if (runningDecceleration_) {
        stopDeccelerationAnimation();
    } else if (layer->animationForKey(KRotatableViewRotationDeccelerationAnimationKey)) {
        layer->removeAnimationForKey(KRotatableViewRotationDeccelerationAnimationKey);
        layer->setTransform(CATransform3DMakeRotation(rotationAngle(), 0, 0, 1));
    }
    // Starts the 25 ms spacing for touchesMoved.
    lastTouchSampleDate_ = NSDate::date();
    touchSamples_->removeAllObjects();
    addTouches(touches);
}

void KRotatableView::touchesMoved(const Ref<NSSet>& touches, const Ref<UIEvent>&) {
    // Moves within 25 ms of the last sample are dropped, which keeps samples at about 40 per
    // second or fewer.
    if (lastTouchSampleDate_ && -lastTouchSampleDate_->timeIntervalSinceNow() <= 0.025) return;
    addTouches(touches);
    lastTouchSampleDate_ = NSDate::date();
}

// A touch holds the view it began in, so the samples go when the touch ends: a touch that began on
// this view would otherwise keep it alive.
void KRotatableView::touchesEnded(const Ref<NSSet>& touches, const Ref<UIEvent>&) {
    // The release point is added, so a touch that began here leaves at least two samples for the
    // velocity.
    addTouches(touches);
    startDeccelerationAnimation();
    // Must come after the coast is started, because the coast begins from the whole angle that the
    // finger turned to.
    rotationAngleBeforeTouches_ = rotationAngle();
    rotationAngleOfTouches_ = 0;
    touchSamples_->removeAllObjects();
}

void KRotatableView::touchesCancelled(const Ref<NSSet>& touches, const Ref<UIEvent>&) {
    addTouches(touches);
    touchSamples_->removeAllObjects();
}
