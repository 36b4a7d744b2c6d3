#pragma once
// The passcode lock component ("passcodeLockManager"): a user passcode that locks the application. It
// shows the passcode screen (KAFPasscodeViewController) to create, change or check the passcode, is that
// screen's delegate, and shows the check screen by itself when the application resigns active or enters
// the background, as configured. The passcode and the count of failed checks are keychain items addressed
// by the service and account that the configuration gives.
//
// The passcode is kept as a salted PBKDF2 hash ("pbkdf2-sha256$<rounds>$<salt>$<hash>", base64), never
// as its text. The failed-attempt count goes back to 0 only when a passcode is accepted or a new one is
// set; showing the check screen again does not reset it. Once the count reaches a configured maximum
// above 0, every further attempt waits: the lock-until date is the last failure plus the setting
// "...checkPasscodeUI.failedAttempt.lockInterval" (seconds, default 60), kept in the keychain beside the
// count so that it holds across launches. A keychain failure is logged and answered as no passcode (for
// the check) or not stored.

#include <utility>

#include "Kestrel/AppFramework/KAFContextComponent.h"
#include "Kestrel/AppFramework/PasscodeLockManager/KAFPasscodeViewController.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIKitFwd.h"

extern const Ref<NSString> KAFPasscodeLockManagerDidSucceedAttemptNotification;
extern const Ref<NSString> KAFPasscodeLockManagerDidFailAttemptNotification;
extern const Ref<NSString> KAFPasscodeLockManagerDidFailAttemptMaximumCountNotification;

class KAFPasscodeLockManager : public KAFContextComponent, public KAFPasscodeViewControllerDelegate {
    K_CLASS(KAFPasscodeLockManager, KAFContextComponent)

    static Ref<NSString> componentName() { return ns("passcodeLockManager"); }
    // Observes the application's will-resign-active and did-enter-background notifications.
    void initWithContext(const Ref<KAFContext>& context) override;
    ~KAFPasscodeLockManager() override;

    // Read from the configuration on first use; screens made earlier keep their style.
    NSUInteger passcodeStyle();
    void setPasscodeStyle(NSUInteger style);

    // The stored passcode's hash record; nil when none is stored.
    Ref<NSString> passcode();
    // Stores a new salted hash of the passcode and sets the failed-attempt count back to 0.
    void setPasscode(const Ref<NSString>& passcode);
    // Whether the text is the stored passcode (NO when none is stored).
    bool passcodeMatches(const Ref<NSString>& text);

    NSUInteger failedAttemptCount();
    void setFailedAttemptCount(NSUInteger count);
    // nil, or the date before which no attempt is taken.
    Ref<NSDate> lockUntilDate();

    // The three screens and their navigation controllers, each made on first use.
    const Ref<KAFPasscodeViewController>& checkPasscodeViewController();
    const Ref<KAFPasscodeViewController>& createPasscodeViewController();
    const Ref<KAFPasscodeViewController>& editPasscodeViewController();
    const Ref<UINavigationController>& checkPasscodeNavigationController();
    const Ref<UINavigationController>& createPasscodeNavigationController();
    const Ref<UINavigationController>& editPasscodeNavigationController();

    // Each makes its screen and navigation controller afresh and presents it from the controller.
    void presentCheckPasscodeUIFromViewController(const Ref<UIViewController>& controller, bool animated);
    void presentCreatePasscodeUIFromViewController(const Ref<UIViewController>& controller, bool animated);
    void presentEditPasscodeUIFromViewController(const Ref<UIViewController>& controller, bool animated);
    void createPasscodeLockViewControllerCancelAction();
    void editPasscodeLockViewControllerCancelAction();

    // The screen's delegate.
    void passcodeViewControllerDidFinishWithPasscode(const Ref<KAFPasscodeViewController>& controller,
                                                     const Ref<NSString>& passcode) override;
    void passcodeViewControllerTouchIDKeychainOperationDidFail(const Ref<KAFPasscodeViewController>& controller,
                                                               int status) override;
    void passcodeViewControllerAuthenticatePasscode(const Ref<KAFPasscodeViewController>& controller,
                                                    const Ref<NSString>& passcode,
                                                    const std::function<void(bool)>& resultHandler) override;
    void passcodeViewControllerDidFailAttempt(const Ref<KAFPasscodeViewController>& controller) override;
    NSUInteger passcodeViewControllerNumberOfFailedAttempts(const Ref<KAFPasscodeViewController>& controller) override;
    Ref<NSDate> passcodeViewControllerLockUntilDate(const Ref<KAFPasscodeViewController>& controller) override;

    void applicationWillResignActive(const Ref<NSNotification>& notification);
    void applicationDidEnterBackground(const Ref<NSNotification>& notification);

protected:
    KAFPasscodeLockManager() = default;

private:
    Ref<KAFPasscodeViewController> newPasscodeViewController(KAFPasscodeViewControllerMode mode, const char* title,
                                                             void (KAFPasscodeLockManager::*cancel)(),
                                                             const char* cancelSelector);
    Ref<UINavigationController> newNavigationController(const Ref<KAFPasscodeViewController>& controller);
    void presentOn(const char* setting);
    // The service and account that the two settings give, the suffix added to the account.
    std::pair<Ref<NSString>, Ref<NSString>> itemAddress(const char* serviceSetting, const char* accountSetting,
                                                        const char* accountSuffix);
    // The keychain item at the two settings' service and account; nil when absent or on an error.
    Ref<NSString> storedText(const char* serviceSetting, const char* accountSetting, const char* accountSuffix = "");
    void storeText(const Ref<NSString>& text, const char* serviceSetting, const char* accountSetting,
                   const char* accountSuffix = "");
    void setLockUntil(NSTimeInterval secondsSince1970);
    // The configured lock after the allowed failed attempts: a number of seconds above 0 and up to a day,
    // else (with a log line) the shipped one, or 60 s.
    NSTimeInterval lockInterval();
    // The configured maximum count of failed attempts, 0 (none) for one below 1 or one that the server
    // took away. One that the server merged is taken only as a count from 0 to INT_MAX, else (with a log
    // line) the shipped one is.
    NSUInteger maximumFailedAttemptCount();

    Ref<NSNumber> passcodeStyle_;
    Ref<KAFPasscodeViewController> checkPasscodeViewController_;
    Ref<KAFPasscodeViewController> createPasscodeViewController_;
    Ref<KAFPasscodeViewController> editPasscodeViewController_;
    Ref<UINavigationController> checkPasscodeNavigationController_;
    Ref<UINavigationController> createPasscodeNavigationController_;
    Ref<UINavigationController> editPasscodeNavigationController_;
};
