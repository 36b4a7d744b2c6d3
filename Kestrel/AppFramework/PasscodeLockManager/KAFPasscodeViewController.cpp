/*
 * A passcode entry screen with a numeric pad, working in check, create or change mode. Digits
 * collect in entered_ until passcodeLength(); then entryComplete acts on the step. Current asks
 * the delegate to authenticate, New keeps the entry and moves to Confirm, and Confirm compares and
 * hands the passcode to the delegate. The delegate also supplies the failed-attempt count and the
 * lock-until date. While that date is in the future, showLock sets a countdown message and digits
 * in the Current step are refused. refresh redraws the three labels from step_, entered_ and
 * message_.
 */
#include "Kestrel/AppFramework/PasscodeLockManager/KAFPasscodeViewController.h"

#include <cmath>
#include <limits>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/QuartzCore/CALayer.h"
#include "Platform/UIKit/UIButton.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIControl.h"
#include "Platform/UIKit/UIFont.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UIStringDrawing.h"
#include "Platform/UIKit/UIView.h"

K_DEFINE_CLASS(KAFPasscodeViewController)

namespace {

// The pad: three columns of keys, four rows ("1" to "9", then an empty place, "0" and "Delete").
constexpr CGFloat kKeyWidth = 80, kKeyHeight = 64, kKeyGap = 12;
// Pad size: 3·80 + 2·12 = 264 points wide and 4·64 + 3·12 = 292 points high.
constexpr CGFloat kPadWidth = 3 * kKeyWidth + 2 * kKeyGap, kPadHeight = 4 * kKeyHeight + 3 * kKeyGap;
// Key i sits in column i % 3 and row i / 3. The empty string at index 9 is skipped in loadView and
// leaves that place blank. Each one-character key is a digit; "Delete" is the only longer key.
const char* const kKeys[12] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "", "0", "Delete"};

// A centred label with a clear background. It stretches with the view's width and keeps its
// distance from the top.
Ref<UILabel> centredLabel(CGRect frame, CGFloat fontSize, const Ref<UIColor>& color) {
    Ref<UILabel> label = UILabel::labelWithFrame(frame);
    label->setTextAlignment(NSTextAlignmentCenter);
    label->setFont(UIFont::systemFontOfSize(fontSize));
    label->setTextColor(color);
    label->setBackgroundColor(UIColor::clearColor());
    label->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleBottomMargin);
    return label;
}

}  // namespace

Ref<KAFPasscodeViewController> KAFPasscodeViewController::controllerWithMode(KAFPasscodeViewControllerMode mode) {
    auto controller = make<KAFPasscodeViewController>();
    controller->initWithMode(mode);
    return controller;
}

// Create starts by asking for a new passcode. Check and change start by asking for the existing
// one.
void KAFPasscodeViewController::initWithMode(KAFPasscodeViewControllerMode mode) {
    initWithNibName(nullptr, nullptr);
    mode_ = mode;
    step_ = mode == KAFPasscodeViewControllerModeCreate ? Step::New : Step::Current;
}

// Any partly entered digits are wiped and the screen is redrawn.
void KAFPasscodeViewController::setPasscodeStyle(NSUInteger style) {
    passcodeStyle_ = style;
    clearEntry();
}

