#pragma once
// Core Animation's animation objects. An animation added to a layer is copied onto it; the engine
// (CAAnimationEngine) tells its delegate animationDidStart: when it really begins (on the frame at or
// after its begin time, never inside addAnimation) and animationDidStop:finished: once: YES when it
// ends, NO synchronously when it is removed from the layer or replaced under its key before that.
// The animation keeps its delegate alive, as the platform's does.

#include "Platform/Foundation/NSObject.h"
#include "Platform/QuartzCore/QuartzCoreFwd.h"

class CAAnimationDelegate {
public:
    virtual ~CAAnimationDelegate() = default;
    virtual void animationDidStart(const Ref<CAAnimation>& animation);
    virtual void animationDidStop(const Ref<CAAnimation>& animation, bool finished);
};

extern const Ref<NSString> kCAFillModeRemoved;
extern const Ref<NSString> kCAFillModeForwards;
extern const Ref<NSString> kCAFillModeBackwards;
extern const Ref<NSString> kCAFillModeBoth;

extern const Ref<NSString> kCAAnimationLinear;
extern const Ref<NSString> kCAAnimationDiscrete;
extern const Ref<NSString> kCAAnimationPaced;
extern const Ref<NSString> kCAAnimationCubic;
extern const Ref<NSString> kCAAnimationCubicPaced;

// Seconds on the monotonic clock that animations and the run loop's timers run on (PlatformClock).
NSTimeInterval CACurrentMediaTime();

class CAAnimation : public NSObject {
    K_CLASS(CAAnimation, NSObject)
    static Ref<CAAnimation> animation();

    // 0 means the default of 0.25 seconds.
    NSTimeInterval duration() const { return duration_; }
    void setDuration(NSTimeInterval duration) { duration_ = duration; }
    // Absolute media time; 0 means "when added".
    NSTimeInterval beginTime() const { return beginTime_; }
    void setBeginTime(NSTimeInterval time) { beginTime_ = time; }
    NSTimeInterval timeOffset() const { return timeOffset_; }
    void setTimeOffset(NSTimeInterval offset) { timeOffset_ = offset; }
    // 0 means once; infinity repeats for ever.
    float repeatCount() const { return repeatCount_; }
    void setRepeatCount(float count) { repeatCount_ = count; }
    bool autoreverses() const { return autoreverses_; }
    void setAutoreverses(bool autoreverses) { autoreverses_ = autoreverses; }
    float speed() const { return speed_; }
    void setSpeed(float speed) { speed_ = speed; }
    const Ref<NSString>& fillMode() const { return fillMode_; }
    void setFillMode(const Ref<NSString>& mode) { fillMode_ = mode ? mode : kCAFillModeRemoved; }
    bool isRemovedOnCompletion() const { return removedOnCompletion_; }
    void setRemovedOnCompletion(bool removed) { removedOnCompletion_ = removed; }
    const Ref<CAMediaTimingFunction>& timingFunction() const { return timingFunction_; }
    void setTimingFunction(const Ref<CAMediaTimingFunction>& function) { timingFunction_ = function; }
    const Ref<CAAnimationDelegate>& delegate() const { return delegate_; }
    void setDelegate(const Ref<CAAnimationDelegate>& delegate) { delegate_ = delegate; }

    Id copy() const override;

    // Timing: the seconds from the begin time to the end of all repetitions.
    NSTimeInterval activeDuration() const;
    // The progress (0 to 1, after the timing function) at the seconds since the begin time; NO when the
    // animation does not apply then (before its begin or after its end without a fill).
    bool progressAt(NSTimeInterval elapsed, double* progress) const;
    // Writes the animated values at the seconds since the begin time into the state; `model` is the
    // layer's own state.
    virtual void applyTo(CALayerState& state, const CALayerState& model, NSTimeInterval elapsed) const;
    // Fixes values left to the layer's current state, when the animation is added.
    virtual void resolveWith(const CALayerState& current);

protected:
    CAAnimation() = default;
    virtual Ref<CAAnimation> makeEmptyCopy() const;
    virtual void copySettingsTo(CAAnimation& other) const;

private:
    friend class CALayer;
    friend class CAAnimationEngine;
    NSTimeInterval duration_ = 0;
    NSTimeInterval beginTime_ = 0;
    NSTimeInterval timeOffset_ = 0;
    float repeatCount_ = 0;
    bool autoreverses_ = false;
    float speed_ = 1;
    Ref<NSString> fillMode_ = kCAFillModeRemoved;
    bool removedOnCompletion_ = true;
    Ref<CAMediaTimingFunction> timingFunction_;
    Ref<CAAnimationDelegate> delegate_;
    // Run state of an animation on a layer.
    NSTimeInterval startTime_ = 0;
    bool started_ = false;
    bool stopped_ = false;
};

