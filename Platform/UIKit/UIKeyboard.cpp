/*
 * Tracks whether the software keyboard shows and tells observers of each change. A single static
 * KeyboardState, reached only through state(), records the visible flag and the shared application
 * it belongs to, and resets to hidden whenever that application changes. show() and hide() act
 * only when the flag actually changes. Each change then calls post, which builds one userInfo
 * dictionary from the begin and end frames and posts the will-notification and then the
 * did-notification with that same dictionary. The hidden frame is the shown frame moved down so
 * that its top lies on the screen's bottom edge.
 */
#include "Platform/UIKit/UIKeyboard.h"

#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIView.h"

// Each name and key is an NSString that spells its own identifier.
const Ref<NSString> UIKeyboardWillShowNotification = ns("UIKeyboardWillShowNotification");
const Ref<NSString> UIKeyboardDidShowNotification = ns("UIKeyboardDidShowNotification");
const Ref<NSString> UIKeyboardWillHideNotification = ns("UIKeyboardWillHideNotification");
const Ref<NSString> UIKeyboardDidHideNotification = ns("UIKeyboardDidHideNotification");
const Ref<NSString> UIKeyboardFrameBeginUserInfoKey = ns("UIKeyboardFrameBeginUserInfoKey");
const Ref<NSString> UIKeyboardFrameEndUserInfoKey = ns("UIKeyboardFrameEndUserInfoKey");
const Ref<NSString> UIKeyboardAnimationDurationUserInfoKey = ns("UIKeyboardAnimationDurationUserInfoKey");
const Ref<NSString> UIKeyboardAnimationCurveUserInfoKey = ns("UIKeyboardAnimationCurveUserInfoKey");
const Ref<NSString> UIKeyboardBoundsUserInfoKey = ns("UIKeyboardBoundsUserInfoKey");
const Ref<NSString> UIKeyboardCenterBeginUserInfoKey = ns("UIKeyboardCenterBeginUserInfoKey");
const Ref<NSString> UIKeyboardCenterEndUserInfoKey = ns("UIKeyboardCenterEndUserInfoKey");

namespace {

// Reported under the duration key in every userInfo; nothing in this file animates over it.
constexpr NSTimeInterval kDuration = 0.25;

// The keyboard belongs to the shared application: a new application (a new test) has a hidden one.
struct KeyboardState {
    // Held weakly so that this static does not keep a finished application alive; once that
    // application is gone, lock() no longer matches a live current application, and state()
    // resets.
    Weak<UIApplication> application;
    bool visible = false;
};

KeyboardState& state() {
    static KeyboardState keyboard;
    Ref<UIApplication> current = UIApplication::sharedApplication();
    // Compared on every call, so a new shared application always starts with a hidden keyboard and
    // no one has to reset it.
    if (keyboard.application.lock() != current) keyboard = {current, false};
    return keyboard;
}

// Below the screen's bottom edge.
CGRect hiddenFrame() {
    // Example: on a phone screen 480 points high, the shown frame has y 264 and height 216; this
    // moves y to 480, just off screen.
    CGRect frame = UIKeyboard::shownFrame();
    frame.origin.y = UIScreen::mainScreen()->bounds().size.height;
    return frame;
}

void post(const Ref<NSString>& willName, const Ref<NSString>& didName, CGRect begin, CGRect end) {
    // The midpoint of a frame, used for the older centre keys.
    auto center = [](CGRect r) { return CGPointMake(CGRectGetMidX(r), CGRectGetMidY(r)); };
    // The bounds key gets the end frame's size at origin zero. The centre keys get the midpoints
    // of begin and end, so on show the centre rises by exactly the keyboard's height.
    auto userInfo = nsdict({{UIKeyboardFrameBeginUserInfoKey, NSValue::valueWithCGRect(begin)},
                            {UIKeyboardFrameEndUserInfoKey, NSValue::valueWithCGRect(end)},
                            {UIKeyboardAnimationDurationUserInfoKey, NSNumber::numberWithDouble(kDuration)},
                            {UIKeyboardAnimationCurveUserInfoKey,
                             NSNumber::numberWithInteger(UIViewAnimationCurveEaseInOut)},
                            {UIKeyboardBoundsUserInfoKey,
                             NSValue::valueWithCGRect(CGRectMake(0, 0, end.size.width, end.size.height))},
                            {UIKeyboardCenterBeginUserInfoKey, NSValue::valueWithCGPoint(center(begin))},
                            {UIKeyboardCenterEndUserInfoKey, NSValue::valueWithCGPoint(center(end))}});
    Ref<UIApplication> application = UIApplication::sharedApplication();
    // Both notifications are posted one right after the other and carry the same dictionary.
    NSNotificationCenter::defaultCenter()->postNotificationName(willName, application, userInfo);
    NSNotificationCenter::defaultCenter()->postNotificationName(didName, application, userInfo);
}

}  // namespace

CGRect UIKeyboard::shownFrame() {
    CGRect screen = UIScreen::mainScreen()->bounds();
    // A pad gets 264 points and every other idiom 216; example: pad bounds 768 wide and 1024 high
    // give the frame (0, 760, 768, 264).
    CGFloat height = UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad ? 264 : 216;
    return CGRectMake(0, screen.size.height - height, screen.size.width, height);
}

void UIKeyboard::show() {
    KeyboardState& keyboard = state();
    // A repeated show() posts nothing, so observers get one will/did pair for each real change.
    if (keyboard.visible) return;
    // The flag is set before posting, so an observer that asks isVisible() during the
    // will-notification already sees true.
    keyboard.visible = true;
    post(UIKeyboardWillShowNotification, UIKeyboardDidShowNotification, hiddenFrame(), shownFrame());
}

void UIKeyboard::hide() {
    KeyboardState& keyboard = state();
    // A hide() while already hidden posts nothing.
    if (!keyboard.visible) return;
    // The flag is cleared before posting, so observers of will-hide already read false.
    keyboard.visible = false;
    post(UIKeyboardWillHideNotification, UIKeyboardDidHideNotification, shownFrame(), hiddenFrame());
}

// Goes through state(), so it reads false after the shared application changes, even if the
// previous application left the keyboard showing.
bool UIKeyboard::isVisible() { return state().visible; }
