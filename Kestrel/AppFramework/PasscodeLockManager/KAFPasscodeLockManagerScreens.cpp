// The passcode lock's screens: the check, create and edit controllers in their navigation controllers,
// how they are presented and cancelled, what a finished screen does, and the check shown when the
// application resigns or enters the background.
#include "Kestrel/AppFramework/PasscodeLockManager/KAFPasscodeLockManagerPrivate.h"

#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/AppFramework/Log/KAFLog.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIBarButtonItem.h"
#include "Platform/UIKit/UINavigationController.h"
#include "Platform/UIKit/UINavigationItem.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"


namespace {
// presentOn reads each of these as a BOOL at the key path that kaf_passcode::setting builds. The
// check is shown for a notification only when its own switch is true.
const char* const kPresentOnResignActive = "passcodeLock.checkPasscodeUI.presentOn.UIApplicationWillResignActiveNotification";
const char* const kPresentOnBackground = "passcodeLock.checkPasscodeUI.presentOn.UIApplicationDidEnterBackgroundNotification";
}  // namespace

// Both observers name the shared application as the sender, so only that object's notifications of
// these names reach the handlers. The destructor removes the registrations.
void KAFPasscodeLockManager::initWithContext(const Ref<KAFContext>& context) {
    KAFContextComponent::initWithContext(context);
    auto center = NSNotificationCenter::defaultCenter();
    auto me = self<KAFPasscodeLockManager>();
    Id application = UIApplication::sharedApplication();
    center->addObserver(me, &KAFPasscodeLockManager::applicationWillResignActive,
                        UIApplicationWillResignActiveNotification, application);
    center->addObserver(me, &KAFPasscodeLockManager::applicationDidEnterBackground,
                        UIApplicationDidEnterBackgroundNotification, application);
}

// Removes every registration of this object from the default center, including the two that
// initWithContext adds. The center then has no reference left to a destroyed manager.
KAFPasscodeLockManager::~KAFPasscodeLockManager() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

// Builds a screen whose delegate is this manager, using the current passcodeStyle(). With a cancel
// member, a system Cancel item goes on the left of the navigation bar. The item gets both a target
// with the selector named by cancelSelector and a handler that calls the member pointer. The check
// screen passes nullptr, so it has no Cancel item.
Ref<KAFPasscodeViewController> KAFPasscodeLockManager::newPasscodeViewController(
    KAFPasscodeViewControllerMode mode, const char* title, void (KAFPasscodeLockManager::*cancel)(),
    const char* cancelSelector) {
    auto controller = KAFPasscodeViewController::controllerWithMode(mode);
    controller->setDelegate(self<KAFPasscodeLockManager>());
    controller->setPasscodeStyle(passcodeStyle());
    controller->setTitle(ns(title));
    if (cancel) {
        auto item = UIBarButtonItem::itemWithBarButtonSystemItem(UIBarButtonSystemItemCancel,
                                                                 self<KAFPasscodeLockManager>(), SEL(cancelSelector));
        Weak<KAFPasscodeLockManager> weak = weakSelf<KAFPasscodeLockManager>();
        item->setHandler([weak, cancel](const Ref<UIBarButtonItem>&) {
            // The handler holds the manager only weakly, so the button does not keep it alive.
            // Once the manager is gone, weak.lock() fails and a tap does nothing.
            if (auto me = weak.lock()) ((*me).*cancel)();
        });
        controller->navigationItem()->setLeftBarButtonItem(item);
    }
    return controller;
}

// Full-screen presentation, so the screen covers the presenter's content completely.
Ref<UINavigationController> KAFPasscodeLockManager::newNavigationController(
    const Ref<KAFPasscodeViewController>& controller) {
    auto navigation = UINavigationController::controllerWithRootViewController(controller);
    navigation->setModalPresentationStyle(UIModalPresentationFullScreen);
    return navigation;
}

// Each of these six getters returns a reference to its member, making it on the first call after
// the member was cleared. A navigation getter calls its screen getter, so asking for a navigation
// controller also makes its screen.
const Ref<KAFPasscodeViewController>& KAFPasscodeLockManager::checkPasscodeViewController() {
    if (!checkPasscodeViewController_) {
        checkPasscodeViewController_ =
            newPasscodeViewController(KAFPasscodeViewControllerModeCheck, "Locked", nullptr, nullptr);
    }
    return checkPasscodeViewController_;
}

const Ref<KAFPasscodeViewController>& KAFPasscodeLockManager::createPasscodeViewController() {
    if (!createPasscodeViewController_) {
        createPasscodeViewController_ = newPasscodeViewController(
            KAFPasscodeViewControllerModeCreate, "Set passcode",
            &KAFPasscodeLockManager::createPasscodeLockViewControllerCancelAction,
            "createPasscodeLockViewControllerCancelAction");
    }
    return createPasscodeViewController_;
}

const Ref<KAFPasscodeViewController>& KAFPasscodeLockManager::editPasscodeViewController() {
    if (!editPasscodeViewController_) {
        editPasscodeViewController_ = newPasscodeViewController(
            KAFPasscodeViewControllerModeChange, "Edit passcode",
            &KAFPasscodeLockManager::editPasscodeLockViewControllerCancelAction,
            "editPasscodeLockViewControllerCancelAction");
    }
    return editPasscodeViewController_;
}

const Ref<UINavigationController>& KAFPasscodeLockManager::checkPasscodeNavigationController() {
    if (!checkPasscodeNavigationController_) {
        checkPasscodeNavigationController_ = newNavigationController(checkPasscodeViewController());
    }
    return checkPasscodeNavigationController_;
}

