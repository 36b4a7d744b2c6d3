/*
 * Tracks the keyboard through the platform's four show and hide notifications and keeps the last
 * state seen, the start and end frames, the duration and the curve. initWithContext subscribes on
 * the default centre. Each keyboard handler goes through handle, which sets the state and
 * rederives the frames from the notification's userInfo. For the two "will" events it also
 * rederives the duration and curve, then reposts an event of its own. Callers read the stored
 * values, or wrap view animations in beginSynchronizedUIViewAnimations and
 * commitSynchronizedUIViewAnimations, which reuse the last duration and curve.
 */
#include "Kestrel/AppFramework/KeyboardMonitor/KAFKeyboardMonitor.h"

#include "Kestrel/AppFramework/Log/KAFLog.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/UIKit/UIKeyboard.h"
#include "Platform/UIKit/UIView.h"

K_DEFINE_CLASS(KAFKeyboardMonitor)

const Ref<NSString> KAFKeyboardMonitorKeyboardWillShowNotification = ns("KAFKeyboardMonitorKeyboardWillShowNotification");
const Ref<NSString> KAFKeyboardMonitorKeyboardDidShowNotification = ns("KAFKeyboardMonitorKeyboardDidShowNotification");
const Ref<NSString> KAFKeyboardMonitorKeyboardWillHideNotification = ns("KAFKeyboardMonitorKeyboardWillHideNotification");
const Ref<NSString> KAFKeyboardMonitorKeyboardDidHideNotification = ns("KAFKeyboardMonitorKeyboardDidHideNotification");

namespace {

// The value under the key, looked up by its literal name; nil when it is not an NSValue.
Ref<NSValue> value(const Ref<NSDictionary>& userInfo, const char* key) {
    // A nil dictionary, a missing key and a value of another class all give nil, so callers only
    // need to test the result.
    return userInfo ? as<NSValue>(userInfo->objectForKey(key)) : nullptr;
}

}  // namespace

void KAFKeyboardMonitor::initWithContext(const Ref<KAFContext>& context) {
    KAFContextComponent::initWithContext(context);
    KAFLogMethodCall(this, "initWithContext:");
    // These are reset here as well as in the member initialisers. Until the first keyboard event
    // arrives, a monitor has no state, zero frames, a duration of 0.3 seconds and curve 0.
    keyboardState_ = StateNone;
    keyboardAnimationFrameBegin_ = CGRectZero;
    keyboardAnimationFrameEnd_ = CGRectZero;
    keyboardAnimationDuration_ = 0.3;
    keyboardAnimationCurve_ = 0;
    auto center = NSNotificationCenter::defaultCenter();
    auto me = self<KAFKeyboardMonitor>();
    // A nil sender means notifications from any object are taken. Each platform notification maps
    // to exactly one handler below.
    center->addObserver(me, &KAFKeyboardMonitor::keyboardWillShow, UIKeyboardWillShowNotification, nullptr);
    center->addObserver(me, &KAFKeyboardMonitor::keyboardDidShow, UIKeyboardDidShowNotification, nullptr);
    center->addObserver(me, &KAFKeyboardMonitor::keyboardWillHide, UIKeyboardWillHideNotification, nullptr);
    center->addObserver(me, &KAFKeyboardMonitor::keyboardDidHide, UIKeyboardDidHideNotification, nullptr);
}

// Undoes, for this object, the four registrations made in initWithContext.
KAFKeyboardMonitor::~KAFKeyboardMonitor() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

void KAFKeyboardMonitor::beginSynchronizedUIViewAnimations(const Ref<NSString>& animationID, const Id& context) {
    KAFLogMethodCall(this, "beginSynchronizedUIViewAnimations:context:");
    UIView::beginAnimations(animationID, context);
    // Before any "will" event this is the initial 0.3. After a "will" event without a duration
    // entry it is 0.
    UIView::setAnimationDuration(keyboardAnimationDuration_);
    // The stored int is passed unchanged as the platform's curve value.
    UIView::setAnimationCurve(static_cast<UIViewAnimationCurve>(keyboardAnimationCurve_));
}

void KAFKeyboardMonitor::commitSynchronizedUIViewAnimations() {
    KAFLogMethodCall(this, "commitSynchronizedUIViewAnimations");
    UIView::commitAnimations();
}

