#pragma once
// A wheel: a view whose inner rotating view turns about its centre as a finger drags around it, and
// which keeps turning and slows to a stop when the finger lets go with some speed. Touch samples give
// the angle (each step between two samples taken the short way round, within -pi..pi) and, at release,
// a smoothed angular velocity; the coast is a key-frame animation of the rotation whose velocity falls
// linearly to zero over one second. A finger that comes down stops a coast (or an animated turn) where
// the wheel then is. A cancelled drag folds nothing into the resting angle, and the next drag's first
// step sets the angle of the finger afresh. Angles are radians and follow the view's coordinates (y
// down). Main thread only.

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSSet.h"
#include "Platform/QuartzCore/CAAnimation.h"
#include "Platform/UIKit/UIView.h"

class KRotatableView;

extern const Ref<NSString> KRotatableViewRotationDeccelerationAnimationKey;

// Both methods are sent to any delegate that is set.
class KRotatableViewDelegate {
public:
    virtual ~KRotatableViewDelegate() = default;
    virtual void rotatableViewDidRotateFromAngleToAngleInTimeInterval(const Ref<KRotatableView>& view, float fromAngle,
                                                                      float toAngle, NSTimeInterval interval) = 0;
    virtual void rotatableViewWillRotateFromAngleToAngleInTimeInterval(const Ref<KRotatableView>& view, float fromAngle,
                                                                       float toAngle, NSTimeInterval interval) = 0;
};

class KRotatableView : public UIView, public CAAnimationDelegate {
    K_CLASS(KRotatableView, UIView)
    static Ref<KRotatableView> viewWithFrame(CGRect frame);
    void initWithFrame(CGRect frame) override;

    // The resting angle plus the angle of the finger now down.
    float rotationAngle() const { return rotationAngleBeforeTouches_ + rotationAngleOfTouches_; }
    void setRotationAngle(float angle) { setRotationAngleAnimated(angle, 0); }
    // Style 0 turns the wheel at once, 1 over one second (an animation that stays), 2 does nothing; any
    // other raises KInvalidArgumentException for "animationStyle".
    void setRotationAngleAnimated(float angle, int animationStyle);

    void addTouches(const Ref<NSSet>& touches);
    // The smoothed velocity at release (radians per second, within -10..10, 0 below 0.01); raises
    // KLogicException with fewer than two samples.
    float deccelerationAnimationInitialVelocity();
    // The coast from the present angle, nil when the velocity is 0.
    Ref<CAKeyframeAnimation> deccelerationAnimation();
    // The angle the coast has reached by now.
    float deccelerationAnimationFinalRotationAngle() const;
    void startDeccelerationAnimation();
    void stopDeccelerationAnimation();
    bool deccelerationAnimationIsRunning() const;
    void deccelerationAnimationDidStart();
    void deccelerationAnimationDidStop(bool finished);

    void animationDidStart(const Ref<CAAnimation>& animation) override;
    void animationDidStop(const Ref<CAAnimation>& animation, bool finished) override;

    void touchesBegan(const Ref<NSSet>& touches, const Ref<UIEvent>& event) override;
    void touchesMoved(const Ref<NSSet>& touches, const Ref<UIEvent>& event) override;
    void touchesEnded(const Ref<NSSet>& touches, const Ref<UIEvent>& event) override;
    void touchesCancelled(const Ref<NSSet>& touches, const Ref<UIEvent>& event) override;

    const Ref<UIView>& rotatingView() const { return rotatingView_; }
    Ref<KRotatableViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const Weak<KRotatableViewDelegate>& delegate) { delegate_ = delegate; }

protected:
    KRotatableView() = default;

private:
    // The angle swept from p to q about the centre of the bounds, the short way round (-pi..pi).
    float angleBetweenPoints(CGPoint p, CGPoint q) const;
    // Puts an animation under the key; the one it replaces ends unheard.
    void addRotationAnimation(const Ref<CAAnimation>& animation);

    Ref<UIView> rotatingView_;
    // Each sample: "touch", "touchPoint" (NSValue) and "touchDate".
    Ref<NSMutableArray> touchSamples_;
    Ref<NSDate> lastTouchSampleDate_;
    float rotationAngleBeforeTouches_ = 0;
    float rotationAngleOfTouches_ = 0;
    Ref<NSDate> deccelerationStartDate_;
    float deccelerationInitialVelocity_ = 0;
    // The coast the layer runs (its copy of the animation made last): only its start and stop count.
    Ref<CAAnimation> runningDecceleration_;
    Weak<KRotatableViewDelegate> delegate_;
};
