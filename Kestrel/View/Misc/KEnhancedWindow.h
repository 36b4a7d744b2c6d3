#pragma once
// A window that reports shakes of the device on the default notification centre, at most one per
// 0.2 seconds.

#include "Platform/UIKit/UIWindow.h"

extern const Ref<NSString> KEnhancedWindowEventMotionShakeNotification;
extern const Ref<NSString> KEnhancedWindowEventMotionShakeNotificationUserInfoEventKey;

class KEnhancedWindow : public UIWindow {
    K_CLASS(KEnhancedWindow, UIWindow)
    static Ref<KEnhancedWindow> windowWithFrame(CGRect frame);

    // Acts on shake motion events only, and does not pass the event on.
    void motionEnded(NSInteger motion, const Ref<UIEvent>& event) override;
    const Ref<NSDate>& lastShakeDate() const { return lastShakeDate_; }

protected:
    KEnhancedWindow() = default;

private:
    Ref<NSDate> lastShakeDate_;
};