// Prompt, dots and message labels are stacked at y 84, 122 and 168 across the full width.
void KAFPasscodeViewController::loadView() {
    UIViewController::loadView();
    Ref<UIView> view = this->view();
    view->setBackgroundColor(UIColor::whiteColor());
    CGFloat width = view->bounds().size.width;
    promptLabel_ = centredLabel(CGRectMake(0, 84, width, 30), 20, UIColor::blackColor());
    dotsLabel_ = centredLabel(CGRectMake(0, 122, width, 40), 30, UIColor::blackColor());
    messageLabel_ = centredLabel(CGRectMake(0, 168, width, 24), 15, UIColor::redColor());
    view->addSubview(promptLabel_);
    view->addSubview(dotsLabel_);
    view->addSubview(messageLabel_);

    CGRect bounds = view->bounds();
    // The pad is centred and sits 24 points above the bottom. For example, a width of 375 gives x
    // = floor(111 / 2) = 55. The flexible side and top margins keep it centred at the bottom when
    // the view resizes.
    Ref<UIView> pad = UIView::viewWithFrame(CGRectMake(std::floor((bounds.size.width - kPadWidth) / 2),
                                                       bounds.size.height - kPadHeight - 24, kPadWidth, kPadHeight));
    pad->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin |
                             UIViewAutoresizingFlexibleTopMargin);
    // Buttons capture the controller weakly, so the view's buttons do not keep their own
    // controller alive.
    Weak<KAFPasscodeViewController> weak = weakSelf<KAFPasscodeViewController>();
    for (int i = 0; i < 12; ++i) {
        std::string key = kKeys[i];
        if (key.empty()) continue;
        Ref<UIButton> button = UIButton::buttonWithType(UIButtonTypeSystem);
        // For example, "0" (i = 10) is in column 1, row 3, at x 92, y 228.
        button->setFrame(CGRectMake((i % 3) * (kKeyWidth + kKeyGap), (i / 3) * (kKeyHeight + kKeyGap), kKeyWidth,
                                    kKeyHeight));
        button->setTitle(ns(key), UIControlStateNormal);
        button->setTitleColor(UIColor::blackColor(), UIControlStateNormal);
        // Digits get 30 pt text and a border. Their corner radius of 32, half the 64-point height,
        // rounds the ends fully. Delete gets 16 pt text and no border.
        button->titleLabel()->setFont(UIFont::systemFontOfSize(key.size() == 1 ? 30 : 16));
        if (key.size() == 1) {
            button->layer()->setBorderWidth(1);
            button->layer()->setBorderColor(UIColor::lightGrayColor()->CGColor());
            button->layer()->setCornerRadius(kKeyHeight / 2);
        }
        button->addAction(
            [weak, key](const Id&) {
                if (auto me = weak.lock()) key.size() == 1 ? me->enterDigit(key[0]) : me->deleteDigit();
            },
            UIControlEventTouchUpInside);
        pad->addSubview(button);
    }
    view->addSubview(pad);
    refresh();
}

// The lock is checked again each time the screen appears. A lock that ran out while hidden clears
// its countdown, and one still running shows it.
void KAFPasscodeViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    showLock();
    refresh();
}

// In the Current step, change mode asks for the old passcode; check mode asks for the passcode.
Ref<NSString> KAFPasscodeViewController::promptText() {
    switch (step_) {
        case Step::Current:
            return ns(mode_ == KAFPasscodeViewControllerModeChange ? "Enter your old passcode" : "Enter your passcode");
        case Step::New:
            return ns("Enter a new passcode");
        case Step::Confirm:
            return ns("Re-enter your new passcode");
    }
    return nullptr;
}

// A nil message shows as empty text.
Ref<NSString> KAFPasscodeViewController::messageText() { return message_ ? message_ : ns(""); }

// In the Current step during a lock, the digit is refused and only the countdown is updated. The
// countdown text changes only on a tap or when the screen appears. New and Confirm are not held
// back by the lock.
void KAFPasscodeViewController::enterDigit(char digit) {
    if (digit < '0' || digit > '9') return;
    if (step_ == Step::Current && showLock()) {
        refresh();
        return;
    }
    // A full entry takes no more digits. Reaching the length triggers entryComplete at once.
    if (entered_.size() >= passcodeLength()) return;
    entered_.push_back(digit);
    refresh();
    if (entered_.size() == passcodeLength()) entryComplete();
}

void KAFPasscodeViewController::deleteDigit() {
    if (entered_.empty()) return;
    entered_.pop_back();
    refresh();
}

// The entry is copied and then cleared before it is used, so the dots empty immediately. Without a
// delegate, a Current entry is dropped with no result.
void KAFPasscodeViewController::entryComplete() {
    auto me = self<KAFPasscodeViewController>();
    Ref<NSString> passcode = ns(entered_);
    clearEntry();
    switch (step_) {
        case Step::Current: {
            auto d = delegate();
            if (!d) return;
            Weak<KAFPasscodeViewController> weak = me;
            // The result handler holds the screen weakly, so a result arriving after the screen is
            // gone is dropped. Success in check mode clears the message and reports the passcode
            // to the delegate. Success in change mode, and any failure, goes to authenticated.
            d->passcodeViewControllerAuthenticatePasscode(me, passcode, [weak, passcode](bool success) {
                auto screen = weak.lock();
                if (!screen) return;
                if (success && screen->mode_ == KAFPasscodeViewControllerModeCheck) {
                    screen->message_ = nullptr;
                    screen->refresh();
                    if (auto d = screen->delegate()) d->passcodeViewControllerDidFinishWithPasscode(screen, passcode);
                    return;
                }
                screen->authenticated(success);
            });
            return;
        }
        case Step::New:
            newPasscode_ = passcode->utf8();
            setStep(Step::Confirm, nullptr);
            return;
        case Step::Confirm:
            // The pending new passcode is zero-filled and cleared on both outcomes. A mismatch
            // goes back to New with a message. A match also returns to New before the delegate
            // receives the passcode.
            if (passcode->utf8() != newPasscode_) {
                newPasscode_.assign(newPasscode_.size(), '\0');
                newPasscode_.clear();
                setStep(Step::New, ns("Passcodes did not match. Try again."));
                return;
            }
            newPasscode_.assign(newPasscode_.size(), '\0');
            newPasscode_.clear();
            setStep(Step::New, nullptr);
            if (auto d = delegate()) d->passcodeViewControllerDidFinishWithPasscode(me, passcode);
            return;
    }
}

