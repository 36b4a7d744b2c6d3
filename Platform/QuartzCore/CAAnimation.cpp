/*
 * Times and applies Core Animation animations. CAAnimation turns seconds since its begin into a
 * progress through duration, repeats, autoreverse, speed, fill mode and timing function.
 * CAPropertyAnimation writes a value at its key path, adding the model's value for additive
 * animations. CABasicAnimation fixes its two ends from the layer's state in resolveWith and
 * interpolates between them in applyTo. Copies go through makeEmptyCopy and a chain of
 * copySettingsTo overrides, each subclass adding its own fields.
 */
#include "Platform/QuartzCore/CAAnimation.h"

#include <cmath>
#include <limits>

#include "Platform/Foundation/NSString.h"
#include "Platform/QuartzCore/CALayer.h"
#include "Platform/QuartzCore/CAMediaTimingFunction.h"
#include "Platform/QuartzCore/CAValueInterpolation.h"
#include "Platform/System/PlatformClock.h"

const Ref<NSString> kCAFillModeRemoved = ns("removed");
const Ref<NSString> kCAFillModeForwards = ns("forwards");
const Ref<NSString> kCAFillModeBackwards = ns("backwards");
const Ref<NSString> kCAFillModeBoth = ns("both");
const Ref<NSString> kCAAnimationLinear = ns("linear");
const Ref<NSString> kCAAnimationDiscrete = ns("discrete");
const Ref<NSString> kCAAnimationPaced = ns("paced");
const Ref<NSString> kCAAnimationCubic = ns("cubic");
const Ref<NSString> kCAAnimationCubicPaced = ns("cubicPaced");

K_DEFINE_CLASS(CAAnimation)
K_DEFINE_CLASS(CAPropertyAnimation)
K_DEFINE_CLASS(CABasicAnimation)

namespace {
constexpr NSTimeInterval kDefaultDuration = 0.25;

bool fillsForwards(const Ref<NSString>& mode) {
    return mode->isEqualToString(kCAFillModeForwards) || mode->isEqualToString(kCAFillModeBoth);
}
bool fillsBackwards(const Ref<NSString>& mode) {
    return mode->isEqualToString(kCAFillModeBackwards) || mode->isEqualToString(kCAFillModeBoth);
}
}  // namespace

void CAAnimationDelegate::animationDidStart(const Ref<CAAnimation>&) {}
void CAAnimationDelegate::animationDidStop(const Ref<CAAnimation>&, bool) {}

NSTimeInterval CACurrentMediaTime() { return PlatformClock::monotonicNow(); }

Ref<CAAnimation> CAAnimation::animation() { return make<CAAnimation>(); }

Ref<CAAnimation> CAAnimation::makeEmptyCopy() const { return make<CAAnimation>(); }

void CAAnimation::copySettingsTo(CAAnimation& other) const {
    other.duration_ = duration_;
    other.beginTime_ = beginTime_;
    other.timeOffset_ = timeOffset_;
    other.repeatCount_ = repeatCount_;
    other.autoreverses_ = autoreverses_;
    other.speed_ = speed_;
    other.fillMode_ = fillMode_;
    other.removedOnCompletion_ = removedOnCompletion_;
    other.timingFunction_ = timingFunction_;
    other.delegate_ = delegate_;
}

// makeEmptyCopy picks the dynamic class, which is what makes the static_casts in the subclass
// copySettingsTo overrides hold. The run state (start time, started, stopped) is not copied, so a
// copy starts fresh.
Id CAAnimation::copy() const {
    auto copy = makeEmptyCopy();
    copySettingsTo(*copy);
    return copy;
}

// Example: duration 0 (so 0.25), repeatCount 2, autoreverses and speed 2 give 0.25 × 2 × 2 = 1
// second, divided by the speed to 0.5. Infinite repeats, or a speed of 0 or less, give infinity.
NSTimeInterval CAAnimation::activeDuration() const {
    NSTimeInterval one = duration_ > 0 ? duration_ : kDefaultDuration;
    double repeats = repeatCount_ > 0 ? repeatCount_ : 1;
    if (std::isinf(repeats)) return std::numeric_limits<double>::infinity();
    double total = one * repeats * (autoreverses_ ? 2 : 1);
    return speed_ > 0 ? total / speed_ : std::numeric_limits<double>::infinity();
}