void KAFKeyboardMonitor::deriveKeyboardAnimationFrameBeginAndEndFromUserInfo(const Ref<NSDictionary>& userInfo) {
    KAFLogMethodCall(this, "deriveKeyboardAnimationFrameBeginAndEndFromUserInfo:");
    Ref<NSValue> begin = value(userInfo, "UIKeyboardFrameBeginUserInfoKey");
    Ref<NSValue> end = value(userInfo, "UIKeyboardFrameEndUserInfoKey");
    // Both frame entries must be present. If only one is there, the code falls through to the
    // bounds-and-centre form.
    if (begin && end) {
        keyboardAnimationFrameBegin_ = begin->CGRectValue();
        keyboardAnimationFrameEnd_ = end->CGRectValue();
        return;
    }
    Ref<NSValue> boundsValue = value(userInfo, "UIKeyboardBoundsUserInfoKey");
    Ref<NSValue> centerBegin = value(userInfo, "UIKeyboardCenterBeginUserInfoKey");
    Ref<NSValue> centerEnd = value(userInfo, "UIKeyboardCenterEndUserInfoKey");
    CGRect bounds = boundsValue ? boundsValue->CGRectValue() : CGRectZero;
    // Builds a rectangle of the bounds' size centred on the point. For example, bounds of 320x216
    // with centre (160, 372) give origin (0, 264) and size 320x216. A missing centre counts as (0,
    // 0), which gives origin (-160, -108). Missing bounds give a zero-size rectangle at the
    // centre.
    auto around = [&bounds](const Ref<NSValue>& centerValue) {
        CGPoint center = centerValue ? centerValue->CGPointValue() : CGPointZero;
        return CGRectMake(center.x - bounds.size.width / 2, center.y - bounds.size.height / 2, bounds.size.width,
                          bounds.size.height);
    };
    keyboardAnimationFrameBegin_ = around(centerBegin);
    keyboardAnimationFrameEnd_ = around(centerEnd);
}

void KAFKeyboardMonitor::deriveKeyboardAnimationDurationAndCurveFromUserInfo(const Ref<NSDictionary>& userInfo) {
    KAFLogMethodCall(this, "deriveKeyboardAnimationDurationAndCurveFromUserInfo:");
    auto duration = userInfo ? as<NSNumber>(userInfo->objectForKey("UIKeyboardAnimationDurationUserInfoKey")) : nullptr;
    auto curve = userInfo ? as<NSNumber>(userInfo->objectForKey("UIKeyboardAnimationCurveUserInfoKey")) : nullptr;
    // A missing duration becomes 0, not the 0.3 set at init. A missing curve becomes 0.
    keyboardAnimationDuration_ = duration ? duration->doubleValue() : 0;
    keyboardAnimationCurve_ = curve ? curve->intValue() : 0;
}

void KAFKeyboardMonitor::handle(const Ref<NSNotification>& notification, State state, bool animation,
                                const Ref<NSString>& name) {
    // The state is set before the values are derived and before the post, so an observer of the
    // reposted event sees the new state together with the new frames.
    keyboardState_ = state;
    Ref<NSDictionary> userInfo = notification ? notification->userInfo() : nullptr;
    deriveKeyboardAnimationFrameBeginAndEndFromUserInfo(userInfo);
    // Only the "will" events refresh the duration and curve. The "did" events keep the values from
    // the preceding "will" event.
    if (animation) deriveKeyboardAnimationDurationAndCurveFromUserInfo(userInfo);
    // Posts only when existingNotificationCenter answers a centre. The event carries this monitor
    // as sender and no userInfo, so listeners read the values from the monitor.
    if (const Ref<NSNotificationCenter>& center = existingNotificationCenter()) {
        center->postNotificationName(name, self());
    }
}

void KAFKeyboardMonitor::keyboardWillShow(const Ref<NSNotification>& notification) {
    KAFLogMethodCall(this, "keyboardWillShow:");
    // true because the will-show event is the one that describes the animation's duration and
    // curve.
    handle(notification, StateWillShow, true, KAFKeyboardMonitorKeyboardWillShowNotification);
}

void KAFKeyboardMonitor::keyboardDidShow(const Ref<NSNotification>& notification) {
    KAFLogMethodCall(this, "keyboardDidShow:");
    // false, so the duration and curve from the preceding will-show stay in place.
    handle(notification, StateDidShow, false, KAFKeyboardMonitorKeyboardDidShowNotification);
}

void KAFKeyboardMonitor::keyboardWillHide(const Ref<NSNotification>& notification) {
    KAFLogMethodCall(this, "keyboardWillHide:");
    // true, like will-show: the hide animation's duration and curve replace the stored ones.
    handle(notification, StateWillHide, true, KAFKeyboardMonitorKeyboardWillHideNotification);
}

void KAFKeyboardMonitor::keyboardDidHide(const Ref<NSNotification>& notification) {
    KAFLogMethodCall(this, "keyboardDidHide:");
    // After this the state is did-hide, so keyboardIsVisible answers NO.
    handle(notification, StateDidHide, false, KAFKeyboardMonitorKeyboardDidHideNotification);
}