class CAPropertyAnimation : public CAAnimation {
    K_CLASS(CAPropertyAnimation, CAAnimation)
    static Ref<CAPropertyAnimation> animationWithKeyPath(const Ref<NSString>& keyPath);

    const Ref<NSString>& keyPath() const { return keyPath_; }
    void setKeyPath(const Ref<NSString>& keyPath) { keyPath_ = keyPath; }
    // The animated value is added to the layer's own value.
    bool isAdditive() const { return additive_; }
    void setAdditive(bool additive) { additive_ = additive; }
    bool isCumulative() const { return cumulative_; }
    void setCumulative(bool cumulative) { cumulative_ = cumulative; }

protected:
    CAPropertyAnimation() = default;
    Ref<CAAnimation> makeEmptyCopy() const override;
    void copySettingsTo(CAAnimation& other) const override;
    // Writes a value at the key path, adding the model's value for additive animations.
    void write(CALayerState& state, const CALayerState& model, const Id& value) const;

private:
    Ref<NSString> keyPath_;
    bool additive_ = false;
    bool cumulative_ = false;
};

// From, to and by, with the platform's rules for the ones left nil: from and to run between them; from
// and by run from from to from + by; by and to from to - by to to; from alone runs to the layer's
// current value, to alone and by alone from it.
class CABasicAnimation : public CAPropertyAnimation {
    K_CLASS(CABasicAnimation, CAPropertyAnimation)
    static Ref<CABasicAnimation> animationWithKeyPath(const Ref<NSString>& keyPath);

    const Id& fromValue() const { return fromValue_; }
    void setFromValue(const Id& value) { fromValue_ = value; }
    const Id& toValue() const { return toValue_; }
    void setToValue(const Id& value) { toValue_ = value; }
    const Id& byValue() const { return byValue_; }
    void setByValue(const Id& value) { byValue_ = value; }

    void applyTo(CALayerState& state, const CALayerState& model, NSTimeInterval elapsed) const override;
    void resolveWith(const CALayerState& current) override;

protected:
    CABasicAnimation() = default;
    Ref<CAAnimation> makeEmptyCopy() const override;
    void copySettingsTo(CAAnimation& other) const override;

private:
    Id fromValue_, toValue_, byValue_;
    Id resolvedFrom_, resolvedTo_;
};

// Values at key times, or points along a path. Without key times the values are spaced evenly; a path
// is followed at an even speed.
class CAKeyframeAnimation : public CAPropertyAnimation {
    K_CLASS(CAKeyframeAnimation, CAPropertyAnimation)
    static Ref<CAKeyframeAnimation> animationWithKeyPath(const Ref<NSString>& keyPath);

    const Ref<NSArray>& values() const { return values_; }
    void setValues(const Ref<NSArray>& values) { values_ = values; }
    const CGPathRef& path() const { return path_; }
    void setPath(const CGPathRef& path) { path_ = path; }
    const Ref<NSArray>& keyTimes() const { return keyTimes_; }
    void setKeyTimes(const Ref<NSArray>& keyTimes) { keyTimes_ = keyTimes; }
    const Ref<NSArray>& timingFunctions() const { return timingFunctions_; }
    void setTimingFunctions(const Ref<NSArray>& functions) { timingFunctions_ = functions; }
    const Ref<NSString>& calculationMode() const { return calculationMode_; }
    void setCalculationMode(const Ref<NSString>& mode) { calculationMode_ = mode ? mode : kCAAnimationLinear; }

    void applyTo(CALayerState& state, const CALayerState& model, NSTimeInterval elapsed) const override;
    // The value at the progress (0 to 1); nil without values or path.
    Id valueAtProgress(double progress) const;

protected:
    CAKeyframeAnimation() = default;
    Ref<CAAnimation> makeEmptyCopy() const override;
    void copySettingsTo(CAAnimation& other) const override;

private:
    Ref<NSArray> values_;
    CGPathRef path_;
    Ref<NSArray> keyTimes_;
    Ref<NSArray> timingFunctions_;
    Ref<NSString> calculationMode_ = kCAAnimationLinear;
};

// Animations run together, their times relative to the group's; the group's duration clips them.
class CAAnimationGroup : public CAAnimation {
    K_CLASS(CAAnimationGroup, CAAnimation)
    static Ref<CAAnimationGroup> animationGroup();
    const Ref<NSArray>& animations() const { return animations_; }
    void setAnimations(const Ref<NSArray>& animations) { animations_ = animations; }

    void applyTo(CALayerState& state, const CALayerState& model, NSTimeInterval elapsed) const override;
    void resolveWith(const CALayerState& current) override;

protected:
    CAAnimationGroup() = default;
    Ref<CAAnimation> makeEmptyCopy() const override;
    void copySettingsTo(CAAnimation& other) const override;

private:
    Ref<NSArray> animations_;
};
