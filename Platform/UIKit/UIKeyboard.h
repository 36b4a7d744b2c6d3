#pragma once
// The software keyboard. There is no keyboard to draw; what the platform tells applications of it is
// kept: it shows while a text field or a text view is first responder (and when the headless driver's
// "keyboard" event says so), and each change posts on the default centre, with the shared application as
// sender, the will- and the did-notification with the keyboard's geometry and animation in the
// userInfo. It rises from below the main screen to its bottom edge, full width, 216 points high on a
// phone and 264 on a tablet, in 0.25 seconds.

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/FoundationFwd.h"

extern const Ref<NSString> UIKeyboardWillShowNotification;
extern const Ref<NSString> UIKeyboardDidShowNotification;
extern const Ref<NSString> UIKeyboardWillHideNotification;
extern const Ref<NSString> UIKeyboardDidHideNotification;
// CGRect values in screen coordinates.
extern const Ref<NSString> UIKeyboardFrameBeginUserInfoKey;
extern const Ref<NSString> UIKeyboardFrameEndUserInfoKey;
// NSNumber: seconds, and a UIViewAnimationCurve.
extern const Ref<NSString> UIKeyboardAnimationDurationUserInfoKey;
extern const Ref<NSString> UIKeyboardAnimationCurveUserInfoKey;
// The older keys: the keyboard's bounds (CGRect) and its centre at the start and the end (CGPoint).
extern const Ref<NSString> UIKeyboardBoundsUserInfoKey;
extern const Ref<NSString> UIKeyboardCenterBeginUserInfoKey;
extern const Ref<NSString> UIKeyboardCenterEndUserInfoKey;

class UIKeyboard {
public:
    // Shows the keyboard when it is hidden: posts will-show, then did-show.
    static void show();
    // Hides the keyboard when it shows: posts will-hide, then did-hide.
    static void hide();
    // Whether it shows (for the current shared application).
    static bool isVisible();
    // The keyboard's frame on screen while it shows.
    static CGRect shownFrame();
};