// Success arrives here only in change mode, since check mode handles it in the result handler and
// create mode never authenticates.
void KAFPasscodeViewController::authenticated(bool success) {
    if (success) {
        // The old passcode of a change: the new one comes next.
        setStep(Step::New, nullptr);
        return;
    }
    auto me = self<KAFPasscodeViewController>();
    NSUInteger failures = 0;
    // The failure is reported before the count is read, so the count includes it. Without a
    // delegate the count is 0.
    if (auto d = delegate()) {
        d->passcodeViewControllerDidFailAttempt(me);
        failures = d->passcodeViewControllerNumberOfFailedAttempts(me);
    }
    // An active lock's countdown takes the place of the count message. A count of 1 reads "1
    // failed passcode attempt".
    if (!showLock()) {
        message_ = NSString::stringWithFormat(failures == 1 ? "%lu failed passcode attempt" : "%lu failed passcode attempts",
                                              static_cast<unsigned long>(failures));
    }
    refresh();
}

// Returns whether a lock is running. With no delegate or a nil date, the wait is 0 and there is no
// lock. When unlocked, only a countdown message is cleared, so a failure-count or mismatch message
// stays.
bool KAFPasscodeViewController::showLock() {
    auto d = delegate();
    Ref<NSDate> until = d ? d->passcodeViewControllerLockUntilDate(self<KAFPasscodeViewController>()) : nullptr;
    NSTimeInterval wait = until ? until->timeIntervalSinceNow() : 0;
    if (wait <= 0) {
        if (message_ && message_->hasPrefix(ns("Try again in "))) message_ = nullptr;
        return false;
    }
    // The lock's date comes from the configured interval, which the server may have merged: the wait is
    // made an integer only within the range of one.
    double whole = std::ceil(wait);
    // beyondRange is 2 to the power of the type's bit count, the first value past its maximum. The
    // comparison comes before the cast because converting an out-of-range double to an integer is
    // undefined behaviour. ceil rounds up, so a 0.2 s wait reads "1 second" and 59.4 s reads "60
    // seconds".
    const double beyondRange = std::ldexp(1.0, std::numeric_limits<unsigned long>::digits);
    unsigned long seconds =
        whole < beyondRange ? static_cast<unsigned long>(whole) : std::numeric_limits<unsigned long>::max();
    message_ = NSString::stringWithFormat(seconds == 1 ? "Try again in %lu second" : "Try again in %lu seconds", seconds);
    return true;
}

// The message is always replaced, with nil clearing it, and any partial entry is wiped.
void KAFPasscodeViewController::setStep(Step step, const Ref<NSString>& message) {
    step_ = step;
    message_ = message;
    clearEntry();
}

void KAFPasscodeViewController::clearEntry() {
    // clear() keeps the string's buffer, so the digits are overwritten with zeros first and do not
    // stay in memory.
    entered_.assign(entered_.size(), '\0');
    entered_.clear();
    refresh();
}

// Before loadView the labels are nil, so earlier calls return at once; loadView calls this at its
// end. Each place shows a filled circle if entered and an open one if not, separated by two
// spaces. A length of 4 with 2 entered shows two filled circles, then two open ones.
void KAFPasscodeViewController::refresh() {
    if (!promptLabel_) return;
    promptLabel_->setText(promptText());
    std::string dots;
    for (NSUInteger i = 0; i < passcodeLength(); ++i) {
        if (i) dots += "  ";
        dots += i < entered_.size() ? "\u25CF" : "\u25CB";
    }
    dotsLabel_->setText(ns(dots));
    messageLabel_->setText(messageText());
}
