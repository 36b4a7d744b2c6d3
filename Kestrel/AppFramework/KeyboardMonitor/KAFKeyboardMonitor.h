#pragma once
// The keyboard monitor component ("keyboardMonitor"): follows the platform's keyboard notifications on
// the default centre, keeps the keyboard's state, its frames at the start and the end of its animation
// (screen coordinates) and that animation's duration and curve, and reposts the four events, without
// userInfo, on a centre of its own; the values are read from the monitor. Views can animate in step
// with the keyboard inside beginSynchronizedUIViewAnimations / commitSynchronizedUIViewAnimations.

#include "Kestrel/AppFramework/KAFContextComponent.h"
#include "Kestrel/Misc/KNotificationCenterOwner.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/System/GeometryTypes.h"

extern const Ref<NSString> KAFKeyboardMonitorKeyboardWillShowNotification;
extern const Ref<NSString> KAFKeyboardMonitorKeyboardDidShowNotification;
extern const Ref<NSString> KAFKeyboardMonitorKeyboardWillHideNotification;
extern const Ref<NSString> KAFKeyboardMonitorKeyboardDidHideNotification;

class KAFKeyboardMonitor : public KAFContextComponent, public KNotificationCenterOwner {
    K_CLASS(KAFKeyboardMonitor, KAFContextComponent)

    // The states: nothing seen yet, will show, did show, will hide, did hide.
    enum State : int { StateNone = 0, StateWillShow = 1, StateDidShow = 2, StateWillHide = 3, StateDidHide = 4 };

    static Ref<NSString> componentName() { return ns("keyboardMonitor"); }
    // Observes the four keyboard notifications on the default centre, from any sender.
    void initWithContext(const Ref<KAFContext>& context) override;
    ~KAFKeyboardMonitor() override;

    // YES while the keyboard has shown and not yet begun to hide (did show, will hide).
    bool keyboardIsVisible() const { return keyboardState_ == StateDidShow || keyboardState_ == StateWillHide; }

    // Begins a block of view animations with the identifier and context, in the keyboard's duration and
    // curve; commitSynchronizedUIViewAnimations commits it.
    void beginSynchronizedUIViewAnimations(const Ref<NSString>& animationID, const Id& context);
    void commitSynchronizedUIViewAnimations();

    // The frames from "UIKeyboardFrameBeginUserInfoKey" and "UIKeyboardFrameEndUserInfoKey" when both
    // are there, else from "UIKeyboardBoundsUserInfoKey" around "UIKeyboardCenterBeginUserInfoKey" and
    // "UIKeyboardCenterEndUserInfoKey" (a missing value counts as zero).
    void deriveKeyboardAnimationFrameBeginAndEndFromUserInfo(const Ref<NSDictionary>& userInfo);
    // The duration (0 when absent) and the curve.
    void deriveKeyboardAnimationDurationAndCurveFromUserInfo(const Ref<NSDictionary>& userInfo);

    void keyboardWillShow(const Ref<NSNotification>& notification);
    void keyboardDidShow(const Ref<NSNotification>& notification);
    void keyboardWillHide(const Ref<NSNotification>& notification);
    void keyboardDidHide(const Ref<NSNotification>& notification);

    int keyboardState() const { return keyboardState_; }
    CGRect keyboardAnimationFrameBegin() const { return keyboardAnimationFrameBegin_; }
    CGRect keyboardAnimationFrameEnd() const { return keyboardAnimationFrameEnd_; }
    double keyboardAnimationDuration() const { return keyboardAnimationDuration_; }
    int keyboardAnimationCurve() const { return keyboardAnimationCurve_; }

protected:
    KAFKeyboardMonitor() = default;

private:
    // Sets the state, refreshes the values and posts on the own centre once it exists.
    void handle(const Ref<NSNotification>& notification, State state, bool animation, const Ref<NSString>& name);

    int keyboardState_ = StateNone;
    CGRect keyboardAnimationFrameBegin_ = CGRectZero;
    CGRect keyboardAnimationFrameEnd_ = CGRectZero;
    double keyboardAnimationDuration_ = 0.3;
    int keyboardAnimationCurve_ = 0;
};
