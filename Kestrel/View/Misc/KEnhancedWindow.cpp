/*
 * Posts a notification on the default centre for each shake motion the window receives, with the
 * event in the userInfo under its key. Shakes that end within kShakeInterval of the last reported
 * one are dropped.
 */
#include "Kestrel/View/Misc/KEnhancedWindow.h"

#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/System/GeometryTypes.h"
#include "Platform/UIKit/UIEvent.h"

const Ref<NSString> KEnhancedWindowEventMotionShakeNotification = ns("KEnhancedWindowEventMotionShakeNotification");
const Ref<NSString> KEnhancedWindowEventMotionShakeNotificationUserInfoEventKey = ns("KEnhancedWindowEventMotionShakeNotificationUserInfoEventKey");

K_DEFINE_CLASS(KEnhancedWindow)

namespace {
constexpr NSTimeInterval kShakeInterval = 0.2;
}  // namespace

Ref<KEnhancedWindow> KEnhancedWindow::windowWithFrame(CGRect frame) {
    auto window = make<KEnhancedWindow>();
    window->initWithFrame(frame);
    return window;
}

void KEnhancedWindow::motionEnded(NSInteger, const Ref<UIEvent>& event) {
    // A nil event or any other kind of motion returns early and leaves lastShakeDate_ unchanged.
    if (!event || event->type() != UIEventTypeMotion || event->subtype() != UIEventSubtypeMotionShake) return;
    auto now = NSDate::date();
    // A dropped shake does not advance the date. After a reported shake, one at 0.15 s is dropped
    // and one at 0.25 s is reported, because the 0.2 s window still counts from the first.
    if (lastShakeDate_ && now->timeIntervalSinceDate(lastShakeDate_) <= kShakeInterval) return;
    lastShakeDate_ = now;
    NSNotificationCenter::defaultCenter()->postNotificationName(
        KEnhancedWindowEventMotionShakeNotification, self(),
        NSDictionary::dictionaryWithObjectForKey(event, KEnhancedWindowEventMotionShakeNotificationUserInfoEventKey));
}