bool CAAnimation::progressAt(NSTimeInterval elapsed, double* progress) const {
    NSTimeInterval one = duration_ > 0 ? duration_ : kDefaultDuration;
    NSTimeInterval active = activeDuration();
    // local is the time on the animation's own timeline, scaled by speed and shifted by
    // timeOffset; the range checks below compare the unscaled elapsed against the speed-adjusted
    // active duration.
    NSTimeInterval local = elapsed * speed_ + timeOffset_;
    double fraction;
    if (elapsed < 0) {
        // Before the begin time, only a backwards or both fill shows the first frame; otherwise
        // nothing applies.
        if (!fillsBackwards(fillMode_)) return false;
        fraction = 0;
    } else if (elapsed >= active) {
        if (!fillsForwards(fillMode_)) return false;
        // The end state: the last repetition's end, reversed when it autoreverses.
        fraction = autoreverses_ ? 0 : 1;
    } else {
        // Example: duration 1, autoreverses, speed 1 and elapsed 1.25 give cycle 0.25 and
        // iteration 1, which is odd, so the fraction is 0.75, on the way back.
        double cycle = std::fmod(local, one);
        double iteration = std::floor(local / one);
        fraction = cycle / one;
        if (autoreverses_ && std::fmod(iteration, 2.0) == 1.0) fraction = 1 - fraction;
    }
    *progress = timingFunction_ ? timingFunction_->evaluate(fraction) : fraction;
    return true;
}

// The base class animates nothing and has nothing to resolve; subclasses override both.
void CAAnimation::applyTo(CALayerState&, const CALayerState&, NSTimeInterval) const {}
void CAAnimation::resolveWith(const CALayerState&) {}

Ref<CAPropertyAnimation> CAPropertyAnimation::animationWithKeyPath(const Ref<NSString>& keyPath) {
    auto animation = make<CAPropertyAnimation>();
    animation->keyPath_ = keyPath;
    return animation;
}

Ref<CAAnimation> CAPropertyAnimation::makeEmptyCopy() const { return make<CAPropertyAnimation>(); }

void CAPropertyAnimation::copySettingsTo(CAAnimation& other) const {
    CAAnimation::copySettingsTo(other);
    auto& property = static_cast<CAPropertyAnimation&>(other);
    property.keyPath_ = keyPath_;
    property.additive_ = additive_;
    property.cumulative_ = cumulative_;
}

void CAPropertyAnimation::write(CALayerState& state, const CALayerState& model, const Id& value) const {
    if (!keyPath_) return;
    Id result = value;
    // When CAAddValues gives nil, the raw animated value is written as it is.
    if (additive_) {
        Id added = CAAddValues(CALayerStateValueForKeyPath(model, keyPath_->utf8()), value);
        if (added) result = added;
    }
    CALayerStateSetValueForKeyPath(state, keyPath_->utf8(), result);
}

Ref<CABasicAnimation> CABasicAnimation::animationWithKeyPath(const Ref<NSString>& keyPath) {
    auto animation = make<CABasicAnimation>();
    animation->setKeyPath(keyPath);
    return animation;
}

Ref<CAAnimation> CABasicAnimation::makeEmptyCopy() const { return make<CABasicAnimation>(); }

void CABasicAnimation::copySettingsTo(CAAnimation& other) const {
    CAPropertyAnimation::copySettingsTo(other);
    auto& basic = static_cast<CABasicAnimation&>(other);
    basic.fromValue_ = fromValue_;
    basic.toValue_ = toValue_;
    basic.byValue_ = byValue_;
    basic.resolvedFrom_ = resolvedFrom_;
    basic.resolvedTo_ = resolvedTo_;
}

void CABasicAnimation::resolveWith(const CALayerState& current) {
    // Runs when the animation is added, so a later change to the layer does not move the resolved
    // ends.
    if (!keyPath()) return;
    Id now = CALayerStateValueForKeyPath(current, keyPath()->utf8());
    if (isAdditive()) {
        // Additive values are offsets: missing ends are no offset.
        now = CASubtractValues(now, now);
    }
    // Example: from 5 alone, on a layer whose value is 20, runs from 5 to 20. An additive
    // animation with to 10 alone runs from a zero offset to 10, which write then adds to the
    // model's value.
    if (fromValue_ && toValue_) {
        resolvedFrom_ = fromValue_, resolvedTo_ = toValue_;
    } else if (fromValue_ && byValue_) {
        resolvedFrom_ = fromValue_, resolvedTo_ = CAAddValues(fromValue_, byValue_);
    } else if (byValue_ && toValue_) {
        resolvedFrom_ = CASubtractValues(toValue_, byValue_), resolvedTo_ = toValue_;
    } else if (fromValue_) {
        resolvedFrom_ = fromValue_, resolvedTo_ = now;
    } else if (toValue_) {
        resolvedFrom_ = now, resolvedTo_ = toValue_;
    } else if (byValue_) {
        resolvedFrom_ = now, resolvedTo_ = CAAddValues(now, byValue_);
    } else {
        // With no value set, both ends are the current value, so the animation holds it still.
        resolvedFrom_ = resolvedTo_ = now;
    }
}

void CABasicAnimation::applyTo(CALayerState& state, const CALayerState& model, NSTimeInterval elapsed) const {
    double progress;
    // Outside the active time without a matching fill, nothing is written into the state.
    if (!progressAt(elapsed, &progress)) return;
    write(state, model, CAInterpolateValues(resolvedFrom_, resolvedTo_, progress));
}

