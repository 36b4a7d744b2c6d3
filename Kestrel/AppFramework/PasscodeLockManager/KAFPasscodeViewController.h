#pragma once
// The passcode screen: a prompt, a row of dots for the digits entered, a message line and a pad of the
// digits 0 to 9 with a delete key. It checks an existing passcode, creates a new one (entered twice) or
// changes the current one (the old one, then the new one twice). What it knows of passcodes it asks its
// delegate: whether an entered passcode is the right one, how many attempts have failed and until when
// the lock waits; it tells the delegate of every failed attempt and of the passcode it finished with.
// While the lock waits, digits are not taken. The style sets the passcode's length: 1 six digits, any
// other value four.

#include <functional>
#include <string>

#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIKitFwd.h"
#include "Platform/UIKit/UIViewController.h"

class KAFPasscodeViewController;

enum KAFPasscodeViewControllerMode : NSUInteger {
    KAFPasscodeViewControllerModeCheck = 0,
    KAFPasscodeViewControllerModeCreate = 1,
    KAFPasscodeViewControllerModeChange = 2,
};

class KAFPasscodeViewControllerDelegate {
public:
    virtual ~KAFPasscodeViewControllerDelegate() = default;
    // The screen has a passcode: the one checked, or the new one confirmed.
    virtual void passcodeViewControllerDidFinishWithPasscode(const Ref<KAFPasscodeViewController>& controller,
                                                             const Ref<NSString>& passcode) = 0;
    // A keychain operation of the fingerprint unlock failed (there is no fingerprint reader here).
    virtual void passcodeViewControllerTouchIDKeychainOperationDidFail(const Ref<KAFPasscodeViewController>& controller,
                                                                       int status) = 0;
    // Answers through the handler whether the passcode is the right one.
    virtual void passcodeViewControllerAuthenticatePasscode(const Ref<KAFPasscodeViewController>& controller,
                                                            const Ref<NSString>& passcode,
                                                            const std::function<void(bool)>& resultHandler) = 0;
    virtual void passcodeViewControllerDidFailAttempt(const Ref<KAFPasscodeViewController>& controller) = 0;
    virtual NSUInteger passcodeViewControllerNumberOfFailedAttempts(
        const Ref<KAFPasscodeViewController>& controller) = 0;
    // nil, or the date before which no attempt is taken.
    virtual Ref<NSDate> passcodeViewControllerLockUntilDate(const Ref<KAFPasscodeViewController>& controller) = 0;
};

class KAFPasscodeViewController : public UIViewController {
    K_CLASS(KAFPasscodeViewController, UIViewController)

    static Ref<KAFPasscodeViewController> controllerWithMode(KAFPasscodeViewControllerMode mode);
    void initWithMode(KAFPasscodeViewControllerMode mode);

    KAFPasscodeViewControllerMode mode() const { return mode_; }
    NSUInteger passcodeStyle() const { return passcodeStyle_; }
    void setPasscodeStyle(NSUInteger style);
    // The number of digits of a passcode in this style.
    NSUInteger passcodeLength() const { return passcodeStyle_ == 1 ? 6 : 4; }
    Ref<KAFPasscodeViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const Ref<KAFPasscodeViewControllerDelegate>& delegate) { delegate_ = delegate; }

    // What the pad's keys do; a complete entry goes on at once.
    void enterDigit(char digit);
    void deleteDigit();

    // The texts on screen.
    Ref<NSString> promptText();
    Ref<NSString> messageText();
    // The number of digits entered so far.
    NSUInteger enteredLength() const { return entered_.size(); }

    void loadView() override;
    void viewWillAppear(bool animated) override;

protected:
    KAFPasscodeViewController() = default;

private:
    enum class Step { Current, New, Confirm };
    void entryComplete();
    void authenticated(bool success);
    // Whether the lock waits; shows how long when it does.
    bool showLock();
    void setStep(Step step, const Ref<NSString>& message);
    void refresh();
    void clearEntry();

    KAFPasscodeViewControllerMode mode_ = KAFPasscodeViewControllerModeCheck;
    NSUInteger passcodeStyle_ = 0;
    Weak<KAFPasscodeViewControllerDelegate> delegate_;
    Step step_ = Step::Current;
    std::string entered_;
    std::string newPasscode_;
    Ref<NSString> message_;
    Ref<UILabel> promptLabel_;
    Ref<UILabel> dotsLabel_;
    Ref<UILabel> messageLabel_;
};