const Ref<UINavigationController>& KAFPasscodeLockManager::createPasscodeNavigationController() {
    if (!createPasscodeNavigationController_) {
        createPasscodeNavigationController_ = newNavigationController(createPasscodeViewController());
    }
    return createPasscodeNavigationController_;
}

const Ref<UINavigationController>& KAFPasscodeLockManager::editPasscodeNavigationController() {
    if (!editPasscodeNavigationController_) {
        editPasscodeNavigationController_ = newNavigationController(editPasscodeViewController());
    }
    return editPasscodeNavigationController_;
}

// Clearing both members first makes the getter build a new screen and navigation controller. The
// presented screen therefore starts at its first step with no digits entered. With a null
// controller, nothing is presented, but the old screen is still dropped.
void KAFPasscodeLockManager::presentCheckPasscodeUIFromViewController(const Ref<UIViewController>& controller,
                                                                      bool animated) {
    KAFLogMethodCall(this, "presentCheckPasscodeUIFromViewController:animated:");
    // A new screen; the failed-attempt count stays as it is, so that showing the screen again gives no
    // new attempts.
    checkPasscodeViewController_ = nullptr;
    checkPasscodeNavigationController_ = nullptr;
    if (controller) controller->presentViewController(checkPasscodeNavigationController(), animated);
}

void KAFPasscodeLockManager::presentCreatePasscodeUIFromViewController(const Ref<UIViewController>& controller,
                                                                       bool animated) {
    KAFLogMethodCall(this, "presentCreatePasscodeUIFromViewController:animated:");
    createPasscodeViewController_ = nullptr;
    createPasscodeNavigationController_ = nullptr;
    if (controller) controller->presentViewController(createPasscodeNavigationController(), animated);
}

void KAFPasscodeLockManager::presentEditPasscodeUIFromViewController(const Ref<UIViewController>& controller,
                                                                     bool animated) {
    KAFLogMethodCall(this, "presentEditPasscodeUIFromViewController:animated:");
    editPasscodeViewController_ = nullptr;
    editPasscodeNavigationController_ = nullptr;
    if (controller) controller->presentViewController(editPasscodeNavigationController(), animated);
}

// Dismisses through the presenter. If the navigation controller is not presented,
// presentingViewController is nil and nothing happens. If the member was cleared, the getter makes
// a fresh, unpresented one and the same applies.
void KAFPasscodeLockManager::createPasscodeLockViewControllerCancelAction() {
    if (auto presenting = createPasscodeNavigationController()->presentingViewController()) {
        presenting->dismissViewControllerAnimated(true);
    }
}

void KAFPasscodeLockManager::editPasscodeLockViewControllerCancelAction() {
    if (auto presenting = editPasscodeNavigationController()->presentingViewController()) {
        presenting->dismissViewControllerAnimated(true);
    }
}

// The finished screen is matched by identity against the stored members. A screen replaced by a
// later present call matches none and is ignored. For create or edit, setPasscode hashes and
// stores the passcode and resets the failed-attempt count.
void KAFPasscodeLockManager::passcodeViewControllerDidFinishWithPasscode(
    const Ref<KAFPasscodeViewController>& controller, const Ref<NSString>& passcode) {
    KAFLogMethodCall(this, "passcodeViewController:didFinishWithPasscode:");
    if (controller == createPasscodeViewController_ || controller == editPasscodeViewController_) {
        setPasscode(passcode);
    } else if (controller == checkPasscodeViewController_) {
        // On a successful check, the lock is dismissed first. Then the success notification is
        // posted on the context's own notification center, with the manager as its object.
        if (auto presenting = checkPasscodeNavigationController()->presentingViewController()) {
            presenting->dismissViewControllerAnimated(true);
        }
        if (Ref<KAFContext> ctx = context()) {
            ctx->notificationCenter()->postNotificationName(KAFPasscodeLockManagerDidSucceedAttemptNotification, self());
        }
    }
}

// Only logs the call; the status is not used.
void KAFPasscodeLockManager::passcodeViewControllerTouchIDKeychainOperationDidFail(
    const Ref<KAFPasscodeViewController>&, int) {
    KAFLogMethodCall(this, "passcodeViewController:touchIDKeychainOperationDidFailWithStatus:");
}

// Shows the check only when the context exists, this notification's switch is on, and a passcode
// is stored.
void KAFPasscodeLockManager::presentOn(const char* switchSetting) {
    Ref<KAFContext> ctx = context();
    if (!ctx || !ctx->config()->BOOLForKeyPath(kaf_passcode::setting(switchSetting)) || !passcode()) return;
    // While the check navigation controller is presented, a second notification such as
    // resign-active followed by background adds no second screen.
    if (checkPasscodeNavigationController_ && checkPasscodeNavigationController_->presentingViewController()) return;
    // Presents from the key window's root view controller, without animation. With no key window
    // or no root, nothing is shown.
    Ref<UIWindow> window = UIApplication::sharedApplication()->keyWindow();
    if (Ref<UIViewController> root = window ? window->rootViewController() : nullptr) {
        presentCheckPasscodeUIFromViewController(root, false);
    }
}

void KAFPasscodeLockManager::applicationWillResignActive(const Ref<NSNotification>&) {
    KAFLogMethodCall(this, "applicationWillResignActive:");
    presentOn(kPresentOnResignActive);
}

void KAFPasscodeLockManager::applicationDidEnterBackground(const Ref<NSNotification>&) {
    KAFLogMethodCall(this, "applicationDidEnterBackground:");
    presentOn(kPresentOnBackground);
}
